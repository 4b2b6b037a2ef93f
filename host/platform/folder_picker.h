// The desktop's own dialog for choosing a folder, shown on behalf of the page (a browser page can
// name no folder of the disk).
#pragma once

#include <filesystem>
#include <string>

#include "../error.h"

namespace quorvel::platform {

enum class FolderChoice { Chosen, Cancelled };

struct PickedFolder {
    FolderChoice choice = FolderChoice::Cancelled;
    std::filesystem::path folder;  // set only when chosen
};

// Shows the dialog titled `title` and blocks until the user chooses or closes it; closing it is
// FolderChoice::Cancelled, not an error. Windows: the shell's IFileOpenDialog with FOS_PICKFOLDERS
// (file-system folders only). POSIX: "zenity --file-selection --directory", else "kdialog
// --getexistingdirectory", each started from an argument vector; neither installed fails with
// "no folder dialog available".
[[nodiscard]] Result<PickedFolder> pickFolder(const std::string& title);

} // namespace quorvel::platform
