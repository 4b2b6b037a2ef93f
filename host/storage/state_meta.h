// What the host reads of the state document, and the two decisions built on it: whether a save is
// at least as new as the stored copy, and whether it would wipe out most of the user's content.
// Everything else in the document passes through untouched.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "json_document.h"

namespace quorvel {

// A member read as an integer: numbers truncated toward zero; strings trimmed, then a leading
// optional sign and digits ("12.9" gives 12); anything else 0.
[[nodiscard]] std::int64_t jsonInt64(const nlohmann::json& value);
// A member read as a time: a string in strict RFC 3339 form, as written (no trimming), in whole
// milliseconds since the epoch; anything else (numbers included) 0.
[[nodiscard]] std::int64_t jsonTimeMillis(const nlohmann::json& value);

// Each of these reads raw JSON bytes; a value that is not a JSON object gives zeros.
[[nodiscard]] StateSaveMeta stateSaveMeta(std::string_view document);
[[nodiscard]] StateContentCounts stateContentCounts(std::string_view document);
[[nodiscard]] std::int64_t stateVersion(std::string_view document);

// A higher revision wins whatever the times; equal revisions compare the saved-at times (an exact
// tie, or no times on either side, is accepted).
[[nodiscard]] bool incomingStateIsNewerOrEqual(const StateSummary& stored, const StateSummary& incoming);
[[nodiscard]] bool incomingStateIsNewerOrEqual(std::string_view stored, std::string_view incoming);

// The reason the incoming document may not replace the stored one, or empty text.
[[nodiscard]] std::string destructiveStateReason(const StateSummary& stored, const StateSummary& incoming);
[[nodiscard]] std::string destructiveStateReason(std::string_view stored, std::string_view incoming);

} // namespace quorvel
