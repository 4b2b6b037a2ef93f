#include "json_document.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstring>
#include <limits>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

// Deeper documents are refused (RFC 8259 lets a parser limit nesting): nothing the client writes
// comes near, and a parser elsewhere that recurses (a browser's script parser) is never handed a
// document that exhausts its stack.
constexpr std::size_t kMaximumDepth = 1000;

// What a byte means inside a string.
enum : unsigned char { kPlain, kQuote, kBackslash, kControl, kNonASCII };

constexpr std::array<unsigned char, 256> kStringByte = [] {
    std::array<unsigned char, 256> table{};
    for (int c = 0; c < 0x20; ++c) table[c] = kControl;
    table['"'] = kQuote;
    table['\\'] = kBackslash;
    for (int c = 0x80; c < 0x100; ++c) table[c] = kNonASCII;
    return table;
}();

constexpr bool isDigit(unsigned char c) { return c >= '0' && c <= '9'; }
constexpr bool isSpace(unsigned char c) { return c == ' ' || c == '\n' || c == '\r' || c == '\t'; }

int hexValue(unsigned char c) {
    if (isDigit(c)) return c - '0';
    c |= 0x20;
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Marks (in the top bit of each byte) the bytes of an eight-byte word that end a run of plain ASCII
// string content: a quote, a backslash, a control character or a byte of a multi-byte sequence.
// Borrows only run toward higher bytes, so the lowest mark is always exact.
std::uint64_t specialBytes(std::uint64_t word) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const auto zeroByte = [](std::uint64_t value) { return (value - kOnes) & ~value; };
    const std::uint64_t quote = zeroByte(word ^ (kOnes * '"'));
    const std::uint64_t backslash = zeroByte(word ^ (kOnes * '\\'));
    const std::uint64_t control = (word - kOnes * 0x20) & ~word;
    return (quote | backslash | control | word) & kHigh;
}

// Whether an eight-byte word (first byte lowest) is four well-formed two-byte UTF-8 sequences:
// each lead byte 0xC2..0xDF, each second byte 0x80..0xBF.
constexpr bool fourTwoByteCharacters(std::uint64_t word) {
    constexpr std::uint64_t kShape = 0xC0E0C0E0C0E0C0E0ull;  // 110xxxxx then 10xxxxxx
    constexpr std::uint64_t kPairs = 0x80C080C080C080C0ull;
    // 0xC0 and 0xC1 (overlong forms) are the leads whose bits 1..4 are all zero.
    constexpr std::uint64_t kLeadBits = 0x001E001E001E001Eull;
    constexpr std::uint64_t kLaneTop = 0x8000800080008000ull;
    return (word & kShape) == kPairs && (((word & kLeadBits) + 0x7FFF7FFF7FFF7FFFull) & kLaneTop) == kLaneTop;
}

#if defined(__SSE2__)
// Sixteen bytes at a time where the processor has SSE2 (every x86-64 one): the offset of the first
// byte at `at` that ends plain ASCII string content, as specialBytes marks them, or 16 for none.
int firstSpecialOf16(const unsigned char* at) {
    const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
    // Compared as signed bytes, the control characters and every byte from 0x80 are below 0x20.
    const __m128i special = _mm_or_si128(
        _mm_or_si128(_mm_cmpeq_epi8(bytes, _mm_set1_epi8('"')), _mm_cmpeq_epi8(bytes, _mm_set1_epi8('\\'))),
        _mm_cmplt_epi8(bytes, _mm_set1_epi8(0x20)));
    const auto mask = static_cast<unsigned>(_mm_movemask_epi8(special));
    return mask == 0 ? 16 : std::countr_zero(mask);
}
#endif

void appendUtf8(std::string& out, std::uint32_t code) {
    if (code < 0x80) {
        out += static_cast<char>(code);
    } else if (code < 0x800) {
        out += static_cast<char>(0xC0 | (code >> 6));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        out += static_cast<char>(0xE0 | (code >> 12));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (code >> 18));
        out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (code & 0x3F));
    }
}

std::uint32_t hexQuad(const char* digits) {
    std::uint32_t value = 0;
    for (int index = 0; index < 4; ++index) value = value * 16 + static_cast<std::uint32_t>(hexValue(digits[index]));
    return value;
}

