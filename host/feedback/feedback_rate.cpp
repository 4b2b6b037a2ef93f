// The limit of 3 accepted reports in any 24 hours, kept as the instants of the accepted reports in
// Data/feedback-rate.json. Every read and write of that file happens under one lock.
#include "feedback.h"

#include <algorithm>
#include <fstream>
#include <mutex>
#include <nlohmann/json.hpp>
#include <sstream>
#include <vector>

#include "../storage/protected_file.h"
#include "../text.h"

namespace quorvel {
namespace {

using namespace std::chrono;

// How far ahead of the clock a stored instant may lie and still count.
constexpr minutes kFutureTolerance{1};
// The shortest wait a refused caller is told, even when a slot frees sooner.
constexpr seconds kMinimumWait{60};

// readRateFile and writeRateFile do not lock by themselves. Their callers hold this from the read
// to the write, or two reservations could both take the last slot.
std::mutex rateMutex;

std::filesystem::path rateFile(const std::filesystem::path& dataDir) { return dataDir / "feedback-rate.json"; }

// The three callers treat these differently: feedbackStatus fails on Broken, releaseFeedbackSlot
// acts only on Loaded, and reserveFeedbackSlot ignores the state and starts from the empty list.
enum class RateRead { Loaded, Missing, Broken };

// sentAt is filled only when state is Loaded.
struct RateFile {
    RateRead state = RateRead::Missing;
    std::vector<Instant> sentAt;
};

// {"sentAt":[times]}; null, a missing or a null "sentAt" hold no instants.
std::optional<std::vector<Instant>> parseRateState(const std::string& text) {
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (document.is_discarded()) return std::nullopt;
    std::vector<Instant> instants;
    if (document.is_null()) return instants;
    if (!document.is_object()) return std::nullopt;
    const auto list = document.find("sentAt");
    if (list == document.end() || list->is_null()) return instants;
    if (!list->is_array()) return std::nullopt;
    for (const auto& item : *list) {
        // One bad entry rejects the whole list, so a partial count is never taken for the real
        // one.
        if (!item.is_string()) return std::nullopt;
        const auto instant = parseRFC3339(item.get<std::string>());
        if (!instant) return std::nullopt;
        instants.push_back(*instant);
    }
    return instants;
}

RateFile readRateFile(const std::filesystem::path& dataDir) {
    const auto path = rateFile(dataDir);
    std::error_code error;
    // An error here means the file's existence could not be determined, which is not the same as
    // its being absent.
    if (!std::filesystem::exists(path, error)) return {error ? RateRead::Broken : RateRead::Missing, {}};
    std::ifstream file(path, std::ios::binary);
    if (!file) return {RateRead::Broken, {}};
    std::ostringstream content;
    content << file.rdbuf();
    if (file.bad()) return {RateRead::Broken, {}};
    // An empty file ends up Broken as well, since no characters at all are not valid JSON.
    auto instants = parseRateState(content.str());
    if (!instants) return {RateRead::Broken, {}};
    return {RateRead::Loaded, std::move(*instants)};
}

Status writeRateFile(const std::filesystem::path& dataDir, const std::vector<Instant>& instants) {
    nlohmann::json list = nlohmann::json::array();
    // Nanoseconds are kept because releaseFeedbackSlot looks for an exactly equal instant; with
    // whole seconds the reread value would no longer match.
    for (const Instant instant : instants) list.push_back(formatRFC3339Nano(instant));
    const nlohmann::json document{{"sentAt", std::move(list)}};
    return atomicWriteFile(rateFile(dataDir), document.dump(), kPrivateFile);
}

bool inWindow(Instant instant, Instant now) {
    // The old end is exclusive and the new end inclusive. With a 24-hour window and now at
    // 12:00:00, yesterday's 12:00:00 is out and 12:00:01 is in; today's 12:01:00 is in and
    // 12:01:01 is out. The upper bound keeps an instant from far ahead, left by a clock since set
    // back, from holding a slot.
    return instant > now - kFeedbackWindow && instant <= now + kFutureTolerance;
}

std::vector<Instant> counted(const std::vector<Instant>& instants, Instant now) {
    std::vector<Instant> kept;
    std::ranges::copy_if(instants, std::back_inserter(kept), [now](Instant instant) { return inWindow(instant, now); });
    return kept;
}

// Until the oldest counted report leaves the window: that frees the next slot. (Reservations
// append in time order, so this is the file's first counted instant unless the clock went back.)
seconds waitUntilFree(const std::vector<Instant>& kept, Instant now) {
    // kept must not be empty, as the iterator is dereferenced unchecked. Both callers get here
    // only with at least kFeedbackLimit instants.
    const Instant oldest = *std::ranges::min_element(kept);
    // If the oldest report leaves the window in 30 seconds, the answer is still 60.
    return std::max(duration_cast<seconds>(oldest + kFeedbackWindow - now), kMinimumWait);
}

// The cast keeps the subtraction signed; in size_t it would wrap instead of falling below zero.
int remainingAfter(std::size_t count) { return std::max(0, kFeedbackLimit - static_cast<int>(count)); }

} // namespace

// Takes the slot on disk before reporting success, so a failed write yields an error and no slot.
// The caller must keep the now it passed, because releaseFeedbackSlot finds the slot by that
// instant.
Result<FeedbackSlot> reserveFeedbackSlot(const std::filesystem::path& dataDir, Instant now) {
    std::lock_guard lock(rateMutex);
    std::vector<Instant> kept = counted(readRateFile(dataDir).sentAt, now);
    if (kept.size() >= static_cast<std::size_t>(kFeedbackLimit)) {
        return FeedbackSlot{.reserved = false, .remaining = 0, .retryAfter = waitUntilFree(kept, now)};
    }
    // kept holds only counted instants, so writing it back also drops the expired ones from the
    // file.
    kept.push_back(now);
    if (auto written = writeRateFile(dataDir, kept); !written) return fail("feedback rate: %w", written.error());
    return FeedbackSlot{.reserved = true, .remaining = remainingAfter(kept.size()), .retryAfter = seconds(0)};
}

void releaseFeedbackSlot(const std::filesystem::path& dataDir, Instant reserved) {
    std::lock_guard lock(rateMutex);
    RateFile file = readRateFile(dataDir);
    if (file.state != RateRead::Loaded) return;
    // Only the first match goes, so of two reservations with the same instant one stays taken.
    const auto found = std::ranges::find(file.sentAt, reserved);
    if (found == file.sentAt.end()) return;
    file.sentAt.erase(found);
    (void)writeRateFile(dataDir, file.sentAt);
}

// Reads only: expired instants are left out of the count but stay in the file until the next
// reservation.
Result<FeedbackQuota> feedbackStatus(const std::filesystem::path& dataDir, Instant now) {
    std::lock_guard lock(rateMutex);
    const RateFile file = readRateFile(dataDir);
    if (file.state == RateRead::Broken) return fail("feedback rate: cannot read " + pathToUtf8(rateFile(dataDir)));
    const std::vector<Instant> kept = counted(file.sentAt, now);
    if (kept.size() < static_cast<std::size_t>(kFeedbackLimit)) {
        return FeedbackQuota{.remaining = remainingAfter(kept.size()), .retryAfter = seconds(0)};
    }
    return FeedbackQuota{.remaining = 0, .retryAfter = waitUntilFree(kept, now)};
}

} // namespace quorvel
