// The stored state document: loading it, and the save sequence that decides whether an incoming
// document may replace it (stale and destructive saves are refused, a version change puts a pinned
// copy aside first), writes it with its .bak copy and refreshes today's automatic backup.
#pragma once

#include <filesystem>
#include <string>

#include "../error.h"
#include "protected_file.h"

namespace quorvel {

struct StateLocations {
    std::filesystem::path dataFolder;    // holds state.json and state.json.bak
    std::filesystem::path backupFolder;  // holds the backups
};

enum class SaveOutcome {
    Saved,
    Stale,              // older than the stored document; nothing written
    Destructive,        // would wipe out most content; `text` is the reason; nothing written
    PreUpdateBackupFailed,
    WriteFailed,        // `text` is the write error
};

struct SaveResult {
    SaveOutcome outcome;
    std::string text;
};

// The stored document (state.json, else its .bak copy), or a not-found error.
[[nodiscard]] Result<ProtectedDocument> loadStateDocument(const StateLocations& locations);

// The whole read-compare-backup-write sequence runs under one lock, so of two saves racing the
// newer always ends up stored; loading takes no lock.
[[nodiscard]] SaveResult saveStateDocument(const StateLocations& locations, const ValidJSON& incoming);

} // namespace quorvel
