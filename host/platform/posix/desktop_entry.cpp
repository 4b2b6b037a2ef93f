/*
 * Writes desktop entry files and reads single values back from them, and finds the user's base
 * folders. An Exec value passes through two layers on writing: execArgument quotes it for the
 * command line, then escapeValue escapes it for the file. desktopEntryValue undoes only the second
 * layer, so an Exec value is returned still quoted.
 */
#include "desktop_entry.h"

#include "../environment.h"

namespace quorvel::platform::posix {
namespace {

// The loop variable is unsigned so that UTF-8 bytes from 0x80 up are not taken for negative values
// below 0x20.
bool hasControlCharacter(std::string_view text) {
    for (const unsigned char c : text) {
        if (c < 0x20 || c == 0x7F) return true;
    }
    return false;
}

// String escaping of the key-file format; values never span lines.
std::string escapeValue(std::string_view value) {
    std::string escaped;
    for (std::size_t at = 0; at < value.size(); ++at) {
        const char c = value[at];
        switch (c) {
        case '\\': escaped += "\\\\"; break;
        case '\n': escaped += "\\n"; break;
        case '\r': escaped += "\\r"; break;
        case '\t': escaped += "\\t"; break;
        case ' ':
            // Readers skip spaces after the equals sign, so a leading space survives only as \s.
            // Later spaces need no escape.
            escaped += at == 0 ? "\\s" : " ";
            break;
        default: escaped.push_back(c);
        }
    }
    return escaped;
}

// Reverses escapeValue. An unknown escape, or a backslash at the very end, is kept as it stands.
std::string unescapeValue(std::string_view value) {
    std::string plain;
    for (std::size_t at = 0; at < value.size(); ++at) {
        if (value[at] != '\\' || at + 1 == value.size()) {
            plain.push_back(value[at]);
            continue;
        }
        switch (value[++at]) {
        case 's': plain.push_back(' '); break;
        case 'n': plain.push_back('\n'); break;
        case 't': plain.push_back('\t'); break;
        case 'r': plain.push_back('\r'); break;
        case '\\': plain.push_back('\\'); break;
        default:
            plain.push_back('\\');
            plain.push_back(value[at]);
        }
    }
    return plain;
}

} // namespace

Result<std::filesystem::path> homeFolder() {
    const auto home = environmentVariable("HOME");
    if (!home || home->empty() || !std::filesystem::path(*home).is_absolute()) {
        return fail("home folder not found: HOME is not set");
    }
    return std::filesystem::path(*home);
}

Result<std::filesystem::path> xdgBaseFolder(const char* variable, const char* fallback) {
    // An unset, empty or relative value is passed over, and the home folder is used instead.
    if (const auto value = environmentVariable(variable); value && std::filesystem::path(*value).is_absolute()) {
        return std::filesystem::path(*value);
    }
    auto home = homeFolder();
    if (!home) return std::unexpected(home.error());
    return *home / fallback;
}

std::string execArgument(std::string_view argument) {
    std::string quoted = "\"";
    for (const char c : argument) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') quoted.push_back('\\');
        quoted.push_back(c);
        // In Exec a single % starts a field code, so a literal one must be doubled: 50% becomes
        // 50%%.
        if (c == '%') quoted.push_back('%');
    }
    quoted.push_back('"');
    return quoted;
}

Result<std::string> desktopEntryText(const DesktopEntry& entry) {
    const std::string program = entry.program.string();
    const std::string folder = entry.workingFolder ? entry.workingFolder->string() : std::string();
    // Refused before anything is built, so no partial entry is returned.
    if (hasControlCharacter(program) || hasControlCharacter(folder)) {
        return fail("desktop entry: path contains a control character");
    }
    std::string text = "[Desktop Entry]\n";
    text += "Type=Application\n";
    text += "Version=1.0\n";
    text += "Name=" + escapeValue(entry.name) + "\n";
    text += "Comment=" + escapeValue(entry.comment) + "\n";
    // The order of the two layers matters. For /opt/a$b the inner call gives "/opt/a\$b", and the
    // outer one doubles the backslash to "/opt/a\\$b".
    text += "Exec=" + escapeValue(execArgument(program)) + "\n";
    if (entry.workingFolder) text += "Path=" + escapeValue(folder) + "\n";
    text += "Terminal=false\n";
    // Only the value is escaped; the key is written as given and must be a valid key name.
    for (const auto& [key, value] : entry.extraKeys) text += key + "=" + escapeValue(value) + "\n";
    return text;
}

std::optional<std::string> desktopEntryValue(std::string_view text, std::string_view key) {
    bool inMainGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        // On a last line without a newline, end is npos and substr takes all that is left.
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.starts_with('[')) {
            // Any other group header switches matching off, so an Exec line in an action's group
            // is not mistaken for the main one.
            inMainGroup = line == "[Desktop Entry]";
            continue;
        }
        if (!inMainGroup || !line.starts_with(key)) continue;
        std::string_view rest = line.substr(key.size());
        while (rest.starts_with(' ')) rest.remove_prefix(1);
        // The prefix test above also accepts longer keys. Looking for Name, the line Name[de]=X
        // leaves [de]=X, which does not start with an equals sign and is skipped.
        if (!rest.starts_with('=')) continue;
        rest.remove_prefix(1);
        while (rest.starts_with(' ')) rest.remove_prefix(1);
        // The first match wins; later lines with the same key are not looked at.
        return unescapeValue(rest);
    }
    return std::nullopt;
}

} // namespace quorvel::platform::posix
