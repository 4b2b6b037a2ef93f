#include "../local_time.h"

#include <cstdio>
#include <cstdlib>

namespace quorvel::platform {

std::string localTimestampRFC3339(std::time_t when) {
    std::tm local{};
    std::tm universal{};
    ::localtime_s(&local, &when);
    ::gmtime_s(&universal, &when);
    // _mkgmtime reads a broken-down time as UTC, so the difference is the zone offset.
    const long offset = static_cast<long>(::_mkgmtime(&local) - ::_mkgmtime(&universal));
    char text[40];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
    std::string stamp(text);
    if (offset == 0) return stamp + "Z";
    std::snprintf(text, sizeof text, "%c%02ld:%02ld", offset < 0 ? '-' : '+', std::labs(offset) / 3600,
                  (std::labs(offset) % 3600) / 60);
    return stamp + text;
}

} // namespace quorvel::platform
