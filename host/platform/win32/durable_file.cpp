/*
 * Reads, writes, renames, links and inspects files through Win32, with care that written data
 * reaches the disk. A caller can replace a file in two steps: write a new file, which is flushed
 * and closed before success is reported, then move it over the target. Most failures pass through
 * one helper that maps Win32 codes to portable ones, while a failed move keeps its system code.
 */
#include "../durable_file.h"

#include "win32.h"

#include <thread>

namespace quorvel::platform {
namespace {

using MoveFunction = decltype(&::MoveFileExW);

// Win32 codes that callers test become portable codes: not found (Error::isNotFound()), already
// there, a full disk and a refused access (what the saves panel names when a copy fails).
Error fileError(std::string_view what, const std::filesystem::path& path, DWORD code) {
    const std::string subject = std::string(what) + " " + win32::utf8(path.native());
    switch (code) {
    case ERROR_FILE_NOT_FOUND:
    case ERROR_PATH_NOT_FOUND: return Error(subject, std::make_error_code(std::errc::no_such_file_or_directory));
    case ERROR_FILE_EXISTS:
    case ERROR_ALREADY_EXISTS: return Error(subject, std::make_error_code(std::errc::file_exists));
    case ERROR_DISK_FULL:
    case ERROR_HANDLE_DISK_FULL: return Error(subject, std::make_error_code(std::errc::no_space_on_device));
    case ERROR_ACCESS_DENIED:
    case ERROR_WRITE_PROTECT: return Error(subject, std::make_error_code(std::errc::permission_denied));
    default: return win32::systemError(subject, code);
    }
}

// Writes all of data and then flushes it. Empty data skips the loop but is still flushed.
Status writeAll(HANDLE file, std::string_view data, const std::filesystem::path& path) {
    while (!data.empty()) {
        // WriteFile takes a DWORD length, so the data goes out in pieces of at most 1 GiB; 2.5 GiB
        // takes at least three calls.
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(data.size(), 1u << 30));
        DWORD written = 0;
        if (!::WriteFile(file, data.data(), chunk, &written, nullptr)) {
            return std::unexpected(fileError("write", path, ::GetLastError()));
        }
        // Advance by what was written, not by what was asked for, so a short write continues at
        // the right byte.
        data.remove_prefix(written);
    }
    // Devices and some network shares cannot flush; that is no reason to refuse the write.
    if (!::FlushFileBuffers(file) && ::GetLastError() != ERROR_INVALID_FUNCTION) {
        return std::unexpected(fileError("FlushFileBuffers", path, ::GetLastError()));
    }
    return {};
}

// Codes that another program briefly holding the file can cause. Access denied can also be
// permanent, so retries need a bound.
bool transientSharingError(DWORD code) {
    return code == ERROR_SHARING_VIOLATION || code == ERROR_ACCESS_DENIED || code == ERROR_LOCK_VIOLATION;
}

} // namespace

Status writeNewFileDurably(const std::filesystem::path& path, std::string_view data, unsigned) {
    // CREATE_NEW fails if the path exists, so an existing file is never overwritten. Share mode 0
    // keeps others from opening the file until it is closed.
    win32::ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                                           nullptr));
    if (!file.valid()) return std::unexpected(fileError("open", path, ::GetLastError()));
    Status written = writeAll(file.get(), data, path);
    // Closing by hand lets a close error reach the caller. The close runs in either case, but its
    // error is recorded only if writing succeeded, so the first failure is the one reported.
    if (!::CloseHandle(file.release()) && written) written = std::unexpected(fileError("close", path, ::GetLastError()));
    // A partial file is removed so that a retry does not meet it as already existing. This must
    // follow the close, because the handle shares no delete access.
    if (!written) ::DeleteFileW(path.c_str());
    return written;
}

