// Product identity shown in the window title, the bridge script and the executable's version record.
#pragma once

namespace quorvel {

inline constexpr const char* kProductName = "Quorvel";
inline constexpr const char* kProductVersion = "1.0.4";
inline constexpr const char* kDisplayVersion = "v1.0.4";
inline constexpr const char* kWindowTitle = "Quorvel \xE2\x80\x94 1.0.4";  // "Quorvel — 1.0.4"

} // namespace quorvel
