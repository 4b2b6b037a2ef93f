#include "../private_folder.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "../../text.h"
#include "../environment.h"

namespace quorvel::platform {
namespace {

Error systemError(const std::filesystem::path& path, int code) {
    return Error(pathToUtf8(path), std::error_code(code, std::generic_category()));
}

// An existing folder is fine when it is a real folder of ours; it is narrowed to 0700 if others
// could write into it, since whoever can rename entries there can swap what lies below.
Status checkOwnFolder(const std::filesystem::path& path) {
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0) return std::unexpected(systemError(path, errno));
    if (S_ISLNK(info.st_mode)) return fail(pathToUtf8(path) + ": is a symbolic link");
    if (!S_ISDIR(info.st_mode)) return fail(pathToUtf8(path) + ": not a folder");
    if (info.st_uid != ::geteuid()) return fail(pathToUtf8(path) + ": owned by another user");
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && ::chmod(path.c_str(), 0700) != 0) {
        return std::unexpected(systemError(path, errno));
    }
    return {};
}

// Opened without following a link, so the mode changes on what was examined and nothing else.
void restrictEntry(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0) return;
    struct stat info {};
    // The owner's own bits stay as they are (a read-only file stays read-only).
    if (::fstat(descriptor, &info) == 0 && info.st_uid == ::geteuid() && (info.st_mode & 077) != 0 &&
        (S_ISDIR(info.st_mode) || S_ISREG(info.st_mode))) {
        (void)::fchmod(descriptor, info.st_mode & 0700);
    }
    ::close(descriptor);
}

} // namespace

void keepNewFilesPrivate() { ::umask(077); }

void restrictToCurrentUser(const std::filesystem::path& folder) {
    restrictEntry(folder);
    std::error_code error;
    std::filesystem::recursive_directory_iterator entries(folder, std::filesystem::directory_options::skip_permission_denied, error);
    for (const std::filesystem::recursive_directory_iterator end; !error && entries != end; entries.increment(error)) {
        if (!entries->is_symlink(error)) restrictEntry(entries->path());
        error.clear();
    }
}

std::filesystem::path userTemporaryFolder() {
    if (auto runtime = environmentVariable("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) return pathFromUtf8(*runtime);
    return temporaryFolder();
}

Status createPrivateFolders(const std::filesystem::path& base, const std::filesystem::path& folder) {
    std::filesystem::path current = base;
    for (const auto& part : folder.relative_path()) {
        if (part.empty() || part == ".") continue;
        current /= part;
        if (::mkdir(current.c_str(), 0700) == 0) continue;
        if (errno != EEXIST) return std::unexpected(systemError(current, errno));
        if (auto own = checkOwnFolder(current); !own) return own;
    }
    return {};
}

Status createNewPrivateFolder(const std::filesystem::path& path) {
    if (::mkdir(path.c_str(), 0700) != 0) return std::unexpected(systemError(path, errno));
    return {};
}

} // namespace quorvel::platform
