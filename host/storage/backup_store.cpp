/*
 * Keeps backup copies of the document in one folder, together with a settings file for the number
 * to keep and a metadata file for names, reasons and pins. A save puts the document in protected
 * form, writes it under a name made from the local time, records its metadata if there is any, and
 * then prunes old unpinned copies. Changes to copies and metadata share one process-wide lock, and
 * the helpers ending in Locked expect their caller to hold it. Listing joins the files found with
 * the metadata and sorts them newest first, an order pruning depends on.
 */
#include "backup_store.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>
#include <optional>

#include "../platform/durable_file.h"
#include "../platform/local_time.h"
#include "../text.h"
#include "state_meta.h"

namespace quorvel {
namespace {

// Neither this name nor the metadata file's begins with "backup-", so listing, and with it
// pruning, passes over both.
constexpr const char* kSettingsFile = ".quorvel-backups.json";
constexpr const char* kMetadataFile = ".quorvel-backup-meta.json";
// Both limits are applied when the setting is written and again when it is read, so a value edited
// by hand can't get outside them.
constexpr int kMinimumBackups = 3;
constexpr int kMaximumBackups = 100;

// Every change of the folder's contents (copies, metadata, pruning) runs under this lock, so a
// read-modify-write of the metadata never loses a concurrent one and pruning never acts on a stale
// view of the pins. Listing and reading stay lock-free.
std::mutex& folderLock() {
    // One mutex serves every folder and only holds off threads of this process. It is not
    // recursive: code that holds it must call the Locked helpers, not the public functions that
    // take it themselves.
    static std::mutex mutex;
    return mutex;
}

struct LocalClock {
    int year, month, day, hour, minute, second, millisecond;
};

LocalClock localNow() {
    const auto now = std::chrono::system_clock::now();
    const auto sinceEpoch = std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
    const std::time_t seconds = static_cast<std::time_t>(sinceEpoch / 1000);
    // std::localtime shares one buffer; the lock keeps this module's callers off each other.
    static std::mutex mutex;
    std::lock_guard lock(mutex);
    const std::tm local = *std::localtime(&seconds);
    // tm counts years from 1900 and months from 0, so 124 and 2 become 2024 and 3. The
    // milliseconds come from the same clock reading as the seconds, so the two can't disagree.
    return {local.tm_year + 1900, local.tm_mon + 1, local.tm_mday, local.tm_hour,
            local.tm_min,         local.tm_sec,     static_cast<int>(sinceEpoch % 1000)};
}

// The name holds only the date, so later saves on one local day replace the same file: 5 March
// 2024 gives "backup-2024-03-05-auto.json". The "-auto." part is what listBackups looks for when
// no reason is recorded.
std::string dailyBackupName(const LocalClock& clock) {
    char name[64];
    std::snprintf(name, sizeof name, "backup-%04d-%02d-%02d-auto.json", clock.year, clock.month, clock.day);
    return name;
}

// At 14:07:09.042 on 5 March 2024 the label "manual" gives
// "backup-2024-03-05-140709.042-manual.json". The label goes in unchanged, and the label
// "pre-update" produces the ending that salvagedMetadata recognises.
std::string onDemandBackupName(const LocalClock& clock, std::string_view label) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "backup-%04d-%02d-%02d-%02d%02d%02d.%03d-", clock.year, clock.month, clock.day,
                  clock.hour, clock.minute, clock.second, clock.millisecond);
    return std::string(stamp) + std::string(label) + ".json";
}

