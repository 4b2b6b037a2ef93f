// POSIX only: running a program and keeping what it writes to its standard output (a desktop
// dialog answers that way). Same start as process.h: an argument vector, never a shell.
#pragma once

#include <cstddef>
#include <string>

#include "../process.h"

namespace quorvel::platform {

struct ProcessOutput {
    int exitCode = -1;   // -1 after a signal
    std::string output;  // at most the limit's bytes; the rest is read and dropped
};

// Starts the program with its standard output on a pipe, reads it to the end and waits.
[[nodiscard]] Result<ProcessOutput> runAndReadOutput(const ProcessOptions& options, std::size_t limit);

} // namespace quorvel::platform
