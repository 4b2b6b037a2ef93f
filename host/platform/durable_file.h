// The file operations beneath atomic writes: creating a new file whose bytes are on the disk when
// the call returns, moving one file over another in one step, and reading a whole file.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "../error.h"

namespace quorvel::platform {

// Creates `path` (which must not exist: the error's code is std::errc::file_exists then), writes
// all of `data`, flushes it to the disk and closes it. On any failure after the file was created
// the file is removed again. `mode` sets the permission bits on POSIX and is ignored on Windows.
// A flush the file system does not support is not an error; a flush that fails is.
[[nodiscard]] Status writeNewFileDurably(const std::filesystem::path& path, std::string_view data, unsigned mode);

enum class FolderSync {
    Now,       // the new name is on the disk when the move returns
    Deferred,  // POSIX: the folder is not flushed; a later flush of the same folder (or the system's
               // own) makes the name durable. The file's bytes are on the disk either way.
};

// Moves `from` over `to` in one step, so readers see either the old or the new file.
// POSIX: rename(2), then (FolderSync::Now) fsync of the folder so the new name survives a power loss.
// A failed flush fails the call although the move has happened ("moved, but the folder was not
// flushed: %w"): `to` then holds the new file, which a power cut may still undo.
// Windows: MoveFileExW with MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH whatever `sync`
// says, retried for up to about a second while another process or a reader holds the target.
[[nodiscard]] Status moveFileReplacing(const std::filesystem::path& from, const std::filesystem::path& to,
                                       FolderSync sync = FolderSync::Now);

// Gives the file at `existing` a second name `link` (which must not exist) on the same volume, so
// both names hold the same bytes without writing them again. Fails where the file system has no
// such links (FAT, another volume); callers then write a copy instead.
// POSIX: link(2). Windows: CreateHardLinkW.
[[nodiscard]] Status linkFile(const std::filesystem::path& existing, const std::filesystem::path& link);

// The whole file. A missing file (or folder) fails with a code that Error::isNotFound() recognises.
// Windows: opened with full sharing, so a reader never blocks a concurrent replace.
[[nodiscard]] Result<std::string> readWholeFile(const std::filesystem::path& path);

struct FileFacts {
    bool isFolder = false;
    std::uintmax_t size = 0;
    std::chrono::system_clock::time_point modified;  // full precision (Windows: 100 ns)
};

// Size, kind and last modification of a file, following symbolic links. Unlike the standard
// library on Windows, the time keeps its sub-second part, so files written within one second
// still order correctly.
[[nodiscard]] Result<FileFacts> fileFacts(const std::filesystem::path& path);

} // namespace quorvel::platform
