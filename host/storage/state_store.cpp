#include "state_store.h"

#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include "backup_store.h"
#include "state_meta.h"

namespace quorvel {
namespace {

std::filesystem::path stateFileIn(const StateLocations& locations) { return locations.dataFolder / "state.json"; }

// Once per folder and process: temporary files left by a process that was killed mid-write.
void sweepOnce(const StateLocations& locations) {
    static std::mutex mutex;
    static std::set<std::filesystem::path> swept;
    std::lock_guard lock(mutex);
    for (const auto& folder : {locations.dataFolder, locations.backupFolder}) {
        if (swept.insert(folder).second) sweepStaleTemporaryFiles(folder);
    }
}

std::string preUpdateName(std::int64_t storedVersion, std::int64_t incomingVersion) {
    return "Перед обновлением " + std::to_string(storedVersion) + " → " + std::to_string(incomingVersion);
}

} // namespace

Result<ProtectedDocument> loadStateDocument(const StateLocations& locations) {
    sweepOnce(locations);
    return readValidStateDocument(stateFileIn(locations));
}

SaveResult saveStateDocument(const StateLocations& locations, const ValidJSON& incoming) {
    static std::mutex saveLock;
    std::lock_guard lock(saveLock);
    sweepOnce(locations);

    const StateFiles before = readStateFiles(stateFileIn(locations));
    if (const ProtectedDocument* stored = before.stored(); stored && !stored->document.bytes().empty()) {
        const StateSummary& before = stored->document.summary();
        const StateSummary& after = incoming.summary();
        if (!incomingStateIsNewerOrEqual(before, after)) return {SaveOutcome::Stale, {}};
        if (auto reason = destructiveStateReason(before, after); !reason.empty()) {
            return {SaveOutcome::Destructive, std::move(reason)};
        }
        if (before.version != after.version) {
            auto copy = writeBackupWithMetadata(locations.backupFolder, *stored, "pre-update",
                                                preUpdateName(before.version, after.version), "pre-update", true);
            if (!copy) return {SaveOutcome::PreUpdateBackupFailed, "не удалось создать защитную копию перед обновлением"};
        }
    }

    auto protectedDocument = protectDocument(incoming);
    if (!protectedDocument) return {SaveOutcome::WriteFailed, protectedDocument.error().message()};
    // The daily copy is a courtesy: its own refusal or failure never fails the save. It is written
    // while the state files are, so the flushes of the two folders overlap on the disk; the save
    // answers only once both are done.
    const auto refreshDaily = [&] { (void)updateDailyBackup(locations.backupFolder, *protectedDocument); };
    std::optional<std::jthread> daily;
    try {
        daily.emplace(refreshDaily);
    } catch (const std::system_error&) {
        // No thread to be had: the copy is written after the state files instead.
    }
    auto written = writeStateDocument(stateFileIn(locations), *protectedDocument, kSharedFile, before);
    if (daily) {
        daily->join();
    } else {
        refreshDaily();
    }
    if (!written) return {SaveOutcome::WriteFailed, written.error().message()};
    return {SaveOutcome::Saved, {}};
}

} // namespace quorvel
