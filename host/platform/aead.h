// Authenticated encryption with AES-256-GCM from the system's own cryptography: OpenSSL's EVP on
// Linux, CNG (BCrypt with BCRYPT_CHAIN_MODE_GCM) on Windows. The caller owns the key and makes sure
// a nonce is never used twice with one key (a fresh random nonce per message does).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "../error.h"

namespace quorvel::platform {

using AeadKey = std::array<std::uint8_t, 32>;
using AeadNonce = std::array<std::uint8_t, 12>;
inline constexpr std::size_t kAeadTagSize = 16;

// The ciphertext (as long as `plain`) followed by the 16-byte tag, which authenticates both the
// ciphertext and `associated`.
[[nodiscard]] Result<std::string> sealAes256Gcm(const AeadKey& key, const AeadNonce& nonce, std::string_view associated,
                                                std::string_view plain);

// Reverses sealAes256Gcm. A wrong key, nonce or associated data, or any changed byte, fails with
// "authentication failed"; unauthenticated plaintext is never returned.
[[nodiscard]] Result<std::string> openAes256Gcm(const AeadKey& key, const AeadNonce& nonce, std::string_view associated,
                                                std::string_view sealed);

} // namespace quorvel::platform
