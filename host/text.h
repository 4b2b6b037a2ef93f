// Text helpers for UTF-8 strings: code points, trimming, case, hex and constant-time comparison,
// and conversion between UTF-8 text and filesystem paths.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace quorvel {

// Number of Unicode code points in valid UTF-8 (invalid bytes count one each).
[[nodiscard]] std::size_t codePointCount(std::string_view text);
// The first `count` code points of the text.
[[nodiscard]] std::string firstCodePoints(std::string_view text, std::size_t count);
// Removes Unicode white space (ASCII space, tab, line breaks, NBSP and the other Zs/line separators).
[[nodiscard]] std::string trimSpace(std::string_view text);
[[nodiscard]] std::string asciiLower(std::string_view text);
[[nodiscard]] bool equalsIgnoringAsciiCase(std::string_view left, std::string_view right);
[[nodiscard]] bool startsWith(std::string_view text, std::string_view prefix);
[[nodiscard]] std::string lowerHex(std::span<const std::uint8_t> bytes);

// Equal length first; then every byte pair is compared and the differences are combined and tested
// once, so the time taken does not reveal where two secrets differ.
[[nodiscard]] bool constantTimeEquals(std::string_view left, std::string_view right);

// Percent-encodes every byte except the URL's unreserved characters (letters, digits, "-._~") and
// those listed in `alsoKeep` (for example "/" for a path), as upper-case "%XX".
[[nodiscard]] std::string percentEncode(std::string_view text, std::string_view alsoKeep = {});

[[nodiscard]] std::filesystem::path pathFromUtf8(std::string_view text);
[[nodiscard]] std::string pathToUtf8(const std::filesystem::path& path);

} // namespace quorvel
