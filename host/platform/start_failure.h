// A failed start, beyond its startup-log line and its error box.
#pragma once

#include <string>

namespace quorvel::platform {

// Reports the failure's log line where the user who started the host looks, and returns the
// process's exit code. POSIX: the line goes to standard error as well (a terminal user sees why no
// window came; without any display the line says so) and the code is 1. Windows: the host has no
// console, the error box is the report, and the code is 0 as for every end.
[[nodiscard]] int reportStartFailure(const std::string& line);

} // namespace quorvel::platform
