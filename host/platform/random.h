// Cryptographically secure random bytes from the operating system.
#pragma once

#include <cstdint>
#include <vector>

#include "../error.h"

namespace quorvel::platform {

// Windows: BCryptGenRandom with the system-preferred generator; POSIX: getrandom(2).
[[nodiscard]] Result<std::vector<std::uint8_t>> randomBytes(std::size_t count);

} // namespace quorvel::platform