Status moveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to, FolderSync) {
    static const auto move = win32::boundFunction<MoveFunction>(L"kernel32.dll", "MoveFileExW");
    if (move == nullptr) return fail("MoveFileExW: not available");
    // Readers open with full sharing, but a virus scanner or indexer may hold the target a moment.
    DWORD code = 0;
    // Up to 20 attempts with 50 ms pauses give a blocked target about one second to come free.
    for (int attempt = 0; attempt < 20; ++attempt) {
        // Write-through makes the call return only after the move is on disk. Copying is not
        // allowed by these flags, so a move to another volume fails.
        if (move(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH)) return {};
        // Saved at once, because the attribute query below may replace the last error.
        code = ::GetLastError();
        const DWORD attributes = ::GetFileAttributesW(to.c_str());
        // Replacing a folder is refused with access denied too, and waiting would not help, so
        // only an existing plain file is worth a retry.
        const bool targetIsFile = attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
        if (!transientSharingError(code) || !targetIsFile) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return std::unexpected(win32::systemError("rename " + win32::utf8(from.native()) + " " + win32::utf8(to.native()), code));
}

Status linkFile(const std::filesystem::path& existing, const std::filesystem::path& link) {
    if (!::CreateHardLinkW(link.c_str(), existing.c_str(), nullptr)) {
        return std::unexpected(fileError("link", link, ::GetLastError()));
    }
    return {};
}

Result<std::string> readWholeFile(const std::filesystem::path& path) {
    // Full sharing lets other programs write, rename or delete the file while it is being read.
    win32::ScopedHandle file(::CreateFileW(path.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                           nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return std::unexpected(fileError("open", path, ::GetLastError()));
    // Read straight into the string, sized from the file and grown should the file grow meanwhile.
    std::string bytes;
    LARGE_INTEGER size{};
    std::size_t filled = 0;
    // The extra byte leaves room for the read that finds the end: a 100-byte file gets a 101-byte
    // buffer, the first read fills 100, and the second returns 0 without the buffer growing. An
    // unknown or zero size starts at 64 KiB.
    bytes.resize(::GetFileSizeEx(file.get(), &size) && size.QuadPart > 0 ? static_cast<std::size_t>(size.QuadPart) + 1
                                                                          : 65536);
    for (;;) {
        if (filled == bytes.size()) bytes.resize(bytes.size() * 2);
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(bytes.size() - filled, 1u << 30));
        DWORD got = 0;
        if (!::ReadFile(file.get(), bytes.data() + filled, chunk, &got, nullptr)) {
            return std::unexpected(fileError("read", path, ::GetLastError()));
        }
        // A successful read of zero bytes marks the end of the file; shorter reads before that
        // just continue.
        if (got == 0) break;
        filled += got;
    }
    // Cuts off the unused tail, which would otherwise show up as zero bytes in the content.
    bytes.resize(filled);
    return bytes;
}

Result<FileFacts> fileFacts(const std::filesystem::path& path) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) {
        return std::unexpected(fileError("stat", path, ::GetLastError()));
    }
    FileFacts facts;
    facts.isFolder = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    // The size comes in two 32-bit halves; high 1 and low 5 give 4294967301. Widening before the
    // shift keeps the high half.
    facts.size = (static_cast<std::uintmax_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // FILETIME counts 100 ns steps since 1601-01-01.
    const std::int64_t ticks = (static_cast<std::int64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                               data.ftLastWriteTime.dwLowDateTime;
    constexpr std::int64_t kTicksFrom1601To1970 = 116'444'736'000'000'000LL;
    // Ticks become nanoseconds since 1970, then the clock's own unit. A value 10,000,000 ticks
    // past the constant is 1,000,000,000 ns, one second after the epoch.
    facts.modified = std::chrono::system_clock::time_point(std::chrono::duration_cast<std::chrono::system_clock::duration>(
        std::chrono::nanoseconds((ticks - kTicksFrom1601To1970) * 100)));
    return facts;
}

} // namespace quorvel::platform
