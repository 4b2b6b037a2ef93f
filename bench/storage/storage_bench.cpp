// Storage figures: POST /api/state of a realistic 1 MiB document (state.json and the daily copy
// encrypted and flushed, the previous state.json kept as .bak) and GET /api/state through a real loopback server, against the bare cost
// of writing, flushing and renaming the same bytes three times; the single steps of a save with
// their share of the POST (the daily copy is written beside the state files); and the throughput
// of the JSON check alone.
// Linux only (the bare baseline uses POSIX calls); prints one line per figure.
#include <httplib.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "server/server.h"
#include "storage/backup_store.h"
#include "storage/json_document.h"
#include "storage/protected_file.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

constexpr int kRounds = 200;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

struct Percentiles {
    double median, p99;
};

Percentiles percentiles(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[std::min(samples.size() - 1, samples.size() * 99 / 100)]};
}

void report(const char* what, const std::vector<double>& samples) {
    const auto figures = percentiles(samples);
    std::printf("%-44s median %8.3f ms   p99 %8.3f ms\n", what, figures.median, figures.p99);
}

// A year of daily use: 60 tasks, ticks on every day, money, goals, notes and a full history,
// padded with money items to 1 MiB. The revision marker is replaced per save.
std::string realisticDocument() {
    nlohmann::json document = {{"version", 188}, {"revision", 0}, {"__qvRevision", 0}, {"saveRevision", 0},
                                {"savedAt", "2026-12-14T09:15:23.045Z"}, {"updatedAt", "2026-12-14T09:15:23.045Z"},
                                {"currentMonth", "2026-12"}, {"settings", {{"theme", "light"}, {"language", "ru"}}}};
    auto& habits = document["habits"] = nlohmann::json::array();
    for (int index = 0; index < 60; ++index) {
        habits.push_back({{"id", "h" + std::to_string(index)}, {"name", "Привычка номер " + std::to_string(index)},
                          {"weight", 1 + index % 5}, {"color", "#4f8cff"}, {"group", "Утро"},
                          {"createdAt", "2026-01-01T08:00:00.000Z"}});
    }
    auto& checks = document["checks"] = nlohmann::json::object();
    for (int day = 0; day < 365; ++day) {
        char key[16];
        std::snprintf(key, sizeof key, "2026-%02d-%02d", 1 + day / 31 % 12, 1 + day % 28);
        auto& ticks = checks[std::string(key) + "-" + std::to_string(day)];
        for (int index = 0; index < 60; index += 2) ticks["h" + std::to_string(index)] = true;
    }
    auto& goals = document["goals"] = nlohmann::json::array();
    for (int index = 0; index < 20; ++index) goals.push_back({{"id", "g" + std::to_string(index)}, {"title", "Цель"}});
    auto& history = document["actionHistory"] = nlohmann::json::array();
    for (int index = 0; index < 100; ++index) {
        history.push_back({{"id", "a" + std::to_string(index)}, {"text", "Отмечено: Привычка " + std::to_string(index)},
                           {"at", "2026-12-14T09:15:23.045Z"}});
    }
    document["notes"] = nlohmann::json::array();
    auto& money = document["money"] = nlohmann::json::array();
    while (document.dump().size() < (1u << 20)) {
        for (int index = 0; index < 100; ++index) {
            money.push_back({{"id", "m" + std::to_string(money.size())}, {"type", "Расход"}, {"amount", 1250.5},
                             {"category", "Продукты"}, {"date", "2026-12-14"}, {"note", "Магазин у дома"}});
        }
    }
    return document.dump();
}

std::string withRevision(const std::string& document, long revision) {
    // Every revision member holds the same digits; widths stay equal so the size never changes.
    char digits[16];
    std::snprintf(digits, sizeof digits, "%09ld", revision);
    std::string text = document;
    for (const char* member : {"\"revision\":", "\"__qvRevision\":", "\"saveRevision\":"}) {
        const auto at = text.find(member);
        const auto end = text.find_first_of(",}", at);
        text.replace(at + std::strlen(member), end - at - std::strlen(member), std::string("1") + digits);
    }
    return text;
}

void bareWrite(const fs::path& folder, const std::string& bytes, int copy) {
    const auto target = folder / ("bare-" + std::to_string(copy));
    const auto temporary = folder / (".bare-" + std::to_string(copy) + ".tmp");
    const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    std::size_t written = 0;
    while (written < bytes.size()) {
        const ssize_t part = ::write(descriptor, bytes.data() + written, bytes.size() - written);
        if (part <= 0) break;
        written += static_cast<std::size_t>(part);
    }
    ::fsync(descriptor);
    ::close(descriptor);
    ::rename(temporary.c_str(), target.c_str());
}

} // namespace

