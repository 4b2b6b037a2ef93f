// The local, append-only log of a few named product events: Data/product-events.ndjson, one
// compact JSON object per line. Nothing is sent anywhere.
#pragma once

#include <filesystem>
#include <nlohmann/json.hpp>
#include <string>
#include <string_view>

#include "../error.h"
#include "utc_time.h"

namespace quorvel {

inline constexpr std::size_t kProductEventBodyLimit = 4096;
inline constexpr std::size_t kMaximumEventProperties = 8;

// The name lowered and trimmed, if it is one of the allowed event names.
[[nodiscard]] std::optional<std::string> acceptedEventName(std::string_view name);

// Null for a missing, null or empty object. Otherwise an object of at most 8 of the properties
// whose names are 2 to 64 of a-z, 0-9 and "_" and whose values are booleans, numbers or strings of
// at most 64 code points; everything else is dropped (the result may be empty).
[[nodiscard]] nlohmann::json sanitizeEventProperties(const nlohmann::json& properties);

// {"at":…,"name":…,"properties":…,"version":…} in that order, without a line feed.
[[nodiscard]] std::string productEventLine(std::string_view name, const nlohmann::json& properties, Instant at);

// Appends the line and a line feed (file created with mode 0600), serialised with every other
// append of the process so lines never interleave.
[[nodiscard]] Status appendProductEvent(const std::filesystem::path& dataDir, const std::string& line);

} // namespace quorvel
