#include "state_store.h"

#include <mutex>
#include <optional>
#include <set>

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

// The file's size and modification time: enough to tell that nobody replaced it since we last
// read or wrote it (times have sub-microsecond resolution on the file systems we run on).
struct FileStamp {
    std::uintmax_t size = 0;
    std::filesystem::file_time_type time;
    bool operator==(const FileStamp&) const = default;
};

std::optional<FileStamp> stampOf(const std::filesystem::path& path) {
    std::error_code error;
    FileStamp stamp;
    stamp.size = std::filesystem::file_size(path, error);
    if (error) return std::nullopt;
    stamp.time = std::filesystem::last_write_time(path, error);
    if (error) return std::nullopt;
    return stamp;
}

// The last state document this process read or wrote, so a save or a load does not decrypt and
// parse the same megabytes again while the file on disk is unchanged.
class StoredCopyCache {
public:
    Result<ProtectedDocument> read(const std::filesystem::path& path) {
        const auto stamp = stampOf(path);
        {
            std::lock_guard lock(mutex_);
            if (stamp && copy_ && copy_->path == path && copy_->stamp == *stamp) return copy_->document;
        }
        auto document = readValidStateDocument(path);
        if (document && stamp && stampOf(path) == stamp) remember(path, *stamp, *document);
        return document;
    }

    void wrote(const std::filesystem::path& path, const ProtectedDocument& document) {
        if (const auto stamp = stampOf(path)) {
            remember(path, *stamp, document);
        } else {
            std::lock_guard lock(mutex_);
            copy_.reset();
        }
    }

private:
    struct Copy {
        std::filesystem::path path;
        FileStamp stamp;
        ProtectedDocument document;
    };
    void remember(const std::filesystem::path& path, const FileStamp& stamp, const ProtectedDocument& document) {
        std::lock_guard lock(mutex_);
        copy_ = Copy{path, stamp, document};
    }
    std::mutex mutex_;
    std::optional<Copy> copy_;
};

StoredCopyCache& storedCopies() {
    static StoredCopyCache cache;
    return cache;
}

} // namespace

Result<ProtectedDocument> loadStateDocument(const StateLocations& locations) {
    sweepOnce(locations);
    return storedCopies().read(stateFileIn(locations));
}

SaveResult saveStateDocument(const StateLocations& locations, const ValidJSON& incoming) {
    static std::mutex saveLock;
    std::lock_guard lock(saveLock);
    sweepOnce(locations);

    if (auto stored = storedCopies().read(stateFileIn(locations)); stored && !stored->document.bytes().empty()) {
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
    if (auto written = writeStateDocument(stateFileIn(locations), *protectedDocument, kSharedFile); !written) {
        return {SaveOutcome::WriteFailed, written.error().message()};
    }
    storedCopies().wrote(stateFileIn(locations), *protectedDocument);
    // The daily copy is a courtesy: its own refusal or failure never fails the save.
    (void)updateDailyBackup(locations.backupFolder, *protectedDocument);
    return {SaveOutcome::Saved, {}};
}

} // namespace quorvel
