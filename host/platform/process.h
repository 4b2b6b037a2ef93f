// Starting other programs. Every program is started from an argument vector, never through a
// shell, so no path or text handed in can change what runs.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../error.h"

namespace quorvel::platform {

struct ProcessOptions {
    std::filesystem::path program;          // absolute path, or a bare name looked up on PATH
    std::vector<std::string> arguments;     // without the program itself
    std::optional<std::filesystem::path> workingFolder;
    bool hidden = true;                     // Windows: no console or window of its own
};

// Looks a bare program name up on PATH; returns nullopt when it is not found or not executable.
[[nodiscard]] std::optional<std::filesystem::path> findOnPath(const std::string& name);

// Starts the program and waits for it to end; returns its exit code.
[[nodiscard]] Result<int> runAndWait(const ProcessOptions& options);

// Starts the program and does not wait; the child is reaped in the background.
[[nodiscard]] Status startDetached(const ProcessOptions& options);

} // namespace quorvel::platform
