// The state document on disk.
#pragma once

#include <filesystem>
#include <string>

#include "../error.h"

namespace quorvel {

// The stored document's bytes (the main file, else its .bak copy), as long as they hold one
// complete JSON value.
[[nodiscard]] Result<std::string> readValidStateFile(const std::filesystem::path& path);

} // namespace quorvel
