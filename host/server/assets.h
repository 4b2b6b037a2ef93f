// Mapping request paths onto the embedded client files.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace quorvel {

// The embedded path ("web/...") for a decoded URL path, or nullopt when the path can never name a
// file of the tree ("..", a backslash form of it, or pieces that do not survive cleaning).
[[nodiscard]] std::optional<std::string> embeddedAssetPath(std::string_view urlPath);

// Content type for a file name by its extension, or an empty text for an unknown one.
[[nodiscard]] std::string_view contentTypeFor(std::string_view fileName);

} // namespace quorvel
