/*
 * Works on UTF-8 text through one decoder: decodeAt reads the code point at an offset and moves
 * that offset past it, and counting, cutting and trimming are loops around it. Each call moves
 * forward by at least one byte, so those loops also end on broken input. The case, hex, comparison
 * and percent-encoding helpers work byte by byte and do not look at code points. No function keeps
 * state between calls.
 */
#include "text.h"

#include <algorithm>

namespace quorvel {
namespace {

bool isContinuationByte(unsigned char byte) { return (byte & 0xC0) == 0x80; }

// Length in bytes of the UTF-8 sequence that starts with `lead`; 1 for a stray byte.
std::size_t sequenceLength(unsigned char lead) {
    if (lead < 0x80) return 1;
    if ((lead & 0xE0) == 0xC0) return 2;
    if ((lead & 0xF0) == 0xE0) return 3;
    if ((lead & 0xF8) == 0xF0) return 4;
    return 1;
}

// Decodes the code point at `at`, advancing `at`; returns 0xFFFD for broken sequences.
char32_t decodeAt(std::string_view text, std::size_t& at) {
    // Needs at < text.size(); the loop conditions of the callers ensure it.
    const auto lead = static_cast<unsigned char>(text[at]);
    std::size_t length = sequenceLength(lead);
    // A sequence cut off by the end of the text gives up one byte at a time: a final "\xE2\x82"
    // counts as two broken code points.
    if (length == 1 || at + length > text.size()) {
        ++at;
        return lead < 0x80 ? lead : 0xFFFD;
    }
    // Keeps the payload bits of the lead byte. For E2 82 AC the length is 3, the mask 0x0F and the
    // value 0x2, then 0x82, then 0x20AC.
    char32_t value = lead & (0xFF >> (length + 1));
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(text[at + i]);
        if (!isContinuationByte(byte)) {
            // Skips only the lead byte, so the byte that broke the sequence is decoded on its own
            // next: "\xC3A" gives 0xFFFD, then 'A'.
            ++at;
            return 0xFFFD;
        }
        value = (value << 6) | (byte & 0x3F);
    }
    at += length;
    return value;
}

bool isUnicodeSpace(char32_t c) {
    switch (c) {
    case 0x09: case 0x0A: case 0x0B: case 0x0C: case 0x0D: case 0x20: case 0x85: case 0xA0:
    case 0x1680: case 0x2028: case 0x2029: case 0x202F: case 0x205F: case 0x3000:
        return true;
    default:
        return c >= 0x2000 && c <= 0x200A;
    }
}

} // namespace

std::size_t codePointCount(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size(); ++count) decodeAt(text, at);
    return count;
}

std::string firstCodePoints(std::string_view text, std::size_t count) {
    std::size_t at = 0;
    // Cuts only where decodeAt stops, so a valid character is never split; a count beyond the text
    // returns all of it.
    for (std::size_t taken = 0; taken < count && at < text.size(); ++taken) decodeAt(text, at);
    return std::string(text.substr(0, at));
}

std::string trimSpace(std::string_view text) {
    std::size_t begin = 0;
    while (begin < text.size()) {
        std::size_t next = begin;
        if (!isUnicodeSpace(decodeAt(text, next))) break;
        begin = next;
    }
    // Scans forward, since decodeAt cannot walk backwards, and moves `end` only past non-space
    // characters. For " a b " begin is 1 and end finishes at 4, giving "a b"; text of spaces alone
    // gives an empty string.
    std::size_t end = begin;
    for (std::size_t at = begin; at < text.size();) {
        if (!isUnicodeSpace(decodeAt(text, at))) end = at;
    }
    return std::string(text.substr(begin, end - begin));
}

std::string asciiLower(std::string_view text) {
    std::string lower(text);
    // Bytes outside A-Z stay as they are, so multi-byte characters survive and the length never
    // changes.
    std::ranges::transform(lower, lower.begin(), [](char c) {
        return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    });
    return lower;
}

bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right) {
    return left.size() == right.size() && asciiLower(left) == asciiLower(right);
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.starts_with(prefix); }

std::string lowerHex(std::span<const std::uint8_t> bytes) {
    static constexpr char digits[] = "0123456789abcdef";
    std::string hex;
    hex.reserve(bytes.size() * 2);
    for (std::uint8_t byte : bytes) {
        hex.push_back(digits[byte >> 4]);
        hex.push_back(digits[byte & 0x0F]);
    }
    return hex;
}

bool constantTimeEquals(std::string_view left, std::string_view right) {
    if (left.size() != right.size()) return false;
    unsigned char difference = 0;
    for (std::size_t i = 0; i < left.size(); ++i) {
        difference |= static_cast<unsigned char>(left[i] ^ right[i]);
    }
    return difference == 0;
}

std::filesystem::path pathFromUtf8(std::string_view text) {
    // The char8_t string makes the path read the bytes as UTF-8; a plain char string would be read
    // in the platform's narrow encoding.
    return std::filesystem::path(std::u8string(text.begin(), text.end()));
}

std::string pathToUtf8(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

std::string percentEncode(std::string_view text, std::string_view alsoKeep) {
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Unsigned, so that the shift below gives an index from 0 to 15 for bytes above 0x7F too:
        // "é" becomes "%C3%A9".
        const auto byte = static_cast<unsigned char>(c);
        const bool unreserved = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') || (byte >= '0' && byte <= '9') ||
                                c == '-' || c == '.' || c == '_' || c == '~';
        if (unreserved || alsoKeep.find(c) != std::string_view::npos) {
            encoded.push_back(c);
        } else {
            encoded += {'%', digits[byte >> 4], digits[byte & 0x0F]};
        }
    }
    return encoded;
}

} // namespace quorvel