// The text of a string's content whose escapes were already checked. A surrogate escape without
// its partner (valid JSON) becomes U+FFFD, as no UTF-8 text can hold it.
std::string decodeEscapes(std::string_view raw) {
    std::string text;
    text.reserve(raw.size());
    for (std::size_t at = 0; at < raw.size();) {
        if (raw[at] != '\\') {
            text += raw[at++];
            continue;
        }
        const char kind = raw[at + 1];
        at += 2;
        switch (kind) {
        case 'b': text += '\b'; continue;
        case 'f': text += '\f'; continue;
        case 'n': text += '\n'; continue;
        case 'r': text += '\r'; continue;
        case 't': text += '\t'; continue;
        case 'u': break;
        default: text += kind; continue;
        }
        std::uint32_t code = hexQuad(raw.data() + at);
        at += 4;
        if (code >= 0xD800 && code <= 0xDBFF && at + 6 <= raw.size() && raw[at] == '\\' && raw[at + 1] == 'u') {
            const std::uint32_t low = hexQuad(raw.data() + at + 2);
            if (low >= 0xDC00 && low <= 0xDFFF) {
                code = 0x10000 + ((code - 0xD800) << 10) + (low - 0xDC00);
                at += 6;
            }
        }
        if (code >= 0xD800 && code <= 0xDFFF) code = 0xFFFD;
        appendUtf8(text, code);
    }
    return text;
}

// A JSON number's exact value truncated toward zero, saturating at the 64-bit limits. Read from
// the digits, never through a double, so no exponent is out of range (1e400 saturates).
std::int64_t int64FromNumberText(std::string_view number) {
    std::size_t at = 0;
    const bool negative = number[at] == '-';
    if (negative) ++at;
    const std::size_t wholeBegin = at;
    while (at < number.size() && isDigit(number[at])) ++at;
    const std::string_view whole = number.substr(wholeBegin, at - wholeBegin);
    std::string_view fraction;
    if (at < number.size() && number[at] == '.') {
        const std::size_t fractionBegin = ++at;
        while (at < number.size() && isDigit(number[at])) ++at;
        fraction = number.substr(fractionBegin, at - fractionBegin);
    }
    std::int64_t exponent = 0;
    if (at < number.size()) {
        const bool negativeExponent = number[++at] == '-';
        if (number[at] == '+' || number[at] == '-') ++at;
        constexpr std::int64_t kExponentCap = 1'000'000'000;  // beyond any document's digit count
        for (; at < number.size(); ++at) exponent = std::min(kExponentCap, exponent * 10 + (number[at] - '0'));
        if (negativeExponent) exponent = -exponent;
    }
    // The value is 0.d1d2d3… × 10^point over the digits of `whole` then `fraction`.
    const auto digitAt = [&](std::size_t index) -> char {
        if (index < whole.size()) return whole[index];
        index -= whole.size();
        return index < fraction.size() ? fraction[index] : '0';
    };
    const std::size_t digitCount = whole.size() + fraction.size();
    std::size_t first = 0;
    while (first < digitCount && digitAt(first) == '0') ++first;
    if (first == digitCount) return 0;
    const std::int64_t point = static_cast<std::int64_t>(whole.size()) + exponent - static_cast<std::int64_t>(first);
    if (point <= 0) return 0;
    if (point > 19) return negative ? kInt64Min : kInt64Max;  // at least 10^19
    const std::uint64_t limit = static_cast<std::uint64_t>(kInt64Max) + (negative ? 1 : 0);
    std::uint64_t magnitude = 0;
    for (std::int64_t index = 0; index < point; ++index) {
        const unsigned digit = static_cast<unsigned>(digitAt(first + static_cast<std::size_t>(index)) - '0');
        if (magnitude > (limit - digit) / 10) return negative ? kInt64Min : kInt64Max;
        magnitude = magnitude * 10 + digit;
    }
    if (!negative) return static_cast<std::int64_t>(magnitude);
    return magnitude == limit ? kInt64Min : -static_cast<std::int64_t>(magnitude);
}

// One pass over the bytes that checks the JSON grammar of RFC 8259 (UTF-8 text, nothing after the
// value but white space) and notes the top-level members the host reads. No recursion: open
// containers are kept in a bounded array.
class DocumentScanner {
public:
    explicit DocumentScanner(std::string_view text)
        : at_(reinterpret_cast<const unsigned char*>(text.data())), end_(at_ + text.size()) {}

    [[nodiscard]] bool scan() {
        skipSpace();
        for (;;) {
            if (at_ == end_) return false;
            countElement();
            const unsigned char first = *at_;
            if (first == '{' || first == '[') {
                const bool isArray = first == '[';
                if (!enter(isArray)) return false;
                skipSpace();
                if (at_ != end_ && *at_ == (isArray ? ']' : '}')) {
                    ++at_;
                    leave();
                } else {
                    if (!isArray && !member()) return false;
                    continue;
                }
            } else if (!scalar()) {
                return false;
            }
            switch (afterValue()) {
            case Next::Value: continue;
            case Next::End: return true;
            case Next::Fail: return false;
            }
        }
    }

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
    enum class Next { Value, End, Fail };