std::string jsonText(const nlohmann::ordered_json& value, int indent) {
    // The replace handler puts a substitute character in place of invalid UTF-8; the default
    // handler would throw.
    return value.dump(indent, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

Status ensureFolder(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) return std::unexpected(Error("mkdir " + pathToUtf8(folder), error));
    return {};
}

std::string createdAtText(std::chrono::system_clock::time_point modified) {
    return platform::localTimestampRFC3339(std::chrono::system_clock::to_time_t(modified));
}

// Rewrites the whole file, so `metadata` must hold every entry that is to survive. Empty names and
// reasons and a false pin are left out, since parseMetadata gives those same values for missing
// members; an entry with nothing set is still written, as an empty object.
Status writeMetadataLocked(const std::filesystem::path& folder, const BackupMetadataMap& metadata) {
    nlohmann::ordered_json document = nlohmann::ordered_json::object();
    for (const auto& [id, entry] : metadata) {
        nlohmann::ordered_json record = nlohmann::ordered_json::object();
        if (!entry.name.empty()) record["name"] = entry.name;
        if (!entry.reason.empty()) record["reason"] = entry.reason;
        if (entry.pinned) record["pinned"] = true;
        document[id] = std::move(record);
    }
    return atomicWriteFile(folder / kMetadataFile, jsonText(document, 2), kSharedFile);
}

// The entries of a metadata file's text; nullopt when it is no JSON object.
std::optional<BackupMetadataMap> parseMetadata(std::string_view text) {
    // With exceptions turned off, bad text yields a discarded value, which is not an object and so
    // takes the same exit as valid JSON of another kind.
    const auto document = nlohmann::json::parse(text, nullptr, false);
    if (!document.is_object()) return std::nullopt;
    BackupMetadataMap metadata;
    for (const auto& [id, record] : document.items()) {
        // Damage inside a single record is tolerated: a record that is no object is skipped, and a
        // member of the wrong type keeps its default. Only a file that is no JSON object at all
        // counts as damaged.
        if (!record.is_object()) continue;
        BackupMetadata entry;
        if (auto name = record.find("name"); name != record.end() && name->is_string()) entry.name = *name;
        if (auto reason = record.find("reason"); reason != record.end() && reason->is_string()) entry.reason = *reason;
        if (auto pinned = record.find("pinned"); pinned != record.end() && pinned->is_boolean()) entry.pinned = *pinned;
        metadata[id] = std::move(entry);
    }
    return metadata;
}

// Metadata read for a change, and whether a damaged file had to be kept aside to get it.
struct MetadataForChange {
    BackupMetadataMap entries;
    bool rebuilt = false;
};

// Pins that a lost metadata file can be trusted to have held: a "pre-update" copy is pinned when
// it is made, so those copies stay pinned; every other entry is lost with the file.
BackupMetadataMap salvagedMetadata(const std::filesystem::path& folder) {
    BackupMetadataMap metadata;
    std::error_code error;
    for (std::filesystem::directory_iterator entries(folder, error), end; !error && entries != end;
         entries.increment(error)) {
        const std::string id = pathToUtf8(entries->path().filename());
        // The name must come through safeBackupID unchanged, which limits this to names with the
        // backup prefix and the .json ending. The suffix is compared in lower case, so
        // "-PRE-UPDATE.JSON" counts too.
        if (safeBackupID(id) == id && asciiLower(id).ends_with("-pre-update.json")) {
            metadata[id] = BackupMetadata{{}, "pre-update", true};
        }
    }
    return metadata;
}

// A metadata file that exists but cannot be read is kept aside and replaced by the salvaged pins
// before anything is changed, so a damaged file never unpins every copy.
Result<MetadataForChange> readMetadataForChangeLocked(const std::filesystem::path& folder) {
    const auto path = folder / kMetadataFile;
    auto text = platform::readWholeFile(path);
    // A folder without metadata is the normal starting state, not damage: the change begins with
    // no entries and pruning stays allowed.
    if (!text && text.error().isNotFound()) return MetadataForChange{};
    std::optional<BackupMetadataMap> entries;
    if (text) entries = parseMetadata(*text);
    if (entries) return MetadataForChange{std::move(*entries), false};
    // The old file is moved out of the way before a new one is written. If that fails the whole
    // change is given up, so the damaged content is not overwritten.
    if (auto kept = keepUnreadableAside(path, text ? Error("invalid JSON") : text.error()); !kept) {
        return std::unexpected(kept.error());
    }
    MetadataForChange metadata{salvagedMetadata(folder), true};
    // Written straight away, so the file on disk is valid again even if the caller's own change
    // fails later. A later read then finds nothing wrong, which is why `rebuilt` has to be handed
    // on.
    if (auto written = writeMetadataLocked(folder, metadata.entries); !written) return std::unexpected(written.error());
    return metadata;
}

// `rebuilt` tells whether a damaged metadata file was replaced in this change.
Status updateMetadataLocked(const std::filesystem::path& folder, const std::string& id,
                            const BackupMetadataChange& change, bool* rebuilt = nullptr) {
    auto metadata = readMetadataForChangeLocked(folder);
    if (!metadata) return std::unexpected(metadata.error());
    if (rebuilt != nullptr) *rebuilt = metadata->rebuilt;
    const auto found = metadata->entries.find(id);
    // The right side of an assignment is evaluated first, so `found` is used before the subscript
    // can insert a new entry. An unknown id gives `change` an empty record to start from.
    metadata->entries[id] = change(found == metadata->entries.end() ? BackupMetadata{} : found->second);
    return writeMetadataLocked(folder, metadata->entries);
}

// Nothing is pruned in an operation that found the metadata damaged: which copies were pinned is
// then unknown.
void pruneLocked(const std::filesystem::path& folder, int keep) {
    auto current = readMetadataForChangeLocked(folder);
    if (!current || current->rebuilt) return;
    // listBackups takes no lock, so calling it with the folder lock held can't deadlock. Its
    // newest-first order means the copies that use up `keep` below are the most recent ones.
    auto backups = listBackups(folder);
    if (!backups) return;
    BackupMetadataMap metadata = std::move(current->entries);
    bool changed = false;
    int kept = 0;
    for (const auto& backup : *backups) {
        // Pinned copies neither go nor use up a place: with keep 3, two pinned and five unpinned
        // copies, the two oldest unpinned ones are removed and five copies remain.
        if (backup.pinned) continue;
        if (kept < keep) {
            ++kept;
            continue;
        }
        std::error_code ignored;
        std::filesystem::remove(folder / pathFromUtf8(backup.id), ignored);
        // The erase stands on the left so that it runs for every removed copy; with `changed`
        // first, the short circuit would skip it after the first hit.
        changed = metadata.erase(backup.id) > 0 || changed;
    }
    if (changed) (void)writeMetadataLocked(folder, metadata);
}

// A copy of the document in protected form, reusing the body the caller already has.
Result<ProtectedDocument> protectedForm(const ProtectedDocument& document) {
    if (document.body) return document;
    return protectDocument(document.document);
}

Result<ProtectedDocument> protectText(std::string_view document) {
    // Text is checked as JSON before it is protected, so the string overloads fail without
    // touching the folder when given anything else.
    auto checked = ValidJSON::parse(std::string(document));
    if (!checked) return fail("invalid JSON");
    return protectDocument(*checked);
}

} // namespace

