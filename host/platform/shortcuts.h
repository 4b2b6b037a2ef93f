// Application shortcuts for the user's menu and desktop. On Windows they are shell links
// (IShellLinkW saved through IPersistFile): <Programs>\Quorvel\Quorvel.lnk, <Desktop>\Quorvel.lnk
// and a copy among the taskbar's pinned items. On the Linux desktop they are freedesktop entries:
// $XDG_DATA_HOME/applications/quorvel.desktop (~/.local/share by default) and quorvel.desktop in
// the desktop folder; the Linux desktop has no taskbar copy.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "../error.h"

namespace quorvel::platform {

struct ShortcutPlaces {
    std::filesystem::path menuLink;                    // the shortcut that must be written
    std::optional<std::filesystem::path> desktopLink;  // best effort; none when there is no desktop folder
    std::optional<std::filesystem::path> taskbarLink;  // best effort copy of the menu link; Windows only
};

// The executable's file name on this platform ("Quorvel.exe" on Windows, "quorvel" on Linux).
[[nodiscard]] std::string_view executableFileName();

// Where the shortcuts go for the current user. Windows: a failed folder lookup is
// "SHGetFolderPathW failed: 0x%x". Linux: fails only without a home folder; the desktop folder
// comes from xdg-user-dir, else ~/Desktop, and is left out when it does not exist.
[[nodiscard]] Result<ShortcutPlaces> shortcutPlaces();

// Writes one shortcut that starts `target` in `workingFolder`, overwriting an existing one. The
// link's folder must exist.
[[nodiscard]] Status createShellLink(const std::filesystem::path& link, const std::filesystem::path& target,
                                     const std::filesystem::path& workingFolder, const std::string& description);

} // namespace quorvel::platform
