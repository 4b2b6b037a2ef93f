// Text forms of the PIN lock's secrets: Base64 without padding for the stored salts and verifiers,
// padded Base64 for the PIN that older clients kept in the state document, Base32 recovery codes
// shown as four hyphen-joined groups of six, and the PIN rules.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "../error.h"

namespace quorvel {

// RFC 4648 standard alphabet, no "=" padding (16 bytes → 22 characters, 32 → 43).
[[nodiscard]] std::string encodeBase64NoPadding(std::span<const std::uint8_t> bytes);
// Reverses encodeBase64NoPadding; nullopt for any character outside the alphabet, a padding
// character, an impossible length or non-zero left-over bits.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decodeBase64NoPadding(std::string_view text);
// Standard padded Base64 (length a multiple of 4, "=" only at the end); line breaks are skipped.
[[nodiscard]] std::optional<std::vector<std::uint8_t>> decodeBase64Padded(std::string_view text);

// RFC 4648 Base32, standard alphabet A–Z and 2–7, no padding (15 bytes → 24 characters).
[[nodiscard]] std::string encodeBase32NoPadding(std::span<const std::uint8_t> bytes);

// "ABCDEF-GHIJKL-MNOPQR-STUVWX" from the 24 characters of a code.
[[nodiscard]] std::string formatRecoveryCode(std::string_view code);
// What the user typed, made comparable: surrounding white space and every hyphen removed, upper case.
[[nodiscard]] std::string normalizeRecovery(std::string_view entered);

// 4 to 12 bytes, each an ASCII digit: "PIN must contain 4 to 12 digits" or
// "PIN must contain digits only".
[[nodiscard]] Status validatePIN(std::string_view pin);

} // namespace quorvel
