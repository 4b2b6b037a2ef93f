#include "state_store.h"

#include <mutex>
#include <optional>
#include <set>
#include <system_error>
#include <thread>

#include <nlohmann/json.hpp>

#include "../platform/durable_file.h"
#include "backup_store.h"
#include "copy_health.h"
#include "preferences_store.h"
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

// The stored document with the page's kept preferences as its member "__qvPreferences", so the
// pinned copy taken before a wipe brings back everything the wipe removes. A document that is not
// an object, or preferences that cannot be read, give the document as it is.
std::string withPreferences(const std::string& document, const std::filesystem::path& dataFolder) {
    const auto entries = readPreferences(dataFolder);
    if (!entries || entries->empty()) return document;
    const auto open = document.find_first_not_of(" \t\r\n");
    if (open == std::string::npos || document[open] != '{') return document;
    const auto next = document.find_first_not_of(" \t\r\n", open + 1);
    const bool empty = next != std::string::npos && document[next] == '}';
    std::string member = "\"__qvPreferences\":" + nlohmann::json(*entries).dump() + (empty ? "" : ",");
    std::string out;
    out.reserve(document.size() + member.size());
    out.append(document, 0, open + 1);
    out += member;
    out.append(document, open + 1, std::string::npos);
    return out;
}

bool holdsContent(const StateContentCounts& counts) {
    return counts.habits > 0 || counts.goals > 0 || counts.money > 0 || counts.notes > 0;
}

// Saves and wipes are serialised, so a wipe never interleaves with a save it would overtake.
std::mutex& saveLock() {
    static std::mutex mutex;
    return mutex;
}

// A write can fail after its file was moved into place (the folder could not be flushed): the new
// document is then the one served, though a power cut may still undo it, and the text says so.
std::string failedWriteText(const std::filesystem::path& stateFile, const ProtectedDocument& written, const Error& error) {
    const auto onDisk = platform::readWholeFile(stateFile);
    if (!onDisk || *onDisk != *written.body) return error.message();
    return "the new document is stored and served, but not yet safe from a power cut: " + error.message();
}

// Writes the protected document with its .bak copy and refreshes today's automatic backup.
SaveResult writeDocument(const StateLocations& locations, const ValidJSON& incoming, const StateFiles& before) {
    auto protectedDocument = protectDocument(incoming);
    if (!protectedDocument) return {SaveOutcome::WriteFailed, protectedDocument.error().message()};
    // The daily copy is a courtesy: its own refusal or failure never fails the save. It is written
    // while the state files are, so the flushes of the two folders overlap on the disk; the save
    // answers only once both are done.
    // A refusal to replace today's copy destructively is no failure to write it.
    const auto refreshDaily = [&] {
        auto refreshed = updateDailyBackup(locations.backupFolder, *protectedDocument);
        if (refreshed || !refreshed.error().message().starts_with(kDailyBackupProtected)) {
            recordCopyOutcome(locations.dataFolder, AutomaticCopy::Daily, refreshed);
        }
    };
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
    if (!written) return {SaveOutcome::WriteFailed, failedWriteText(stateFileIn(locations), *protectedDocument, written.error())};
    return {SaveOutcome::Saved, {}};
}

} // namespace

Result<ProtectedDocument> loadStateDocument(const StateLocations& locations) {
    sweepOnce(locations);
    return readValidStateDocument(stateFileIn(locations));
}

namespace {

SaveResult saveChecked(const StateLocations& locations, const ValidJSON& incoming, bool merged) {
    std::lock_guard lock(saveLock());
    sweepOnce(locations);

    const StateFiles before = readStateFiles(stateFileIn(locations));
    if (const ProtectedDocument* stored = before.stored(); stored && !stored->document.bytes().empty()) {
        const StateSummary& before = stored->document.summary();
        const StateSummary& after = incoming.summary();
        if (!incomingStateIsNewerOrEqual(before, after)) return {SaveOutcome::Stale, {}};
        if (auto reason = destructiveStateReason(before, after); !reason.empty()) {
            if (!merged) return {SaveOutcome::Destructive, std::move(reason)};
            // What the merge removes stays in a pinned copy; without it the save is refused.
            auto copy = writeBackupWithMetadata(locations.backupFolder, *stored, "manual", "Перед синхронизацией",
                                                "checkpoint", true);
            if (!copy) return {SaveOutcome::Destructive, std::move(reason)};
        }
        if (before.version != after.version) {
            auto copy = writeBackupWithMetadata(locations.backupFolder, *stored, "pre-update",
                                                preUpdateName(before.version, after.version), "pre-update", true);
            if (!copy) return {SaveOutcome::PreUpdateBackupFailed, "не удалось создать защитную копию перед обновлением"};
        }
    }
    return writeDocument(locations, incoming, before);
}

} // namespace

SaveResult saveStateDocument(const StateLocations& locations, const ValidJSON& incoming) {
    return saveChecked(locations, incoming, false);
}

SaveResult saveMergedStateDocument(const StateLocations& locations, const ValidJSON& incoming) {
    return saveChecked(locations, incoming, true);
}

SaveResult wipeStateDocument(const StateLocations& locations, const ValidJSON& incoming) {
    if (holdsContent(incoming.summary().counts)) return {SaveOutcome::NotEmpty, "wipe needs an empty document"};
    std::lock_guard lock(saveLock());
    sweepOnce(locations);

    const StateFiles before = readStateFiles(stateFileIn(locations));
    std::string backupId;
    if (const ProtectedDocument* stored = before.stored(); stored && !stored->document.bytes().empty()) {
        if (!incomingStateIsNewerOrEqual(stored->document.summary(), incoming.summary())) return {SaveOutcome::Stale, {}};
        auto copy = writeBackupWithMetadata(locations.backupFolder,
                                            withPreferences(stored->document.bytes(), locations.dataFolder), "pre-wipe",
                                            "Перед удалением всех данных", "pre-wipe", true);
        if (!copy) return {SaveOutcome::PreWipeBackupFailed, "не удалось создать защитную копию перед удалением"};
        backupId = std::move(*copy);
    }
    if (auto cleared = clearPreferences(locations.dataFolder); !cleared) {
        return {SaveOutcome::PreferencesFailed, "preferences storage failed"};
    }
    auto written = writeDocument(locations, incoming, before);
    if (written.outcome == SaveOutcome::Saved) written.text = std::move(backupId);
    return written;
}

} // namespace quorvel
