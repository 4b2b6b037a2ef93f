/*
 * Converts bytes to and from Base64, encodes them as Base32, and shapes recovery codes and PINs.
 * The converters share one scheme: input is shifted into a bit buffer, and output is taken from
 * its top as soon as enough bits are pending. Both Base64 decoders end in the same strict digit
 * decoder, the padded one after removing line breaks and padding. Malformed input gives an empty
 * optional, not a partial result.
 */
#include "secret_codes.h"

#include <array>

#include "../text.h"

namespace quorvel {
namespace {

constexpr std::string_view kBase64Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view kBase32Alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567";

constexpr std::array<std::int8_t, 256> base64Values() {
    std::array<std::int8_t, 256> values{};
    // -1 marks a byte outside the alphabet, which includes '='. With 256 entries, any unsigned
    // char is a valid index.
    values.fill(-1);
    for (std::size_t index = 0; index < kBase64Alphabet.size(); ++index) {
        values[static_cast<unsigned char>(kBase64Alphabet[index])] = static_cast<std::int8_t>(index);
    }
    return values;
}
constexpr auto kBase64Values = base64Values();

// Decodes unpadded Base64 digits; every character must be in the alphabet.
std::optional<std::vector<std::uint8_t>> decodeBase64Digits(std::string_view text) {
    // One left-over character cannot carry a whole byte.
    if (text.size() % 4 == 1) return std::nullopt;
    std::vector<std::uint8_t> bytes;
    bytes.reserve(text.size() * 3 / 4);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const char c : text) {
        const int value = kBase64Values[static_cast<unsigned char>(c)];
        if (value < 0) return std::nullopt;
        // Older bits may run off the top of the buffer; fewer than 8 are pending before each
        // shift, so none still needed is lost.
        buffer = (buffer << 6) | static_cast<std::uint32_t>(value);
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            bytes.push_back(static_cast<std::uint8_t>(buffer >> bits));
        }
    }
    // Left-over bits must be zero, so every byte string has exactly one encoding.
    if ((buffer & ((1U << bits) - 1)) != 0) return std::nullopt;
    // For example, "TWE" gives 0x4D 0x61 with two zero bits left over, while "TWF" leaves 01 and
    // is refused.
    return bytes;
}

} // namespace

std::string encodeBase64NoPadding(std::span<const std::uint8_t> bytes) {
    std::string text;
    // Rounds up to the exact length: 1 byte needs 2 characters, 2 need 3 and 3 need 4.
    text.reserve((bytes.size() * 4 + 2) / 3);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const std::uint8_t byte : bytes) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 6) {
            bits -= 6;
            text.push_back(kBase64Alphabet[(buffer >> bits) & 0x3F]);
        }
    }
    // Fills the last group with zero bits on the right, as the decoder demands: 0xFF becomes "/w".
    if (bits > 0) text.push_back(kBase64Alphabet[(buffer << (6 - bits)) & 0x3F]);
    return text;
}

std::optional<std::vector<std::uint8_t>> decodeBase64NoPadding(std::string_view text) {
    return decodeBase64Digits(text);
}

std::optional<std::vector<std::uint8_t>> decodeBase64Padded(std::string_view text) {
    std::string digits;
    digits.reserve(text.size());
    for (const char c : text) {
        // Only line breaks are dropped; a space stays and makes the decoding fail.
        if (c != '\r' && c != '\n') digits.push_back(c);
    }
    // The length is checked with the padding still in place, so "TQ" is refused here although
    // "TQ==" is accepted.
    if (digits.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    while (padding < 2 && padding < digits.size() && digits[digits.size() - 1 - padding] == '=') ++padding;
    // At most two '=' are removed. A third stays among the digits and is refused there, as in
    // "T===".
    digits.resize(digits.size() - padding);
    return decodeBase64Digits(digits);
}

std::string encodeBase32NoPadding(std::span<const std::uint8_t> bytes) {
    std::string text;
    text.reserve((bytes.size() * 8 + 4) / 5);
    std::uint32_t buffer = 0;
    int bits = 0;
    for (const std::uint8_t byte : bytes) {
        buffer = (buffer << 8) | byte;
        bits += 8;
        while (bits >= 5) {
            bits -= 5;
            text.push_back(kBase32Alphabet[(buffer >> bits) & 0x1F]);
        }
    }
    // The same zero fill for 5-bit groups: 0xFF becomes "74".
    if (bits > 0) text.push_back(kBase32Alphabet[(buffer << (5 - bits)) & 0x1F]);
    return text;
}

std::string formatRecoveryCode(std::string_view code) {
    std::string formatted;
    // Groups of six, the last possibly shorter: "ABCDEFGH" becomes "ABCDEF-GH".
    for (std::size_t at = 0; at < code.size(); at += 6) {
        if (at > 0) formatted.push_back('-');
        formatted += code.substr(at, 6);
    }
    return formatted;
}

// Undoes the grouping and ignores letter case, so "abcdef-gh" becomes "ABCDEFGH". Other characters
// pass through unchanged, without being checked against the alphabet.
std::string normalizeRecovery(std::string_view entered) {
    std::string normalized;
    for (const char c : trimSpace(entered)) {
        if (c == '-') continue;
        normalized.push_back(c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c);
    }
    return normalized;
}

// The length is counted in bytes and checked first. Leading zeros are fine, so "0000" passes.
Status validatePIN(std::string_view pin) {
    if (pin.size() < 4 || pin.size() > 12) return fail("PIN must contain 4 to 12 digits");
    for (const char c : pin) {
        if (c < '0' || c > '9') return fail("PIN must contain digits only");
    }
    return {};
}

} // namespace quorvel