    void skipSpace() {
        // Compact documents (what the client writes) have no white space between tokens.
        if (at_ != end_ && *at_ > ' ') return;
        while (at_ != end_ && isSpace(*at_)) ++at_;
    }

    // After a complete value: the separator or the ends of containers that follow it.
    Next afterValue() {
        for (;;) {
            skipSpace();
            if (depth_ == 0) return at_ == end_ ? Next::End : Next::Fail;
            if (at_ == end_) return Next::Fail;
            const bool inArray = isArray_[depth_ - 1];
            if (*at_ == ',') {
                ++at_;
                skipSpace();
                if (!inArray && !member()) return Next::Fail;
                return Next::Value;
            }
            if (*at_ != (inArray ? ']' : '}')) return Next::Fail;
            ++at_;
            leave();
        }
    }

    // A member's name and colon; white space after them is skipped too.
    bool member() {
        std::string_view raw;
        bool escaped = false;
        if (at_ == end_ || *at_ != '"' || !string(raw, escaped)) return false;
        if (depth_ == 1) current_ = slotOf(escaped ? std::string_view(decodeEscapes(raw)) : raw);
        skipSpace();
        if (at_ == end_ || *at_ != ':') return false;
        ++at_;
        skipSpace();
        return true;
    }

    bool enter(bool isArray) {
        if (depth_ == kMaximumDepth) return false;
        if (depth_ == 0) topIsObject_ = !isArray;
        if (depth_ == 1) {
            noteMember(isArray ? Scalar::Array : Scalar::Object);
            if (isArray && current_.kind == SlotKind::Counted) counting_ = static_cast<int>(current_.index);
        }
        isArray_[depth_++] = isArray;
        ++at_;
        return true;
    }

    void leave() {
        if (--depth_ == 1) counting_ = -1;
    }

    void countElement() {
        if (depth_ == 2 && counting_ >= 0) ++counts_[static_cast<std::size_t>(counting_)];
    }

    bool scalar() {
        const unsigned char first = *at_;
        if (first == '"') {
            std::string_view raw;
            bool escaped = false;
            if (!string(raw, escaped)) return false;
            if (depth_ == 1 && current_.kind != SlotKind::None) {
                noteMember(Scalar::Text, escaped ? decodeEscapes(raw) : std::string(raw));
            }
            return true;
        }
        if (first == '-' || isDigit(first)) {
            const auto* start = at_;
            if (!number()) return false;
            if (depth_ == 1) {
                noteMember(Scalar::Number, {}, std::string_view(reinterpret_cast<const char*>(start), at_ - start));
            }
            return true;
        }
        const auto literal = [&](std::string_view word) {
            if (static_cast<std::size_t>(end_ - at_) < word.size() || std::memcmp(at_, word.data(), word.size()) != 0) {
                return false;
            }
            at_ += word.size();
            return true;
        };
        if (first == 'n') {
            if (!literal("null")) return false;
            if (depth_ == 1) noteMember(Scalar::Null);
            return true;
        }
        if (!literal(first == 't' ? "true" : "false")) return false;
        if (depth_ == 1) noteMember(Scalar::Other);
        return true;
    }

    // A string from its opening quote; `raw` is its content between the quotes, escapes undecoded.
    bool string(std::string_view& raw, bool& escaped) {
        const auto* content = ++at_;
        for (;;) {
#if defined(__SSE2__)
            while (end_ - at_ >= 16) {
                const int offset = firstSpecialOf16(at_);
                at_ += offset;
                if (offset != 16) goto classify;
            }
#endif
            if constexpr (std::endian::native == std::endian::little) {
                while (end_ - at_ >= 8) {
                    std::uint64_t word;
                    std::memcpy(&word, at_, sizeof word);
                    if (const std::uint64_t special = specialBytes(word); special != 0) {
                        at_ += std::countr_zero(special) / 8;
                        goto classify;
                    }
                    at_ += 8;
                }
            }
            while (at_ != end_ && kStringByte[*at_] == kPlain) ++at_;
            if (at_ == end_) return false;
        classify:
            switch (kStringByte[*at_]) {
            case kPlain:
                break;
            case kQuote:
                raw = std::string_view(reinterpret_cast<const char*>(content), at_ - content);
                ++at_;
                return true;
            case kBackslash:
                if (!escape()) return false;
                escaped = true;
                break;
            case kControl:
                return false;
            default:
                // Runs of two-byte characters (Cyrillic text) take the short way, four at a time
                // (sixteen bytes at a time cost more than they saved: the words are short).
                if constexpr (std::endian::native == std::endian::little) {
                    while (end_ - at_ >= 8) {
                        std::uint64_t word;
                        std::memcpy(&word, at_, sizeof word);
                        if (!fourTwoByteCharacters(word)) break;
                        at_ += 8;
                    }
                }
                while (end_ - at_ >= 2 && at_[0] >= 0xC2 && at_[0] <= 0xDF && (at_[1] & 0xC0) == 0x80) at_ += 2;
                if (at_ != end_ && *at_ >= 0x80 && !multiByteCharacter()) return false;
                break;
            }
        }
    }

