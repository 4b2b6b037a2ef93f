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
    NotEmpty,           // a wipe whose document still holds content; nothing written
    PreWipeBackupFailed,
    PreferencesFailed,  // a wipe whose preferences could not be cleared; nothing written
};

struct SaveResult {
    SaveOutcome outcome;
    std::string text;  // the reason or error; for a wipe that was saved, the id of its backup
};

// The stored document (state.json, else its .bak copy), or a not-found error.
[[nodiscard]] Result<ProtectedDocument> loadStateDocument(const StateLocations& locations);

// The whole read-compare-backup-write sequence runs under one lock, so of two saves racing the
// newer always ends up stored; loading takes no lock.
[[nodiscard]] SaveResult saveStateDocument(const StateLocations& locations, const ValidJSON& incoming);

// The save of a sync merge: another computer's deletions can empty a filled document in one save,
// which saveStateDocument refuses as destructive. Here such a save goes through after a pinned
// copy of the stored document named "Перед синхронизацией" is written; when that copy cannot be
// written the save is refused as destructive and nothing changes. Anything else as saveStateDocument.
[[nodiscard]] SaveResult saveMergedStateDocument(const StateLocations& locations, const ValidJSON& incoming);

// "Удалить все данные": the one save that may empty a filled document. The incoming document must
// hold no tasks, goals, money items or notes (else NotEmpty), and a stale one is refused as usual.
// Under the same lock as ordinary saves: a pinned copy of the stored document named
// "Перед удалением всех данных" (reason "pre-wipe"), carrying the kept preferences as its member
// "__qvPreferences" so that everything the wipe removes can come back, is written first, then the page's kept preferences are cleared,
// then the document; the first step that fails ends the wipe with the document untouched.
[[nodiscard]] SaveResult wipeStateDocument(const StateLocations& locations, const ValidJSON& incoming);

} // namespace quorvel
