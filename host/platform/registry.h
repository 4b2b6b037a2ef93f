// Per-user registry values (HKEY_CURRENT_USER). The Linux desktop has no registry: every operation
// succeeds without doing anything there, since nothing on Linux reads these values.
#pragma once

#include <string>

#include "../error.h"

namespace quorvel::platform {

// Deletes value `name` under HKCU\`subkey`. A missing key or value counts as success.
[[nodiscard]] Status deleteCurrentUserRegistryValue(const std::string& subkey, const std::string& name);

} // namespace quorvel::platform