    bool escape() {
        if (end_ - at_ < 2) return false;
        switch (at_[1]) {
        case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't':
            at_ += 2;
            return true;
        case 'u':
            // Any four hex digits: a lone surrogate is valid JSON (a string cut inside an emoji).
            if (end_ - at_ < 6) return false;
            for (int index = 2; index < 6; ++index) {
                if (hexValue(at_[index]) < 0) return false;
            }
            at_ += 6;
            return true;
        default:
            return false;
        }
    }

    // One well-formed UTF-8 sequence (no overlong forms, no encoded surrogates, at most U+10FFFF).
    bool multiByteCharacter() {
        const unsigned char lead = *at_;
        std::ptrdiff_t length = 0;
        unsigned char low = 0x80, high = 0xBF;
        if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0) low = 0xA0;
            if (lead == 0xED) high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0) low = 0x90;
            if (lead == 0xF4) high = 0x8F;
        } else {
            return false;
        }
        if (end_ - at_ < length || at_[1] < low || at_[1] > high) return false;
        for (std::ptrdiff_t index = 2; index < length; ++index) {
            if ((at_[index] & 0xC0) != 0x80) return false;
        }
        at_ += length;
        return true;
    }

    bool number() {
        const auto digits = [&] {
            if (at_ == end_ || !isDigit(*at_)) return false;
            do ++at_;
            while (at_ != end_ && isDigit(*at_));
            return true;
        };
        if (*at_ == '-') ++at_;
        if (at_ != end_ && *at_ == '0') {
            ++at_;
        } else if (!digits()) {
            return false;
        }
        if (at_ != end_ && *at_ == '.') {
            ++at_;
            if (!digits()) return false;
        }
        if (at_ != end_ && (*at_ == 'e' || *at_ == 'E')) {
            ++at_;
            if (at_ != end_ && (*at_ == '+' || *at_ == '-')) ++at_;
            if (!digits()) return false;
        }
        return true;
    }

    enum class Scalar { Null, Number, Text, Array, Object, Other };

    // A value of the top-level object, under the member name just read.
    void noteMember(Scalar kind, std::string_view text = {}, std::string_view number = {}) {
        const auto integer = [&] {
            if (kind == Scalar::Number) return int64FromNumberText(number);
            return kind == Scalar::Text ? int64FromText(text) : 0;
        };
        switch (current_.kind) {
        case SlotKind::Revision:
            revisions_[current_.index] = integer();
            break;
        case SlotKind::Version:
            version_ = integer();
            break;
        case SlotKind::Time:
            times_[current_.index] = kind == Scalar::Text ? timeMillisFromText(text) : 0;
            break;
        case SlotKind::Counted:
            shapes_[current_.index] = kind == Scalar::Null    ? Shape::Null
                                      : kind == Scalar::Array ? Shape::Array
                                                              : Shape::Other;
            counts_[current_.index] = 0;
            break;
        case SlotKind::None:
            break;
        }
    }

    const unsigned char* at_;
    const unsigned char* end_;
    std::size_t depth_ = 0;
    std::array<bool, kMaximumDepth> isArray_{};
    bool topIsObject_ = false;
    Slot current_;
    int counting_ = -1;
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
    if (std::string_view(bytes).starts_with(kByteOrderMark)) bytes.erase(0, kByteOrderMark.size());
    DocumentScanner scanner(bytes);
    if (!scanner.scan()) return std::nullopt;
    return ValidJSON(std::make_shared<const Payload>(Payload{std::move(bytes), scanner.summary()}));
}

bool isValidJSON(std::string_view bytes) { return DocumentScanner(bytes).scan(); }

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
