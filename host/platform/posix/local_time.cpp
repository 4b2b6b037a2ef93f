/*
 * Formats a time as an RFC 3339 local timestamp with its zone offset.
 */
#include "../local_time.h"

#include <cstdio>
#include <cstdlib>

namespace quorvel::platform {

std::string localTimestampRFC3339(std::time_t when) {
    std::tm local{};
    ::localtime_r(&when, &local);
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    std::string stamp(text);
    const long offset = local.tm_gmtoff;
    if (offset == 0) return stamp + "Z";
    // The sign is written separately and the digits come from the absolute value: -12600 gives
    // 12600 / 3600 = 3 and 1800 / 60 = 30, so "-03:30".
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 3600,
                  (std::labs(offset) % 3600) / 60);
    return stamp + text;
}

} // namespace quorvel::platform
