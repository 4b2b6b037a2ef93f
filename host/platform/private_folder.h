// Folders for files that must stay the current user's own, such as a browser profile that holds
// the run's session cookie.
#pragma once

#include <filesystem>

#include "../error.h"

namespace quorvel::platform {

// The base for per-run temporary files of the current user. Windows: the system temporary folder
// (already per user). POSIX: $XDG_RUNTIME_DIR when it is set, else the system temporary folder.
[[nodiscard]] std::filesystem::path userTemporaryFolder();

// Creates `folder` inside `base` (which must exist), one component after another, so that only the
// current user can change what lies below it. A folder that already exists is accepted when it is
// the user's own. POSIX: new folders get mode 0700; an existing component that is a symbolic link,
// not a folder, or owned by another user is refused ("<path>: owned by another user"); one of the
// user's own that others may write is narrowed to 0700. Windows: plain creation (the temporary
// folder is per user).
[[nodiscard]] Status createPrivateFolders(const std::filesystem::path& base, const std::filesystem::path& folder);

// Creates a new folder `path` that did not exist before (POSIX mode 0700). Fails with an error whose
// code is "file exists" when something is already there.
[[nodiscard]] Status createNewPrivateFolder(const std::filesystem::path& path);

// From now on, what this process creates is its user's alone: POSIX sets the file-creation mask to
// 077 (new folders 0700, new files 0600), and the programs it starts inherit it. Windows: nothing to
// do, the per-user profile folders are already the user's.
void keepNewFilesPrivate();

// Narrows `folder` and everything below it to the current user: POSIX removes every group and
// other permission of folders and files (0755 becomes 0700, 0644 becomes 0600). Symbolic links are not followed and entries of other owners are
// left alone; what cannot be changed is skipped. Windows: nothing to do.
void restrictToCurrentUser(const std::filesystem::path& folder);

} // namespace quorvel::platform
