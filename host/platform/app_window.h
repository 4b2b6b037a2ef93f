// What the platform adds to the browser's start: how the first address reaches it, and switches the
// browser cannot start without.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "../error.h"

namespace quorvel::platform {

// The text for the browser's --app= switch that leads to `address`. Windows: the address itself
// (other users cannot read a process's command line). POSIX: any local account can read every
// process's arguments, and the address carries the launch secret; so it is written into a small
// page "launch.html" inside the profile folder (0700, the page 0600) that forwards to it, and the
// page's file address is returned.
[[nodiscard]] Result<std::string> appWindowAddress(const std::filesystem::path& profile, const std::string& address);

// Switches the browser needs in this process's situation, each with the reason for the startup log.
// POSIX run as root: "--no-sandbox", which Chromium requires of root. None otherwise.
struct RequiredSwitch {
    std::string argument;
    std::string reason;
};
[[nodiscard]] std::vector<RequiredSwitch> requiredBrowserSwitches();

} // namespace quorvel::platform
