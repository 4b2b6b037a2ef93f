/*
 * File operations built so that a finished write survives a crash or power loss. To replace a
 * file, a caller writes the new content under another name with writeNewFileDurably, then puts it
 * in place with moveFileReplacing; the content is flushed before the rename, so the final name
 * does not point at half-written data. Failures carry the errno value and the path.
 */
#include "../durable_file.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace quorvel::platform {
namespace {

Error systemError(std::string_view what, const std::filesystem::path& path, int code) {
    return Error(std::string(what) + " " + path.string(), std::error_code(code, std::generic_category()));
}

// Some file systems cannot flush (EINVAL, ENOTSUP); that is no reason to refuse the write.
bool flushUnsupported(int code) { return code == EINVAL || code == ENOTSUP || code == EOPNOTSUPP; }

// One write may take only part of the data, so the loop drops what was accepted and goes on with
// the rest. The flush comes last, when all bytes have been handed over.
Status writeAll(int descriptor, std::string_view data, const std::filesystem::path& path) {
    while (!data.empty()) {
        const ssize_t written = ::write(descriptor, data.data(), data.size());
        if (written < 0) {
            if (errno == EINTR) continue;
            return std::unexpected(systemError("write", path, errno));
        }
        data.remove_prefix(static_cast<std::size_t>(written));
    }
    if (::fsync(descriptor) != 0 && !flushUnsupported(errno)) return std::unexpected(systemError("fsync", path, errno));
    return {};
}

Status syncFolder(const std::filesystem::path& folder) {
    // The parent path of a bare name such as user.key is empty; it stands for the current folder.
    const std::filesystem::path name = folder.empty() ? "." : folder;
    const int descriptor = ::open(name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (descriptor < 0) return std::unexpected(systemError("open folder", name, errno));
    Status synced;
    if (::fsync(descriptor) != 0 && !flushUnsupported(errno)) synced = std::unexpected(systemError("fsync", name, errno));
    ::close(descriptor);
    return synced;
}

} // namespace

Status writeNewFileDurably(const std::filesystem::path& path, std::string_view data, unsigned mode) {
    // O_EXCL makes this fail if the name exists, even as a symbolic link, so nothing is
    // overwritten. The mode applies from creation on, less the bits the umask removes.
    const int descriptor = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, mode);
    if (descriptor < 0) return std::unexpected(systemError("open", path, errno));
    Status written = writeAll(descriptor, data, path);
    // The close is on the left so that it runs in every case; its error is kept only if writing
    // had succeeded, so the first failure is the one reported.
    if (::close(descriptor) != 0 && written) written = std::unexpected(systemError("close", path, errno));
    // The file was created by this call, so removing it cannot destroy older data.
    if (!written) ::unlink(path.c_str());
    return written;
}

Status moveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to, FolderSync sync) {
    // Both paths must be on the same file system; rename does not copy across.
    if (::rename(from.c_str(), to.c_str()) != 0) {
        return std::unexpected(Error("rename " + from.string() + " " + to.string(),
                                     std::error_code(errno, std::generic_category())));
    }
    // The rename is atomic at once; the folder's fsync makes it durable across a power loss.
    if (sync == FolderSync::Now) {
        // By now the file already has its new name, so this error must not be read as "nothing was
        // moved".
        if (auto synced = syncFolder(to.parent_path()); !synced) return fail("moved, but the folder was not flushed: %w", synced.error());
    }
    return {};
}

// Fails with EEXIST when the new name is taken, and never replaces it.
Status linkFile(const std::filesystem::path& existing, const std::filesystem::path& link) {
    if (::link(existing.c_str(), link.c_str()) != 0) return std::unexpected(systemError("link", link, errno));
    return {};
}

Result<std::string> readWholeFile(const std::filesystem::path& path) {
    const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return std::unexpected(systemError("open", path, errno));
    // Read straight into the string, sized from fstat and grown should the file grow meanwhile.
    std::string bytes;
    struct stat info {};
    std::size_t filled = 0;
    // The extra byte saves a resize: a 100-byte file gets 101, the first read can fill 100 and the
    // next still has room to report the end. Files whose size is given as 0, as many under /proc
    // are, start with 64 KiB.
    bytes.resize(::fstat(descriptor, &info) == 0 && info.st_size > 0 ? static_cast<std::size_t>(info.st_size) + 1 : 65536);
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        const ssize_t got = ::read(descriptor, bytes.data() + filled, bytes.size() - filled);
        if (got == 0) break;
        if (got < 0) {
            if (errno == EINTR) continue;
            // Saved before close, which may change errno.
            const int code = errno;
            ::close(descriptor);
            return std::unexpected(systemError("read", path, code));
        }
        filled += static_cast<std::size_t>(got);
    }
    ::close(descriptor);
    // Cuts off the unused part of the buffer, which would otherwise appear as zero bytes.
    bytes.resize(filled);
    return bytes;
}

Result<FileFacts> fileFacts(const std::filesystem::path& path) {
    struct stat info {};
    // Follows symbolic links, so the facts are those of the target.
    if (::stat(path.c_str(), &info) != 0) return std::unexpected(systemError("stat", path, errno));
    FileFacts facts;
    facts.isFolder = S_ISDIR(info.st_mode);
    facts.size = static_cast<std::uintmax_t>(info.st_size);
    facts.modified = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::seconds(info.st_mtim.tv_sec) + std::chrono::nanoseconds(info.st_mtim.tv_nsec)));
    return facts;
}

} // namespace quorvel::platform
