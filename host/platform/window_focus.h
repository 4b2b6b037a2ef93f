// Finding another program's top-level window by its title and bringing it to the front.
#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace quorvel::platform {

// Looks for a top-level window and, when one is found, restores it from minimized (or hidden) and
// asks for it to become the foreground window; whether the system grants that is not checked.
// First a window of any visibility whose title is exactly `exactTitle`; else the first visible
// window whose title (1 to 512 UTF-16 units, as UTF-8) `accepts`. Returns whether one was found.
// Windows: FindWindowW, then EnumWindows with IsWindowVisible, GetWindowTextLengthW and
// GetWindowTextW; ShowWindow(SW_RESTORE) and SetForegroundWindow; all bound by name from user32.dll.
// POSIX: the X11 display of $DISPLAY through libX11, loaded by name at first use (no libX11 or no
// display: false). Top-level windows are the window manager's client list, else the root's
// children; titles come from _NET_WM_NAME, else WM_NAME; a minimized (iconic) window counts as
// visible. Bringing forward maps and raises the window, asks the window manager to activate it and
// gives it the input focus.
[[nodiscard]] bool activateTopLevelWindow(const std::string& exactTitle,
                                          const std::function<bool(std::string_view)>& accepts);

} // namespace quorvel::platform
