// The local wall-clock time with its offset from UTC, for log lines.
#pragma once

#include <ctime>
#include <string>

namespace quorvel::platform {

// RFC 3339 with whole seconds: "2026-12-15T09:30:00+03:00", or "...Z" when the offset is zero.
[[nodiscard]] std::string localTimestampRFC3339(std::time_t when);

} // namespace quorvel::platform
