// Instants and their RFC 3339 texts as the feedback files and the event log store them.
#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

using Instant = std::chrono::sys_time<std::chrono::nanoseconds>;

[[nodiscard]] Instant currentInstant();

// UTC with nanoseconds, trailing zero digits of the fraction dropped (and the dot with them):
// "2026-12-14T09:15:23.1234Z", "2026-12-14T09:15:23Z".
[[nodiscard]] std::string formatRFC3339Nano(Instant when);
// UTC, whole seconds: "2026-12-14T09:15:23Z".
[[nodiscard]] std::string formatRFC3339Seconds(Instant when);
// Any RFC 3339 date-time: "Z" or a numeric offset, an optional fraction of up to nine digits.
[[nodiscard]] std::optional<Instant> parseRFC3339(std::string_view text);
// Local date and time as "20261214-091523" (the stamp at the front of a feedback copy's name).
[[nodiscard]] std::string localFileStamp(Instant when);

} // namespace quorvel
