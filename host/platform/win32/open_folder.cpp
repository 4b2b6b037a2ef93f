#include "../open_folder.h"

#include "../process.h"
#include "win32.h"

namespace quorvel::platform {

Status openFolder(const std::filesystem::path& folder) {
    ProcessOptions options;
    options.program = "explorer.exe";
    options.arguments = {win32::utf8(folder.wstring())};
    // Explorer's window is the point, so it must not start hidden.
    options.hidden = false;
    return startDetached(options);
}

} // namespace quorvel::platform
