#include "../open_folder.h"

#include "../process.h"
#include "win32.h"

namespace quorvel::platform {

Status openFolder(const std::filesystem::path& folder) {
    auto explorer = win32::systemProgram(win32::ProgramFolder::WindowsFolder, L"explorer.exe");
    if (!explorer) return std::unexpected(explorer.error());
    ProcessOptions options;
    options.program = *explorer;
    options.arguments = {win32::utf8(folder.wstring())};
    // Explorer's window is the point, so it must not start hidden.
    options.hidden = false;
    return startDetached(options);
}

} // namespace quorvel::platform
