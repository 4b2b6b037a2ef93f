// PBKDF2 with HMAC-SHA-256 (RFC 8018) from the system's own cryptography: OpenSSL on Linux, CNG
// (BCryptDeriveKeyPBKDF2) on Windows. Only the first output block is produced, so the key is 32 bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>

#include "../error.h"

namespace quorvel::platform {

using DerivedKey = std::array<std::uint8_t, 32>;

// Derives the key from the secret's bytes (the HMAC key) and the salt. Fails only when the system's
// cryptography refuses (for example zero iterations).
[[nodiscard]] Result<DerivedKey> pbkdf2HmacSha256(std::string_view secret, std::span<const std::uint8_t> salt,
                                                  std::uint32_t iterations);

} // namespace quorvel::platform