Status updateDailyBackup(const std::filesystem::path& folder, const ProtectedDocument& document) {
    if (auto made = ensureFolder(folder); !made) return made;
    // Done before the lock is taken, so other changes to the folder don't wait for this work.
    auto incoming = protectedForm(document);
    if (!incoming) return std::unexpected(incoming.error());
    const auto path = folder / dailyBackupName(localNow());
    std::lock_guard lock(folderLock());
    // Today's file is read under the same lock as the write that may replace it, so no other save
    // in this process can slip in between the comparison and the replacement.
    if (auto today = readProtectedDocument(path)) {
        const std::string reason = destructiveStateReason(today->document.summary(), incoming->document.summary());
        // A non-empty reason means the new state compares as destructive against today's copy. The
        // existing file then stays, and the caller gets the reason behind the
        // kDailyBackupProtected prefix.
        if (!reason.empty()) return fail(std::string(kDailyBackupProtected) + reason);
    } else if (existsButUnreadable(today)) {
        // A file that is there but can't be read can't be compared either, so it is kept aside
        // rather than overwritten. If that fails nothing is written; a file that is simply missing
        // skips both branches.
        if (auto kept = keepUnreadableAside(path, today.error()); !kept) return kept;
    }
    if (auto written = writeProtectedDocument(path, *incoming, kPrivateFile, NameDurability::Deferred); !written) {
        return written;
    }
    // The limit is read afresh for each save, so a changed setting takes effect with the next
    // backup.
    pruneLocked(folder, readMaximumBackups(folder));
    return {};
}

Status updateDailyBackup(const std::filesystem::path& folder, std::string_view document) {
    auto incoming = protectText(document);
    if (!incoming) return std::unexpected(incoming.error());
    return updateDailyBackup(folder, *incoming);
}

