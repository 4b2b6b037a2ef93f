// JSON bytes that are known to be valid, together with the few members of a state document the
// host reads. Both come from one pass over the bytes that accepts exactly the JSON grammar of
// RFC 8259 (lone surrogate escapes and numbers beyond double range included), so a document is
// checked and measured without building it in memory.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

struct StateSaveMeta {
    std::int64_t revision = 0;  // largest of 0 and the six revision members
    std::int64_t savedAt = 0;   // largest of 0 and the five time members, in ms since the epoch
};

struct StateContentCounts {
    std::int64_t habits = 0;
    std::int64_t goals = 0;
    std::int64_t money = 0;
    std::int64_t notes = 0;
    std::int64_t actionHistory = 0;
};

struct StateSummary {
    StateSaveMeta meta;
    StateContentCounts counts;
    std::int64_t version = 0;
};

// Immutable and cheap to copy (the bytes are shared).
class ValidJSON {
public:
    // nullopt unless `bytes` hold exactly one complete JSON value followed only by white space.
    // A leading UTF-8 byte-order mark is dropped first: it is never part of a kept document.
    [[nodiscard]] static std::optional<ValidJSON> parse(std::string bytes);

    [[nodiscard]] const std::string& bytes() const { return payload_->bytes; }
    // What the host reads of a state document; all zero for any value that is not an object.
    [[nodiscard]] const StateSummary& summary() const { return payload_->summary; }

private:
    struct Payload {
        std::string bytes;
        StateSummary summary;
    };
    explicit ValidJSON(std::shared_ptr<const Payload> payload) : payload_(std::move(payload)) {}
    std::shared_ptr<const Payload> payload_;
};

inline constexpr std::string_view kByteOrderMark{"\xEF\xBB\xBF"};

// One complete JSON value (RFC 8259, UTF-8) and nothing after it but white space. Nesting deeper
// than 1000 containers is refused.
[[nodiscard]] bool isValidJSON(std::string_view bytes);

// The member readers of the state document, on already-decoded JSON scalars.
// A number truncated toward zero (saturating at the 64-bit limits).
[[nodiscard]] std::int64_t int64FromNumber(double value);
// Surrounding white space removed, then a leading optional sign and decimal digits; 0 without any.
[[nodiscard]] std::int64_t int64FromText(std::string_view text);
// Strict RFC 3339 date-time with optional fraction and "Z" or an offset, read exactly as written:
// milliseconds since the epoch (finer fractions dropped); 0 when blank or not of that form.
[[nodiscard]] std::int64_t timeMillisFromText(std::string_view text);

} // namespace quorvel
