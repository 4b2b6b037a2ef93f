#include "../instance_lock.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "../../text.h"
#include "../environment.h"

namespace quorvel::platform {
namespace {

std::filesystem::path lockFilePath(const std::string& name) {
    if (auto runtime = environmentVariable("XDG_RUNTIME_DIR"); runtime && !runtime->empty()) {
        return pathFromUtf8(*runtime) / (name + ".lock");
    }
    return temporaryFolder() / (name + "-" + std::to_string(::geteuid()) + ".lock");
}

Error lockError(const std::filesystem::path& path, int code) {
    return Error("lock " + pathToUtf8(path), std::error_code(code, std::generic_category()));
}

} // namespace

void InstanceLock::release() {
    // Closing the only descriptor drops the flock; the file stays, so a waiting start never races
    // against its removal.
    if (native_ != kNone) ::close(static_cast<int>(std::exchange(native_, kNone)));
}

InstanceLockAttempt takeInstanceLock(const std::string& name) {
    const auto path = lockFilePath(name);
    InstanceLockAttempt attempt;
    const int descriptor = ::open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (descriptor < 0) {
        attempt.error = lockError(path, errno);
        return attempt;
    }
    struct stat info {};
    if (::fstat(descriptor, &info) != 0 || info.st_uid != ::geteuid() || !S_ISREG(info.st_mode)) {
        // Someone else's file in a shared folder: a lock there would let them hold us off.
        ::close(descriptor);
        attempt.error = Error("lock " + pathToUtf8(path) + ": not a file of the current user");
        return attempt;
    }
    int result = 0;
    while ((result = ::flock(descriptor, LOCK_EX | LOCK_NB)) != 0 && errno == EINTR) {
    }
    if (result == 0) {
        attempt.lock = InstanceLock(descriptor);
        return attempt;
    }
    const int code = errno;
    ::close(descriptor);
    if (code == EWOULDBLOCK) {
        attempt.heldElsewhere = true;
    } else {
        attempt.error = lockError(path, code);
    }
    return attempt;
}

} // namespace quorvel::platform
