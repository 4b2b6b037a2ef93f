/*
 * Returns the address unchanged, ignoring the path, and requires no browser switches.
 */
#include "../app_window.h"

namespace quorvel::platform {

Result<std::string> appWindowAddress(const std::filesystem::path&, const std::string& address) { return address; }

std::vector<RequiredSwitch> requiredBrowserSwitches() { return {}; }

} // namespace quorvel::platform