Result<std::string> writeBackupWithMetadata(const std::filesystem::path& folder, const ProtectedDocument& document,
                                            std::string_view label, std::string_view name, std::string_view reason,
                                            bool pinned) {
    if (auto made = ensureFolder(folder); !made) return std::unexpected(made.error());
    auto copy = protectedForm(document);
    if (!copy) return std::unexpected(copy.error());
    const std::string id = onDemandBackupName(localNow(), label);
    const auto path = folder / pathFromUtf8(id);
    std::lock_guard lock(folderLock());
    if (auto written = writeProtectedDocument(path, *copy, kPrivateFile); !written) return std::unexpected(written.error());
    bool metadataRebuilt = false;
    // A copy without name, reason or pin gets no metadata entry; listBackups then derives its
    // reason from the file name.
    if (!name.empty() || !reason.empty() || pinned) {
        auto recorded = updateMetadataLocked(
            folder, id,
            [&](const BackupMetadata& current) {
                // Empty arguments keep what an entry already holds, while `pinned` replaces the
                // old value either way.
                return BackupMetadata{name.empty() ? current.name : std::string(name),
                                      reason.empty() ? current.reason : std::string(reason), pinned};
            },
            &metadataRebuilt);
        if (!recorded) {
            std::error_code ignored;
            // The copy and its metadata succeed or fail together as far as possible: a caller that
            // is told of an error should not find an unlabelled, unpinned copy in the list.
            std::filesystem::remove(path, ignored);
            return std::unexpected(recorded.error());
        }
    }
    // The damaged file has been replaced by now, so pruneLocked would see healthy metadata and
    // start deleting. The flag carries the knowledge that pins may have been lost.
    if (!metadataRebuilt) pruneLocked(folder, readMaximumBackups(folder));
    return id;
}

Result<std::string> writeBackupWithMetadata(const std::filesystem::path& folder, std::string_view document,
                                            std::string_view label, std::string_view name, std::string_view reason,
                                            bool pinned) {
    auto copy = protectText(document);
    if (!copy) return std::unexpected(copy.error());
    return writeBackupWithMetadata(folder, *copy, label, name, reason, pinned);
}

int readMaximumBackups(const std::filesystem::path& folder) {
    auto text = platform::readWholeFile(folder / kSettingsFile);
    if (!text) return kDefaultMaximumBackups;
    const auto settings = nlohmann::json::parse(*text, nullptr, false);
    if (!settings.is_object()) return kDefaultMaximumBackups;
    const auto member = settings.find("maximumSaves");
    if (member == settings.end() || member->is_null()) return kDefaultMaximumBackups;
    // Only whole numbers within 64 bits decode; anything else counts as a damaged file.
    if (!member->is_number_integer()) return kDefaultMaximumBackups;
    // Values above the signed 64-bit maximum must be turned away before the signed read below,
    // which would convert them to a different number.
    if (member->is_number_unsigned() && member->get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
        return kDefaultMaximumBackups;
    }
    const std::int64_t value = member->get<std::int64_t>();
    // Zero counts as not set and gives the default, whereas other values are clamped: 1 and -5
    // become 3, and 250 becomes 100.
    if (value == 0) return kDefaultMaximumBackups;
    return static_cast<int>(std::clamp<std::int64_t>(value, kMinimumBackups, kMaximumBackups));
}

// Returns the value actually stored, which may differ from the one asked for: 0 is written as 3
// and 500 as 100. A maximum of zero therefore never reaches the file through here.
Result<int> writeMaximumBackups(const std::filesystem::path& folder, int maximum) {
    const int clamped = std::clamp(maximum, kMinimumBackups, kMaximumBackups);
    const std::string text = "{\n  \"maximumSaves\": " + std::to_string(clamped) + "\n}";
    if (auto written = atomicWriteFile(folder / kSettingsFile, text, kSharedFile); !written) {
        return std::unexpected(written.error());
    }
    return clamped;
}

// Missing, unreadable and damaged files all read as no metadata, and nothing is repaired. Repair
// belongs to the change path, which holds the lock; this reader may run without it.
BackupMetadataMap readBackupMetadata(const std::filesystem::path& folder) {
    auto text = platform::readWholeFile(folder / kMetadataFile);
    if (!text) return {};
    return parseMetadata(*text).value_or(BackupMetadataMap{});
}

// Replaces all entries without reading the old ones. To alter one entry use updateBackupMetadata,
// which reads and writes under a single hold of the lock.
Status writeBackupMetadata(const std::filesystem::path& folder, const BackupMetadataMap& metadata) {
    std::lock_guard lock(folderLock());
    return writeMetadataLocked(folder, metadata);
}

