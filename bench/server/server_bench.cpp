// Host start-up and loopback server figures: time from process start to "server ready", request
// latency over one keep-alive connection, a parallel burst, and the idle host's resident memory.
// Linux only (it reads /proc); prints one line per figure.
#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "server/server.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;

double millisecondsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// A file that does not exist yet reads as an empty string, so benchStartup can poll the log before
// the host has created it.
std::string readAll(const fs::path& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

struct Percentiles {
    double median, p99;
};

// Takes the samples by value, so sorting leaves the caller's vector in its order. The indexes
// round down: 2000 samples give positions 1000 and 1980, and 20 samples give 10 and 19, where p99
// is simply the largest. At least one sample is required.
Percentiles percentiles(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return {samples[samples.size() / 2], samples[samples.size() * 99 / 100]};
}

pid_t spawnHost(const fs::path& home) {
    const pid_t pid = fork();
    if (pid == 0) {
        setenv("HOME", home.c_str(), 1);
        // quorvelDir looks at LOCALAPPDATA before HOME, so a value left in the environment would
        // lead the host away from the temporary folder.
        unsetenv("LOCALAPPDATA");
        setenv("DISPLAY", "", 1);
        // A "browser" that exits at once keeps the host waiting for its window without starting one.
        setenv("QUORVEL_BROWSER", "/bin/true", 1);
        execl(QUORVEL_HOST_BINARY, QUORVEL_HOST_BINARY, nullptr);
        // Reached only when execl fails. _exit skips the stdio flush, so text buffered by the
        // parent before the fork is not printed a second time by the child.
        _exit(127);
    }
    return pid;
}

// SIGKILL cannot be caught, so the host runs none of its own cleanup. The waitpid reaps it, and
// the callers delete its folder only after that.
void stopHost(pid_t pid) {
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// Process start to the "server ready" log line (which the host writes before its readiness probe).
void benchStartup(int runs) {
    std::vector<double> samples;
    for (int run = 0; run < runs; ++run) {
        // A home folder per run gives each host a new log; a ready line left by an earlier run
        // would end the wait below at once.
        const fs::path home = fs::temp_directory_path() / ("quorvel-bench-" + std::to_string(getpid()) + "-" + std::to_string(run));
        fs::create_directories(home);
        const auto log = home / ".quorvel" / "Logs" / "startup.log";
        const auto start = Clock::now();
        const pid_t pid = spawnHost(home);
        // The searched text must match the line runQuorvel logs. Polling every 200 microseconds
        // can lengthen a sample by about one pause, and a host that is not ready after 5000 ms is
        // still recorded, with the time waited so far.
        while (readAll(log).find("server ready at") == std::string::npos && millisecondsSince(start) < 5000) {
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        samples.push_back(millisecondsSince(start));
        stopHost(pid);
        fs::remove_all(home);
    }
    const auto [median, p99] = percentiles(samples);
    std::printf("start to \"server ready\": median %.1f ms, worst %.1f ms (%d runs)\n", median,
                *std::max_element(samples.begin(), samples.end()), runs);
}

// Resident memory of a started host that nobody talks to, after it settled.
void benchIdleMemory() {
    const fs::path home = fs::temp_directory_path() / ("quorvel-bench-mem-" + std::to_string(getpid()));
    fs::create_directories(home);
    const pid_t pid = spawnHost(home);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    std::istringstream status(readAll("/proc/" + std::to_string(pid) + "/status"));
    for (std::string line; std::getline(status, line);) {
        for (const char* field : {"VmRSS:", "RssAnon:", "RssFile:"}) {
            if (line.starts_with(field)) std::printf("idle host %s%s\n", field, line.substr(std::string(field).size()).c_str());
        }
    }
    stopHost(pid);
    fs::remove_all(home);
}

// One client serves the whole series, so the cost of connecting falls on the first request alone.
// Without Nagle's delay, small requests are not held back for an acknowledgement. The first failed
// request ends the series without printing figures.
void benchLatency(const quorvel::LocalAPI& api, const std::string& path, const httplib::Headers& headers, int count) {
    httplib::Client client(api.BaseURL);
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);
    std::vector<double> samples;
    for (int i = 0; i < count; ++i) {
        const auto start = Clock::now();
        auto result = client.Get(path, headers);
        samples.push_back(millisecondsSince(start));
        if (!result || result->status != 200) {
            std::printf("%s failed\n", path.c_str());
            return;
        }
    }
    const auto [median, p99] = percentiles(samples);
    std::printf("GET %s over keep-alive: median %.3f ms, p99 %.3f ms (%d requests)\n", path.c_str(), median, p99, count);
}

// Each thread has its own client and therefore its own connection; only the atomic error counter
// is written by them all. The total should be a multiple of the connections: 10000 over 8 gives
// 1250 requests per thread. The printed time includes starting the threads and connecting.
void benchParallel(const quorvel::LocalAPI& api, int connections, int total) {
    std::atomic<int> errors{0};
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        threads.emplace_back([&] {
            httplib::Client client(api.BaseURL);
            client.set_keep_alive(true);
            client.set_tcp_nodelay(true);
            for (int i = 0; i < total / connections; ++i) {
                auto result = client.Get("/api/health");
                if (!result || result->status != 200) ++errors;
            }
        });
    }
    // The threads hold references to this function's locals, so they must end before it returns,
    // and the error count is final only after the joins.
    for (auto& thread : threads) thread.join();
    std::printf("%d requests from %d parallel connections: %d errors, %.0f ms\n", total, connections, errors.load(),
                millisecondsSince(start));
}

} // namespace

int main() {
    benchStartup(20);
    benchIdleMemory();

    const fs::path folder = fs::temp_directory_path() / ("quorvel-bench-server-" + std::to_string(getpid()));
    // Port 0 lets the system pick a free port, so the clients take the address from api.BaseURL.
    auto server = quorvel::startServerAt(folder, "127.0.0.1:0");
    if (!server) {
        std::printf("server did not start: %s\n", server.error().message().c_str());
        return 1;
    }
    const auto& api = *server->api;
    benchLatency(api, "/api/health", {}, 2000);
    benchLatency(api, "/bridge.js", {{"Cookie", "qv_session=" + api.LaunchSecret}}, 2000);
    benchParallel(api, 8, 10000);
    server->stop();
    fs::remove_all(folder);
    return 0;
}
