// Freedesktop desktop entries (the Linux form of shortcuts and sign-in items) and the per-user
// base folders they live in.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "../../error.h"

namespace quorvel::platform::posix {

// $HOME, which must be set and absolute.
[[nodiscard]] Result<std::filesystem::path> homeFolder();
// The XDG base folder named by `variable` when it holds an absolute path, else home/`fallback`.
[[nodiscard]] Result<std::filesystem::path> xdgBaseFolder(const char* variable, const char* fallback);

struct DesktopEntry {
    std::string name;
    std::string comment;
    std::filesystem::path program;                     // started without arguments
    std::optional<std::filesystem::path> workingFolder;
    std::vector<std::pair<std::string, std::string>> extraKeys;
};

// The entry as a file, every value escaped so that no path can add keys or arguments. Paths with
// control characters are refused.
[[nodiscard]] Result<std::string> desktopEntryText(const DesktopEntry& entry);
// The unescaped value of `key` in the [Desktop Entry] group, or nullopt.
[[nodiscard]] std::optional<std::string> desktopEntryValue(std::string_view text, std::string_view key);

// Exec form of one argument: double-quoted, with ", `, $ and \ escaped, and % doubled.
[[nodiscard]] std::string execArgument(std::string_view argument);

} // namespace quorvel::platform::posix
