// Showing a folder in the desktop's file manager: explorer.exe on Windows, xdg-open on the Linux
// desktop. The program is started from an argument vector and not waited for.
#pragma once

#include <filesystem>

#include "../error.h"

namespace quorvel::platform {

// Only a failure to start the file manager is reported; whether it then shows the folder is not.
[[nodiscard]] Status openFolder(const std::filesystem::path& folder);

} // namespace quorvel::platform