Status updateBackupMetadata(const std::filesystem::path& folder, const std::string& id,
                            const BackupMetadataChange& change) {
    std::lock_guard lock(folderLock());
    // `change` runs while the folder lock is held, so it must not call a function here that takes
    // the lock, such as pruneBackups.
    return updateMetadataLocked(folder, id, change);
}

Result<std::vector<BackupInfo>> listBackups(const std::filesystem::path& folder) {
    std::error_code error;
    std::filesystem::directory_iterator entries(folder, error);
    // A folder that doesn't exist is an error here, not an empty list.
    if (error) return std::unexpected(Error("open " + pathToUtf8(folder), error));
    const BackupMetadataMap metadata = readBackupMetadata(folder);
    std::vector<BackupInfo> backups;
    for (std::filesystem::directory_iterator end; !error && entries != end; entries.increment(error)) {
        const auto& entry = *entries;
        BackupInfo info;
        info.id = pathToUtf8(entry.path().filename());
        // The prefix must match exactly while the extension may be in either case, the same test
        // safeBackupID applies, so a listed id is also accepted there.
        if (!info.id.starts_with("backup-") || !asciiLower(info.id).ends_with(".json")) continue;
        auto facts = platform::fileFacts(entry.path());
        // A file may vanish between the directory read and this query, as listing takes no lock;
        // it is left out and the listing goes on.
        if (!facts || facts->isFolder) continue;
        info.size = facts->size;
        info.modified = facts->modified;
        info.createdAt = createdAtText(info.modified);
        if (auto found = metadata.find(info.id); found != metadata.end()) {
            info.name = found->second.name;
            info.reason = found->second.reason;
            info.pinned = found->second.pinned;
        }
        // Recorded reasons win. Without one, "backup-2024-03-05-auto.json" shows as "auto" and any
        // other name as "manual".
        if (info.reason.empty()) info.reason = info.id.find("-auto.") != std::string::npos ? "auto" : "manual";
        backups.push_back(std::move(info));
    }
    // An error midway ends the loop early, so it is checked here and a partial list is not passed
    // off as complete.
    if (error) return std::unexpected(Error("readdir " + pathToUtf8(folder), error));
    std::ranges::sort(backups, [](const BackupInfo& left, const BackupInfo& right) {
        // createdAt is made from whole seconds, so copies from the same second tie and the finer
        // file time decides. The id comes last and makes the order the same on every call, which
        // pruning needs.
        if (left.createdAt != right.createdAt) return left.createdAt > right.createdAt;
        if (left.modified != right.modified) return left.modified > right.modified;
        return left.id > right.id;
    });
    return backups;
}

void pruneBackups(const std::filesystem::path& folder, int keep) {
    std::lock_guard lock(folderLock());
    pruneLocked(folder, keep);
}

// Reduces a path or name to a bare backup file name, or to an empty string if it isn't one. "
// old\backup-a.json/ " is trimmed, its slashes are unified and the trailing one dropped, which
// leaves "backup-a.json". "notes.json" gives an empty string.
std::string safeBackupID(std::string_view text) {
    std::string path = trimSpace(text);
    std::ranges::replace(path, '\\', '/');
    while (!path.empty() && path.back() == '/') path.pop_back();
    // Only the part after the last slash is kept; without a slash the name starts at 0.
    const std::string name = path.substr(path.rfind('/') == std::string::npos ? 0 : path.rfind('/') + 1);
    if (name.empty() || name == "." || name == "..") return {};
    if (!name.starts_with("backup-") || !asciiLower(name).ends_with(".json")) return {};
    return name;
}

// Name, reason and pin appear only when set, so a reader must take a missing "pinned" as false.
// Entries from listBackups do carry a reason, because it fills in an empty one.
nlohmann::ordered_json backupInfoJSON(const BackupInfo& info) {
    nlohmann::ordered_json record = nlohmann::ordered_json::object();
    record["id"] = info.id;
    record["createdAt"] = info.createdAt;
    record["size"] = info.size;
    record["source"] = "file";
    if (!info.name.empty()) record["name"] = info.name;
    if (!info.reason.empty()) record["reason"] = info.reason;
    if (info.pinned) record["pinned"] = true;
    return record;
}

} // namespace quorvel
