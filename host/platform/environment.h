// Process environment: variables, identity of the running process, and well-known folders.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "../error.h"

namespace quorvel::platform {

// The variable's value as UTF-8, or nullopt when it is not set. On Windows the wide environment
// is read, so non-ASCII profile paths survive.
[[nodiscard]] std::optional<std::string> environmentVariable(const std::string& name);

[[nodiscard]] unsigned long currentProcessId();

// Absolute path of the running executable, or an error when the system cannot tell.
[[nodiscard]] Result<std::filesystem::path> executablePath();

// The system's temporary folder (Windows: GetTempPathW; POSIX: $TMPDIR, else /tmp).
[[nodiscard]] std::filesystem::path temporaryFolder();

} // namespace quorvel::platform
