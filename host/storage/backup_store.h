// The backup folder: one automatic copy of the state document per local day, copies taken on
// request or before a version change, the number of unpinned copies to keep, the display names and
// pins of the copies, listing and pruning. Copies are protected files (protected_file.h); the two
// settings files beside them are plain JSON.
#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>
#include <vector>

#include "../error.h"
#include "protected_file.h"

namespace quorvel {

struct BackupMetadata {
    std::string name;    // display name, may be empty
    std::string reason;  // "checkpoint", "pre-update", or empty
    bool pinned = false; // pinned copies are never pruned
};

// Keyed by backup id (the file name).
using BackupMetadataMap = std::map<std::string, BackupMetadata>;

struct BackupInfo {
    std::string id;
    std::string createdAt;  // last modification, local RFC 3339 without fractions
    std::uintmax_t size = 0;
    std::string name;
    std::string reason;     // never empty in a listing: metadata, else "auto" or "manual"
    bool pinned = false;
    std::chrono::system_clock::time_point modified;  // orders copies whose createdAt texts are equal
};

inline constexpr int kDefaultMaximumBackups = 14;

// The start of updateDailyBackup's refusal to replace today's copy destructively.
inline constexpr std::string_view kDailyBackupProtected = "daily backup protected: ";

// Refreshes today's automatic copy, unless replacing it would be destructive
// ("daily backup protected: %s"); then prunes to the current maximum. A copy of today that
// exists but cannot be read is kept aside first.
[[nodiscard]] Status updateDailyBackup(const std::filesystem::path& folder, std::string_view document);
[[nodiscard]] Status updateDailyBackup(const std::filesystem::path& folder, const ProtectedDocument& document);

// Writes an on-demand copy "backup-<date>-<HHMMSS.mmm>-<label>.json", records the name, reason and
// pin when any is given (the copy is removed again if that record cannot be written), prunes, and
// returns the new id.
[[nodiscard]] Result<std::string> writeBackupWithMetadata(const std::filesystem::path& folder, std::string_view document,
                                                          std::string_view label, std::string_view name,
                                                          std::string_view reason, bool pinned);
[[nodiscard]] Result<std::string> writeBackupWithMetadata(const std::filesystem::path& folder,
                                                          const ProtectedDocument& document, std::string_view label,
                                                          std::string_view name, std::string_view reason, bool pinned);

// 14 when the settings file is missing, damaged or holds 0; else the stored value within 3..100.
[[nodiscard]] int readMaximumBackups(const std::filesystem::path& folder);
// Stores the value clamped to 3..100 and returns what was stored.
[[nodiscard]] Result<int> writeMaximumBackups(const std::filesystem::path& folder, int maximum);

// A missing or damaged metadata file reads as empty. Every change of the folder (a copy, a
// metadata change, pruning) that finds the file present but unreadable keeps it aside
// (keepUnreadableAside), writes a new one that keeps the "pre-update" copies pinned, and prunes
// nothing in that operation.
[[nodiscard]] BackupMetadataMap readBackupMetadata(const std::filesystem::path& folder);
[[nodiscard]] Status writeBackupMetadata(const std::filesystem::path& folder, const BackupMetadataMap& metadata);

// Read-modify-write of one entry. Metadata changes and pruning are serialised within the process,
// so two changes at the same moment both survive.
using BackupMetadataChange = std::function<BackupMetadata(const BackupMetadata& current)>;
[[nodiscard]] Status updateBackupMetadata(const std::filesystem::path& folder, const std::string& id,
                                          const BackupMetadataChange& change);

// Newest first. Fails when the folder cannot be read.
[[nodiscard]] Result<std::vector<BackupInfo>> listBackups(const std::filesystem::path& folder);

// Keeps the `keep` newest unpinned copies and every pinned one; deletes the rest with their entries.
void pruneBackups(const std::filesystem::path& folder, int keep);

// The bare file name a text names when it is a backup ("backup-…", ending ".json" in any case),
// folders dropped; empty text otherwise.
[[nodiscard]] std::string safeBackupID(std::string_view text);

// The listing record as the backups API sends it (members in their documented order).
[[nodiscard]] nlohmann::ordered_json backupInfoJSON(const BackupInfo& info);

} // namespace quorvel
