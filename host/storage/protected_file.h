// Durable and protected files: every host write goes to a temporary file beside the target and is
// moved over it in one step; user data is encrypted for the current user ("QVDPAPI1\0" header,
// then the platform's data-protection blob). Plain legacy files are read and converted in place.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "../error.h"
#include "json_document.h"

namespace quorvel {

// Permission bits for new files where the platform honours them (POSIX); ignored on Windows.
using FileMode = unsigned;
inline constexpr FileMode kPrivateFile = 0600;
inline constexpr FileMode kSharedFile = 0644;

inline constexpr std::string_view kProtectedHeader{"QVDPAPI1\0", 9};

// Writes `data` to ".<base>.<nanoseconds>.tmp" beside `path`, flushes it and moves it over `path`.
// The target is always either the complete old file or the complete new one; the temporary file
// is removed on every failure.
[[nodiscard]] Status atomicWriteFile(const std::filesystem::path& path, std::string_view data, FileMode mode);

// Moves `from` over `to` in one step, written through ("MoveFileEx: %w" on failure).
[[nodiscard]] Status replaceFile(const std::filesystem::path& from, const std::filesystem::path& to);

// Header + encrypted blob, bound to the current user.
[[nodiscard]] Result<std::string> protectUserData(std::string_view plain);
// Reverses protectUserData; content without the header passes through unchanged.
[[nodiscard]] Result<std::string> unprotectUserData(std::string_view body);

// "invalid JSON" unless `json` is one complete JSON value; else protects and writes atomically.
[[nodiscard]] Status atomicWriteProtectedJSON(const std::filesystem::path& path, std::string_view json, FileMode mode);
// Reads, decrypts and validates ("invalid protected JSON" otherwise); a plain legacy file is
// rewritten in protected form. A missing file returns the not-found error unchanged.
[[nodiscard]] Result<std::string> readProtectedJSON(const std::filesystem::path& path);

// Copies the previous readable document to path + ".bak", then writes `json` protected.
// "некорректный JSON" (nothing written) when `json` is not valid.
[[nodiscard]] Status atomicWriteStateFile(const std::filesystem::path& path, std::string_view json, FileMode mode);
// The main file if valid, else the ".bak" copy, else a not-found error (Error::isNotFound()).
[[nodiscard]] Result<std::string> readValidStateFile(const std::filesystem::path& path);

// ---- The same operations for documents already checked once (json_document.h), so the state and
// backup stores parse, encrypt and compare a large document only once per request.

// A checked document and its protected file body (header + blob); both are shared, never copied.
// `body` is null only when a plain legacy file was read and could not be converted.
struct ProtectedDocument {
    ValidJSON document;
    std::shared_ptr<const std::string> body;
};

// protectUserData of the document ("protect data: %w" on failure).
[[nodiscard]] Result<ProtectedDocument> protectDocument(const ValidJSON& document);
// How durable the new name is when a write returns. Deferred suits copies whose newest refresh may
// be lost to a power cut (never their content): the .bak copy, whose folder is flushed by the main
// write that follows at once, and the daily backup, whose document state.json holds durably.
enum class NameDurability { Immediate, Deferred };

// atomicWriteFile of the body.
[[nodiscard]] Status writeProtectedDocument(const std::filesystem::path& path, const ProtectedDocument& document,
                                            FileMode mode, NameDurability durability = NameDurability::Immediate);
// readProtectedJSON, keeping the body. A file whose bytes equal ones this process wrote or verified
// before is answered without decrypting and parsing it again.
[[nodiscard]] Result<ProtectedDocument> readProtectedDocument(const std::filesystem::path& path);
// readValidStateFile, keeping the body.
[[nodiscard]] Result<ProtectedDocument> readValidStateDocument(const std::filesystem::path& path);
// What reading state.json and state.json.bak found, for a write that follows.
struct StateFiles {
    Result<ProtectedDocument> main;
    Result<ProtectedDocument> copy;
    // The document readValidStateFile would return, or null.
    [[nodiscard]] const ProtectedDocument* stored() const;
};
[[nodiscard]] StateFiles readStateFiles(const std::filesystem::path& path);

// atomicWriteStateFile of a checked and protected document. A state.json or .bak that exists but
// could not be read is kept aside (keepUnreadableAside) before it would be replaced; when the main
// file cannot be kept aside nothing is written. `before` is what readStateFiles found just now.
[[nodiscard]] Status writeStateDocument(const std::filesystem::path& path, const ProtectedDocument& document,
                                        FileMode mode, const StateFiles& before);
[[nodiscard]] Status writeStateDocument(const std::filesystem::path& path, const ProtectedDocument& document,
                                        FileMode mode);

// True when the file exists but its bytes could not be read, decrypted or checked.
[[nodiscard]] bool existsButUnreadable(const Result<ProtectedDocument>& read);
// Moves a file that exists but could not be read to "<name>.unreadable-<UTC time>" beside it
// (20261215T124500Z; "-2", "-3" … added should that name be taken), so no write ever destroys
// bytes it could not read; logs one line with `why` in the startup log of the data folder that
// holds it (Data or Backups). A folder in the file's place is never moved: that fails with `why`.
[[nodiscard]] Status keepUnreadableAside(const std::filesystem::path& path, const Error& why);

// Removes the temporary files of atomic writes that a process killed mid-write left in `folder`:
// only names of the temporary form whose time stamp is older than this process, so a write in
// flight in this process is never touched.
void sweepStaleTemporaryFiles(const std::filesystem::path& folder);

} // namespace quorvel
