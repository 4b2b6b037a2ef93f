#include "json_document.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <limits>

#include "../text.h"

namespace quorvel {
namespace {

constexpr std::array<std::string_view, 6> kRevisionMembers{
    "__qvActionRevision", "__qvUserRevision", "saveRevision", "revision", "__saveRev", "__qvRevision"};
constexpr std::array<std::string_view, 5> kTimeMembers{"__qvActionSavedAt", "__qvSavedAt", "savedAt", "updatedAt",
                                                       "modifiedAt"};
constexpr std::array<std::string_view, 5> kCountedMembers{"habits", "goals", "money", "notes", "actionHistory"};
constexpr std::int64_t kInt64Max = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kInt64Min = std::numeric_limits<std::int64_t>::min();

enum class SlotKind { None, Revision, Time, Version, Counted };
struct Slot {
    SlotKind kind = SlotKind::None;
    std::size_t index = 0;
};

Slot slotOf(std::string_view key) {
    for (std::size_t index = 0; index < kRevisionMembers.size(); ++index) {
        if (key == kRevisionMembers[index]) return {SlotKind::Revision, index};
    }
    for (std::size_t index = 0; index < kTimeMembers.size(); ++index) {
        if (key == kTimeMembers[index]) return {SlotKind::Time, index};
    }
    for (std::size_t index = 0; index < kCountedMembers.size(); ++index) {
        if (key == kCountedMembers[index]) return {SlotKind::Counted, index};
    }
    if (key == "version") return {SlotKind::Version, 0};
    return {};
}

// What one top-level member was last seen as (a later duplicate replaces an earlier one, as when
// the document is decoded into a map).
enum class Shape { Missing, Null, Array, Other };

// A SAX consumer that accepts exactly what json::accept accepts and notes the top-level members
// the host reads; every callback returns true except parse_error, so acceptance is unchanged.
class SummaryReader final : public nlohmann::json_sax<nlohmann::json> {
public:
    bool null() override { return scalar(Scalar::Null); }
    bool boolean(bool) override { return scalar(Scalar::Other); }
    bool number_integer(number_integer_t value) override { return scalar(Scalar::Number, value); }
    bool number_unsigned(number_unsigned_t value) override {
        return scalar(Scalar::Number, value > static_cast<number_unsigned_t>(kInt64Max) ? kInt64Max
                                                                                         : static_cast<std::int64_t>(value));
    }
    bool number_float(number_float_t value, const string_t&) override {
        return scalar(Scalar::Number, int64FromNumber(value));
    }
    bool string(string_t& value) override { return scalar(Scalar::Text, 0, value); }
    bool binary(binary_t&) override { return scalar(Scalar::Other); }
    bool start_object(std::size_t) override { return container(false); }
    bool start_array(std::size_t) override { return container(true); }
    bool end_object() override { return leave(); }
    bool end_array() override { return leave(); }
    bool key(string_t& name) override {
        if (depth_ == 1) current_ = slotOf(name);
        return true;
    }
    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

    [[nodiscard]] StateSummary summary() const {
        StateSummary summary;
        if (!topIsObject_) return summary;
        summary.meta.revision = std::max<std::int64_t>(0, *std::ranges::max_element(revisions_));
        summary.meta.savedAt = std::max<std::int64_t>(0, *std::ranges::max_element(times_));
        summary.version = version_;
        if (std::ranges::find(shapes_, Shape::Other) == shapes_.end()) {
            std::array<std::int64_t, 5> counts{};
            for (std::size_t index = 0; index < counts.size(); ++index) {
                counts[index] = shapes_[index] == Shape::Array ? counts_[index] : 0;
            }
            summary.counts = {counts[0], counts[1], counts[2], counts[3], counts[4]};
        }
        return summary;
    }

private:
    enum class Scalar { Null, Number, Text, Other };

    bool scalar(Scalar kind, std::int64_t number = 0, std::string_view text = {}) {
        if (depth_ == 2) countElement();
        if (depth_ != 1 || !topIsObject_) return true;
        switch (current_.kind) {
        case SlotKind::Revision:
            revisions_[current_.index] = integerOf(kind, number, text);
            break;
        case SlotKind::Version:
            version_ = integerOf(kind, number, text);
            break;
        case SlotKind::Time:
            times_[current_.index] = kind == Scalar::Text ? timeMillisFromText(text) : 0;
            break;
        case SlotKind::Counted:
            shapes_[current_.index] = kind == Scalar::Null ? Shape::Null : Shape::Other;
            break;
        case SlotKind::None:
            break;
        }
        return true;
    }

    static std::int64_t integerOf(Scalar kind, std::int64_t number, std::string_view text) {
        if (kind == Scalar::Number) return number;
        if (kind == Scalar::Text) return int64FromText(text);
        return 0;
    }

    bool container(bool isArray) {
        if (depth_ == 0) topIsObject_ = !isArray;
        if (depth_ == 2) countElement();
        if (depth_ == 1 && topIsObject_) {
            switch (current_.kind) {
            case SlotKind::Revision:
                revisions_[current_.index] = 0;
                break;
            case SlotKind::Version:
                version_ = 0;
                break;
            case SlotKind::Time:
                times_[current_.index] = 0;
                break;
            case SlotKind::Counted:
                shapes_[current_.index] = isArray ? Shape::Array : Shape::Other;
                counts_[current_.index] = 0;
                if (isArray) counting_ = current_.index;
                break;
            case SlotKind::None:
                break;
            }
        }
        ++depth_;
        return true;
    }

