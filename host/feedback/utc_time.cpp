/*
 * Converts instants to and from RFC 3339 text and makes the local time stamp used in file names.
 * Both formatters write UTC and share one routine for date and time. The parser reads from left to
 * right: its helpers share a position, move it past what they accept and report a mismatch, which
 * ends the parse. An instant written with nanoseconds reads back equal, for years of four digits,
 * while the form in whole seconds drops the fraction. Nothing here keeps state between calls.
 */
#include "utc_time.h"

#include <cstdio>

#include "../platform/local_time.h"

namespace quorvel {
namespace {

using namespace std::chrono;

std::string formatDateTime(sys_seconds when) {
    // floor rounds toward the past, so the time of day is not negative for instants before 1970
    // either.
    const auto day = floor<days>(when);
    const year_month_day date(day);
    const hh_mm_ss time(when - day);
    char text[32];
    // Zero padding gives the fixed widths that parseRFC3339 insists on.
    std::snprintf(text, sizeof text, "%04d-%02u-%02uT%02d:%02d:%02d", static_cast<int>(date.year()),
                  static_cast<unsigned>(date.month()), static_cast<unsigned>(date.day()),
                  static_cast<int>(time.hours().count()), static_cast<int>(time.minutes().count()),
                  static_cast<int>(time.seconds().count()));
    return text;
}

// Reads exactly `width` ASCII digits at `at`, advancing it.
std::optional<int> digits(std::string_view text, std::size_t& at, std::size_t width) {
    // Checked before any read; on failure the position stays where it was. Callers ask for at most
    // four digits, so the int cannot overflow.
    if (at + width > text.size()) return std::nullopt;
    int value = 0;
    for (std::size_t index = 0; index < width; ++index) {
        const char c = text[at + index];
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    at += width;
    return value;
}

bool expect(std::string_view text, std::size_t& at, char wanted) {
    if (at >= text.size() || text[at] != wanted) return false;
    ++at;
    return true;
}

// The fraction after the seconds, as nanoseconds; `at` stays put when there is none.
std::optional<nanoseconds> fraction(std::string_view text, std::size_t& at) {
    if (at >= text.size() || text[at] != '.') return nanoseconds(0);
    ++at;
    std::int64_t value = 0;
    std::size_t count = 0;
    while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
        // A tenth digit is refused, not rounded off, since an Instant holds nothing finer than
        // nanoseconds.
        if (count == 9) return std::nullopt;
        value = value * 10 + (text[at++] - '0');
        ++count;
    }
    // A point without digits, as in "09:15:23.Z", is an error.
    if (count == 0) return std::nullopt;
    // Scales a short fraction up to nanoseconds: ".5" gives value 5 and count 1, and eight more
    // multiplications make 500000000.
    for (; count < 9; ++count) value *= 10;
    return nanoseconds(value);
}

// "Z" or "+hh:mm"/"-hh:mm" as the offset to subtract from the local reading.
std::optional<minutes> offset(std::string_view text, std::size_t& at) {
    if (at < text.size() && (text[at] == 'Z' || text[at] == 'z')) {
        ++at;
        return minutes(0);
    }
    if (at >= text.size() || (text[at] != '+' && text[at] != '-')) return std::nullopt;
    // "+03:00" becomes 180 and "-03:30" becomes -210.
    const int sign = text[at++] == '-' ? -1 : 1;
    const auto hours = digits(text, at, 2);
    if (!hours || !expect(text, at, ':')) return std::nullopt;
    const auto mins = digits(text, at, 2);
    if (!mins || *hours > 23 || *mins > 59) return std::nullopt;
    return minutes(sign * (*hours * 60 + *mins));
}

} // namespace

Instant currentInstant() { return time_point_cast<nanoseconds>(system_clock::now()); }

std::string formatRFC3339Nano(Instant when) {
    // floor keeps the remainder between 0 and 999999999 even before 1970; truncation would make it
    // negative there.
    const auto whole = floor<seconds>(when);
    std::string text = formatDateTime(whole);
    if (const auto nanos = (when - whole).count(); nanos != 0) {
        char fractionText[16];
        // The padding to nine digits keeps the place value: 50000000 ns gives ".050000000", cut to
        // ".05". The cutting loop stops in time because a nonzero remainder has a nonzero digit.
        std::snprintf(fractionText, sizeof fractionText, ".%09lld", static_cast<long long>(nanos));
        std::string part(fractionText);
        while (part.back() == '0') part.pop_back();
        text += part;
    }
    return text + "Z";
}

std::string formatRFC3339Seconds(Instant when) { return formatDateTime(floor<seconds>(when)) + "Z"; }

// Accepts "T" and "Z" in either case and requires a zone. Syntax is read first and ranges are
// checked after, so "2026-13-01T00:00:00Z" gets through the reading and fails at the date check.
std::optional<Instant> parseRFC3339(std::string_view text) {
    std::size_t at = 0;
    const auto yearValue = digits(text, at, 4);
    if (!yearValue || !expect(text, at, '-')) return std::nullopt;
    const auto monthValue = digits(text, at, 2);
    if (!monthValue || !expect(text, at, '-')) return std::nullopt;
    const auto dayValue = digits(text, at, 2);
    if (!dayValue || at >= text.size() || (text[at] != 'T' && text[at] != 't')) return std::nullopt;
    ++at;
    const auto hourValue = digits(text, at, 2);
    if (!hourValue || !expect(text, at, ':')) return std::nullopt;
    const auto minuteValue = digits(text, at, 2);
    if (!minuteValue || !expect(text, at, ':')) return std::nullopt;
    const auto secondValue = digits(text, at, 2);
    if (!secondValue) return std::nullopt;
    const auto nanos = fraction(text, at);
    if (!nanos) return std::nullopt;
    const auto zone = offset(text, at);
    // Text left over after the zone makes the whole input invalid.
    if (!zone || at != text.size()) return std::nullopt;

    const year_month_day date{year(*yearValue), month(static_cast<unsigned>(*monthValue)),
                              day(static_cast<unsigned>(*dayValue))};
    // ok() knows the month lengths and leap years, so 2026-02-29 is refused. A leap second,
    // written as 60, is refused too.
    if (!date.ok() || *hourValue > 23 || *minuteValue > 59 || *secondValue > 59) return std::nullopt;
    // The offset is subtracted to reach UTC: 09:15:23+03:00 is 06:15:23Z.
    return Instant(sys_days(date)) + hours(*hourValue) + minutes(*minuteValue) + seconds(*secondValue) + *nanos - *zone;
}

std::string localFileStamp(Instant when) {
    // "2026-12-14T09:15:23+03:00": the local reading is the first 19 characters.
    const std::string local = platform::localTimestampRFC3339(system_clock::to_time_t(floor<seconds>(when)));
    // Drops the separators by position, giving "20261214-091523". The colons have to go because
    // Windows does not allow them in file names.
    return local.substr(0, 4) + local.substr(5, 2) + local.substr(8, 2) + "-" + local.substr(11, 2) +
           local.substr(14, 2) + local.substr(17, 2);
}

} // namespace quorvel
