/*
 * Keeps the last failure of each automatic copy in process memory, per data folder, so the record
 * starts empty with each run. Saving code reports every outcome through recordCopyOutcome, which
 * fills or clears a slot; the backups listing reads the newest remaining failure through
 * lastCopyFailure and renders it with copyFailureJSON. Both sides share one map under one mutex.
 */
#include "copy_health.h"

#include <ctime>
#include <map>
#include <mutex>
#include <system_error>

#include "../app.h"
#include "../platform/local_time.h"

namespace quorvel {
namespace {

struct FolderCopies {
    std::optional<CopyFailure> daily;
    std::optional<CopyFailure> fallback;
    std::optional<CopyFailure>& operator[](AutomaticCopy copy) { return copy == AutomaticCopy::Daily ? daily : fallback; }
};

std::mutex& recordLock() {
    static std::mutex mutex;
    return mutex;
}

// Use only while holding recordLock, for as long as the reference is in use. Paths are compared as
// written, so two spellings of one folder have separate records.
std::map<std::filesystem::path, FolderCopies>& records() {
    static std::map<std::filesystem::path, FolderCopies> folders;
    return folders;
}

std::string causeOf(const Error& error) {
    const std::error_code code = error.code();
    // Comparing with std::errc matches by meaning, so native system codes that map to these
    // conditions count too.
    if (code == std::errc::no_space_on_device) return "no-space";
    if (code == std::errc::permission_denied || code == std::errc::operation_not_permitted ||
        code == std::errc::read_only_file_system) {
        return "no-access";
    }
    return "other";
}

const char* nameOf(AutomaticCopy copy) { return copy == AutomaticCopy::Daily ? "daily" : "fallback"; }

std::string logLine(AutomaticCopy copy, const Error& error) {
    return std::string(copy == AutomaticCopy::Daily ? "daily backup not written: " : "state.json.bak not written: ") +
           error.message();
}

} // namespace

void recordCopyOutcome(const std::filesystem::path& dataFolder, AutomaticCopy copy, const Status& outcome) {
    bool firstFailure = false;
    {
        std::lock_guard lock(recordLock());
        auto& slot = records()[dataFolder][copy];
        if (outcome) {
            slot.reset();
            return;
        }
        // Must be read before the slot is overwritten below, or no failure would ever look like
        // the first.
        firstFailure = !slot.has_value();
        slot = CopyFailure{copy, causeOf(outcome.error()), outcome.error().message(),
                           platform::localTimestampRFC3339(std::time(nullptr))};
    }
    // Only a data folder's Data has a startup log beside it.
    if (firstFailure && dataFolder.filename() == "Data") appendStartupLog(dataFolder.parent_path(), logLine(copy, outcome.error()));
}

std::optional<CopyFailure> lastCopyFailure(const std::filesystem::path& dataFolder) {
    std::lock_guard lock(recordLock());
    const auto found = records().find(dataFolder);
    if (found == records().end()) return std::nullopt;
    const auto& copies = found->second;
    // The times compare as text; on a tie within the same second the daily copy wins.
    if (copies.daily && copies.fallback) return copies.daily->at >= copies.fallback->at ? copies.daily : copies.fallback;
    return copies.daily ? copies.daily : copies.fallback;
}

nlohmann::ordered_json copyFailureJSON(const CopyFailure& failure) {
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["copy"] = nameOf(failure.copy);
    json["cause"] = failure.cause;
    json["error"] = failure.error;
    json["at"] = failure.at;
    return json;
}

} // namespace quorvel