    bool leave() {
        --depth_;
        if (depth_ == 1) counting_.reset();
        return true;
    }

    void countElement() {
        if (counting_) ++counts_[*counting_];
    }

    int depth_ = 0;
    bool topIsObject_ = false;
    Slot current_;
    std::optional<std::size_t> counting_;
    std::array<std::int64_t, 6> revisions_{};
    std::array<std::int64_t, 5> times_{};
    std::int64_t version_ = 0;
    std::array<Shape, 5> shapes_{};
    std::array<std::int64_t, 5> counts_{};
};

bool readDigits(std::string_view text, std::size_t& at, std::size_t count, int& value) {
    if (at + count > text.size()) return false;
    value = 0;
    for (std::size_t index = 0; index < count; ++index) {
        const char c = text[at + index];
        if (c < '0' || c > '9') return false;
        value = value * 10 + (c - '0');
    }
    at += count;
    return true;
}

bool expect(std::string_view text, std::size_t& at, char wanted) {
    if (at >= text.size() || text[at] != wanted) return false;
    ++at;
    return true;
}

// Days from 1970-01-01 to a proleptic Gregorian date.
std::int64_t daysFromCivil(int year, int month, int day) {
    year -= month <= 2 ? 1 : 0;
    const int era = (year >= 0 ? year : year - 399) / 400;
    const int yearOfEra = year - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<std::int64_t>(era) * 146097 + dayOfEra - 719468;
}

int daysInMonth(int year, int month) {
    static constexpr int kDays[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
    return month == 2 && leap ? 29 : kDays[month - 1];
}

} // namespace

std::optional<ValidJSON> ValidJSON::parse(std::string bytes) {
    SummaryReader reader;
    const char* begin = bytes.data();
    if (!nlohmann::json::sax_parse(begin, begin + bytes.size(), &reader)) return std::nullopt;
    return ValidJSON(std::make_shared<const Payload>(Payload{std::move(bytes), reader.summary()}));
}

bool isValidJSON(std::string_view bytes) { return nlohmann::json::accept(bytes); }

std::int64_t int64FromNumber(double value) {
    if (value >= 9223372036854775807.0) return kInt64Max;
    if (value <= -9223372036854775808.0) return kInt64Min;
    return static_cast<std::int64_t>(value);
}

std::int64_t int64FromText(std::string_view text) {
    const std::string trimmed = trimSpace(text);
    std::size_t at = 0;
    bool negative = false;
    if (at < trimmed.size() && (trimmed[at] == '+' || trimmed[at] == '-')) negative = trimmed[at++] == '-';
    std::int64_t value = 0;
    for (; at < trimmed.size() && trimmed[at] >= '0' && trimmed[at] <= '9'; ++at) {
        const int digit = trimmed[at] - '0';
        // Accumulate toward the sign so the most negative value fits; saturate beyond the range.
        if (negative) {
            value = value < (kInt64Min + digit) / 10 ? kInt64Min : value * 10 - digit;
        } else {
            value = value > (kInt64Max - digit) / 10 ? kInt64Max : value * 10 + digit;
        }
    }
    return value;
}

std::int64_t timeMillisFromText(std::string_view text) {
    if (trimSpace(text).empty()) return 0;
    std::size_t at = 0;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    if (!readDigits(text, at, 4, year) || !expect(text, at, '-') || !readDigits(text, at, 2, month) ||
        !expect(text, at, '-') || !readDigits(text, at, 2, day) || !expect(text, at, 'T') ||
        !readDigits(text, at, 2, hour) || !expect(text, at, ':') || !readDigits(text, at, 2, minute) ||
        !expect(text, at, ':') || !readDigits(text, at, 2, second)) {
        return 0;
    }
    if (month < 1 || month > 12 || day < 1 || day > daysInMonth(year, month) || hour > 23 || minute > 59 ||
        second > 59) {
        return 0;
    }
    int millis = 0;
    if (at < text.size() && text[at] == '.') {
        ++at;
        std::size_t digits = 0;
        for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at, ++digits) {
            if (digits < 3) millis = millis * 10 + (text[at] - '0');
        }
        if (digits == 0) return 0;
        for (; digits < 3; ++digits) millis *= 10;
    }
    std::int64_t offsetSeconds = 0;
    if (at < text.size() && text[at] == 'Z') {
        ++at;
    } else if (at < text.size() && (text[at] == '+' || text[at] == '-')) {
        const bool negative = text[at++] == '-';
        int offsetHours = 0, offsetMinutes = 0;
        if (!readDigits(text, at, 2, offsetHours) || !expect(text, at, ':') || !readDigits(text, at, 2, offsetMinutes) ||
            offsetHours > 23 || offsetMinutes > 59) {
            return 0;
        }
        offsetSeconds = (offsetHours * 3600 + offsetMinutes * 60) * (negative ? -1 : 1);
    } else {
        return 0;
    }
    if (at != text.size()) return 0;
    const std::int64_t seconds = daysFromCivil(year, month, day) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return seconds * 1000 + millis;
}

} // namespace quorvel
