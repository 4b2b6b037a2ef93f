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

// Registers `executable`; registering again replaces the entry, so there is only ever one.
[[nodiscard]] Status enableAutoStart(const std::filesystem::path& executable);
// Removes the entry; an entry (or key, or folder) that does not exist counts as success.
[[nodiscard]] Status disableAutoStart();
// The registered command line ("\"<path>\"" as written), or nullopt when none is registered.
[[nodiscard]] Result<std::optional<std::string>> autoStartCommand();

// Writes a text value under HKCU\`subkey`, creating the key. Errors: "RegCreateKeyExW failed: %d",
// "RegSetValueExW failed: %d"; a zero character in any argument fails before the registry is
// touched. The Linux desktop has no registry: nothing is written there and the call succeeds.
[[nodiscard]] Status setCurrentUserRegistryString(const std::string& subkey, const std::string& name,
                                                  const std::string& text);

} // namespace quorvel::platform
