/*
 * Reports success without doing anything, so callers need no platform check.
 */
#include "../registry.h"

namespace quorvel::platform {

Status deleteCurrentUserRegistryValue(const std::string&, const std::string&) { return {}; }

} // namespace quorvel::platform