int main() {
    const fs::path folder = fs::temp_directory_path() / ("quorvel-bench-storage-" + std::to_string(::getpid()));
    fs::create_directories(folder);
    const std::string document = realisticDocument();
    std::printf("document: %zu bytes\n", document.size());

    auto server = quorvel::startServerAt(folder, "127.0.0.1:0");
    if (!server) {
        std::fprintf(stderr, "server: %s\n", server.error().message().c_str());
        return 1;
    }
    httplib::Client client(server->api->BaseURL);
    client.set_read_timeout(std::chrono::seconds(60));
    client.set_keep_alive(true);  // as the browser does
    const httplib::Headers headers{{"X-Quorvel-Token", server->api->Token}};

    std::vector<double> posts, gets, bare, parses, protects, reads, writes, dailies;
    const fs::path steps = folder / "steps";
    const fs::path stepFile = steps / "Data" / "state.json";
    for (int round = 0; round < kRounds; ++round) {
        const std::string body = withRevision(document, round + 1);
        auto start = Clock::now();
        auto saved = client.Post("/api/state", headers, body, "application/json");
        posts.push_back(millisecondsSince(start));
        if (!saved || saved->body != "{\"ok\":true}\n") {
            std::fprintf(stderr, "save %d failed: %s\n", round, saved ? saved->body.c_str() : "no answer");
            return 1;
        }
        start = Clock::now();
        auto loaded = client.Get("/api/state", headers);
        gets.push_back(millisecondsSince(start));
        if (!loaded || loaded->body.size() != body.size() + 20) return 1;

        start = Clock::now();
        for (int copy = 0; copy < 3; ++copy) bareWrite(folder, body, copy);
        bare.push_back(millisecondsSince(start));

        start = Clock::now();
        auto checked = quorvel::ValidJSON::parse(body);
        parses.push_back(millisecondsSince(start));
        start = Clock::now();
        auto sealed = quorvel::protectDocument(*checked);
        protects.push_back(millisecondsSince(start));
        if (!sealed) return 1;
        // The steps of a save on a folder of their own: both state files read back, state.json
        // written and flushed with the previous one kept as .bak, the daily copy refreshed (its
        // read and the pruning included).
        start = Clock::now();
        const auto before = quorvel::readStateFiles(stepFile);
        reads.push_back(millisecondsSince(start));
        start = Clock::now();
        if (!quorvel::writeStateDocument(stepFile, *sealed, quorvel::kSharedFile, before)) return 1;
        writes.push_back(millisecondsSince(start));
        start = Clock::now();
        (void)quorvel::updateDailyBackup(steps / "Backups", *sealed);
        dailies.push_back(millisecondsSince(start));
    }
    server->stop();

    // The JSON check alone, as throughput over the process's CPU time (a busy machine's waits for
    // the processor do not count).
    const std::clock_t checkStart = std::clock();
    constexpr int kPasses = 400;
    bool allValid = true;
    for (int pass = 0; pass < kPasses; ++pass) allValid = quorvel::isValidJSON(document) && allValid;
    const double checkSeconds = static_cast<double>(std::clock() - checkStart) / CLOCKS_PER_SEC;
    if (!allValid) return 1;

    report("POST /api/state (1 MiB, 3 files, fsync)", posts);
    report("GET /api/state (1 MiB)", gets);
    report("bare write+fsync+rename x3 (1 MiB)", bare);
    report("  step: JSON check and state members", parses);
    report("  step: encryption", protects);
    report("  step: read state.json and .bak", reads);
    report("  step: write state.json, keep the .bak", writes);
    report("  step: daily copy (read, write, prune)", dailies);
    const double post = percentiles(posts).median;
    const struct {
        const char* name;
        double share;
    } shares[] = {
        {"JSON check", percentiles(parses).median},
        {"encryption", percentiles(protects).median},
        {"reading the stored files", percentiles(reads).median},
        {"writing state.json and .bak", percentiles(writes).median},
    };
    double counted = 0;
    for (const auto& share : shares) {
        std::printf("  share of POST: %-28s %5.1f %%\n", share.name, 100 * share.share / post);
        counted += share.share;
    }
    std::printf("  share of POST: %-28s %5.1f %%\n", "HTTP and the rest", 100 * (post - counted) / post);
    // The daily copy is written beside the state files, so it adds only where it outlasts them.
    std::printf("  beside them:   %-28s %5.1f %% of POST\n", "daily copy", 100 * percentiles(dailies).median / post);
    std::printf("%-44s %.2f GB/s\n", "JSON check alone (1 MiB document)",
                kPasses * static_cast<double>(document.size()) / checkSeconds / 1e9);
    std::printf("%-44s %.2fx (target 1.5x), POST p99 %.1f ms (target 50 ms)\n", "POST / bare, medians",
                post / percentiles(bare).median, percentiles(posts).p99);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
    return 0;
}
