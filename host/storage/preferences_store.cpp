/*
 * Keeps a small map of texts in one protected JSON file and changes it by reading the whole map,
 * editing a copy and writing the whole map back. A request body is first decoded into a change,
 * which is then applied in memory under the limits, and the file is touched only if the map came
 * out different. Updating and clearing share one mutex, while reading takes none. The language
 * lookup works on a map the caller has already read and does no file access.
 */
#include "preferences_store.h"

#include <mutex>

#include <nlohmann/json.hpp>

#include "../text.h"
#include "protected_file.h"

namespace quorvel {
namespace {

constexpr std::string_view kFileName = "preferences.json";
constexpr std::string_view kPrefix = "quorvel";
constexpr int kFileVersion = 1;

// Serialises read-change-write, so two quick changes of the page never lose one another.
std::mutex storeMutex;

std::filesystem::path storePath(const std::filesystem::path& dataDir) { return dataDir / kFileName; }

// The entries of a decoded file; anything of another shape counts as no entries.
PreferenceEntries entriesOf(const nlohmann::json& document) {
    PreferenceEntries entries;
    // Unparsable text arrives here as a discarded value, which is not an object either, so it also
    // ends as no entries.
    if (!document.is_object()) return entries;
    const auto stored = document.find("entries");
    if (stored == document.end() || !stored->is_object()) return entries;
    for (const auto& [key, value] : stored->items()) {
        if (isPreferenceKey(key) && value.is_string()) entries[key] = value.get<std::string>();
    }
    return entries;
}

std::size_t totalBytes(const PreferenceEntries& entries) {
    std::size_t total = 0;
    for (const auto& [key, value] : entries) total += key.size() + value.size();
    return total;
}

// Why `entries` with `key` set to `value` would break a limit; empty when it would not.
std::string refusalOf(const PreferenceEntries& entries, const std::string& key, const std::string& value) {
    if (value.size() > kMaximumPreferenceValueBytes) return "preference value too large";
    const auto existing = entries.find(key);
    if (existing == entries.end() && entries.size() >= kMaximumPreferenceEntries) return "too many preferences";
    // The replaced entry is already part of the total, so the unsigned subtraction cannot wrap.
    // With 262000 bytes stored, changing a 20-byte key's value from 1000 to 1100 bytes gives
    // 262000 - 1020 + 1120 = 262100, within 262144.
    const std::size_t before = existing == entries.end() ? 0 : key.size() + existing->second.size();
    if (totalBytes(entries) - before + key.size() + value.size() > kMaximumPreferenceBytes) return "preferences too large";
    return {};
}

PreferenceEntries applied(PreferenceEntries entries, const PreferenceChange& change, PreferenceRefusals& refused) {
    if (change.clear) entries.clear();
    // Removals get their own pass so that the room they free counts for every new value: with 64
    // entries stored, removing one and adding another works whatever their key order.
    for (const auto& [key, value] : change.entries) {
        if (!value) entries.erase(key);
    }
    for (const auto& [key, value] : change.entries) {
        if (!value) continue;
        if (auto why = refusalOf(entries, key, *value); !why.empty()) {
            refused[key] = std::move(why);
        } else {
            entries[key] = *value;
        }
    }
    return entries;
}

Status removeStoreFile(const std::filesystem::path& dataDir) {
    std::error_code error;
    std::filesystem::remove(storePath(dataDir), error);
    if (error && error != std::errc::no_such_file_or_directory) {
        return std::unexpected(Error("remove " + pathToUtf8(storePath(dataDir)), error));
    }
    return {};
}

Status writePreferences(const std::filesystem::path& dataDir, const PreferenceEntries& entries) {
    // An empty map is stored as no file at all, which reads back as no entries.
    if (entries.empty()) return removeStoreFile(dataDir);
    const nlohmann::json document = {{"version", kFileVersion}, {"entries", entries}};
    return atomicWriteProtectedJSON(storePath(dataDir), document.dump(), kPrivateFile);
}

} // namespace

bool isPreferenceKey(std::string_view key) {
    // The prefix test must come before substr, which throws when the key is shorter than the
    // prefix. The bare prefix passes, since what follows it is empty.
    return key.size() <= kMaximumPreferenceKeyBytes && key.starts_with(kPrefix) &&
           !key.substr(kPrefix.size()).starts_with(':');
}

Result<PreferenceChange> parsePreferenceChange(std::string_view body) {
    const auto document = nlohmann::json::parse(body, nullptr, false);
    if (document.is_discarded() || !document.is_object()) return fail("invalid json");
    PreferenceChange change;
    // The first bad member or key rejects the whole request, so a partly decoded change never
    // reaches the store.
    for (const auto& [member, value] : document.items()) {
        if (member == "clear" && value.is_boolean()) {
            change.clear = value.get<bool>();
        } else if (member == "entries" && value.is_object()) {
            for (const auto& [key, entry] : value.items()) {
                if (!entry.is_string() && !entry.is_null()) return fail("invalid json");
                if (!isPreferenceKey(key)) return fail("preference key not allowed");
                change.entries[key] = entry.is_string() ? std::optional(entry.get<std::string>()) : std::nullopt;
            }
        } else {
            return fail("invalid json");
        }
    }
    return change;
}

Result<PreferenceEntries> readPreferences(const std::filesystem::path& dataDir) {
    auto stored = readProtectedJSON(storePath(dataDir));
    if (!stored) {
        // The second case is recognised by its exact message from readProtectedJSON; rewording it
        // there would turn a damaged file into a lasting error here.
        if (stored.error().isNotFound() || stored.error().is("invalid protected JSON")) return PreferenceEntries{};
        return std::unexpected(stored.error());
    }
    return entriesOf(nlohmann::json::parse(*stored, nullptr, false));
}

Result<PreferenceRefusals> updatePreferences(const std::filesystem::path& dataDir, const PreferenceChange& change) {
    std::lock_guard lock(storeMutex);
    // readPreferences must stay free of locking: storeMutex is held here and is not recursive.
    auto current = readPreferences(dataDir);
    if (!current) return std::unexpected(current.error());
    PreferenceRefusals refused;
    PreferenceEntries next = applied(*current, change, refused);
    if (next != *current) {
        if (auto written = writePreferences(dataDir, next); !written) return std::unexpected(written.error());
    }
    return refused;
}

Status clearPreferences(const std::filesystem::path& dataDir) {
    // Without the lock, a removal could fall between an update's read and its write, and the old
    // entries would come back.
    std::lock_guard lock(storeMutex);
    return removeStoreFile(dataDir);
}

std::optional<std::string> preferredLanguage(const PreferenceEntries& entries) {
    auto stored = entries.find("quorvelPreferencesV129");
    // The older key is consulted only when the newer one is absent, not when its content is
    // unusable.
    if (stored == entries.end()) stored = entries.find("quorvelPreferencesV128");
    if (stored == entries.end()) return std::nullopt;
    // The stored text is itself a JSON document, so it needs a second parse.
    const auto preferences = nlohmann::json::parse(stored->second, nullptr, false);
    if (!preferences.is_object()) return std::nullopt;
    const auto language = preferences.find("language");
    if (language == preferences.end() || !language->is_string()) return std::nullopt;
    const auto& text = language->get_ref<const std::string&>();
    if (text != "system" && text != "ru" && text != "en") return std::nullopt;
    return text;
}

} // namespace quorvel
