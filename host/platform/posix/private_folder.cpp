#include "../private_folder.h"

#include <cerrno>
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

} // namespace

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
