// The page's interface preferences kept by the host: the browser-storage entries whose keys begin
// with "quorvel" (language, start view, hotkeys, analytics period …). The browser profile and the
// page's origin are new at every run, so without this copy every choice would be lost at exit.
//
// One protected file, Data/preferences.json ({"version":1,"entries":{key: text}}), written
// atomically and encrypted like the other data files. It is not the user's tracker data: backups
// never copy it, and keys of the "quorvel:" form (old in-page copies of the document, backups and
// undo snapshots) are refused, so the user's data can never land here.
#pragma once

#include <cstddef>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "../error.h"

namespace quorvel {

using PreferenceEntries = std::map<std::string, std::string>;

inline constexpr std::size_t kMaximumPreferenceEntries = 64;
inline constexpr std::size_t kMaximumPreferenceKeyBytes = 128;
inline constexpr std::size_t kMaximumPreferenceValueBytes = 64 * 1024;
// Keys and values together, counted in UTF-8 bytes.
inline constexpr std::size_t kMaximumPreferenceBytes = 256 * 1024;

// One change from the page: `clear` first drops every entry, then each member of `entries` is set
// (a text) or removed (nullopt).
struct PreferenceChange {
    bool clear = false;
    std::map<std::string, std::optional<std::string>> entries;
};

// True for a key the store keeps: it begins with "quorvel", is not of the "quorvel:" form, and has
// at most kMaximumPreferenceKeyBytes bytes.
[[nodiscard]] bool isPreferenceKey(std::string_view key);

// Decodes a change request: a JSON object with "entries" (an object of texts or nulls) and an
// optional boolean "clear"; any other member, type or key fails with "invalid json" or
// "preference key not allowed".
[[nodiscard]] Result<PreferenceChange> parsePreferenceChange(std::string_view body);

// The stored entries; none when the file does not exist yet. A file that cannot be decrypted or
// parsed counts as empty (its content is lost for good, and the next change replaces it); an I/O
// failure is returned, so a change never overwrites entries it could not read.
[[nodiscard]] Result<PreferenceEntries> readPreferences(const std::filesystem::path& dataDir);

// Keys of a change that were not stored, each with why: "too many preferences", "preference value
// too large" or "preferences too large".
using PreferenceRefusals = std::map<std::string, std::string>;

// Applies the change to the stored entries and writes the result, all under one process-wide lock:
// the clear and the removals first, then each value in key order. A value that would break a limit
// is refused alone (its stored entry stays as it was) and the rest is stored, so one oversized
// value never costs the valid ones sent with it. Answers the refused keys; fails only when the
// entries cannot be read or written. A change that alters nothing writes nothing.
[[nodiscard]] Result<PreferenceRefusals> updatePreferences(const std::filesystem::path& dataDir,
                                                           const PreferenceChange& change);

// Removes the stored preferences ("Удалить все данные"); a missing file is success.
[[nodiscard]] Status clearPreferences(const std::filesystem::path& dataDir);

// The `language` member ("system", "ru" or "en") of the stored interface preferences (the new key,
// else the old one), or nullopt. The bridge hands it to the lock screen, which gets nothing else.
[[nodiscard]] std::optional<std::string> preferredLanguage(const PreferenceEntries& entries);

} // namespace quorvel
