// Starting the application when the user signs in. Windows: the value "Quorvel" (REG_SZ) under
// HKCU\Software\Microsoft\Windows\CurrentVersion\Run holding the quoted executable path. Linux
// desktop: $XDG_CONFIG_HOME/autostart/quorvel.desktop (~/.config by default) whose command is the
// quoted executable path.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "../error.h"

namespace quorvel::platform {

// Registers `executable`; registering again replaces the entry, so there is only ever one. A mark
// that switched the entry off (Windows: the "Quorvel" value under HKCU\...\Explorer\
// StartupApproved\Run that Task Manager writes; Linux: Hidden or X-GNOME-Autostart-enabled=false)
// is cleared, so the entry really starts at the next sign-in.
[[nodiscard]] Status enableAutoStart(const std::filesystem::path& executable);
// Removes the entry; an entry (or key, or folder) that does not exist counts as success.
[[nodiscard]] Status disableAutoStart();
// The command line the system will run at sign-in ("\"<path>\"" as written), or nullopt when none
// is registered or the registered one is switched off by the mark above.
[[nodiscard]] Result<std::optional<std::string>> autoStartCommand();

// Writes a text value under HKCU\`subkey`, creating the key. Errors: "RegCreateKeyExW failed: %d",
// "RegSetValueExW failed: %d"; a zero character in any argument fails before the registry is
// touched. The Linux desktop has no registry: nothing is written there and the call succeeds.
[[nodiscard]] Status setCurrentUserRegistryString(const std::string& subkey, const std::string& name,
                                                  const std::string& text);

} // namespace quorvel::platform
