/*
 * Creates folders through the standard library and reports failures with the path; the steps that
 * set file privacy are empty here, so new folders get the access rights Windows gives them by
 * default.
 */
#include "../private_folder.h"

#include "../../text.h"
#include "../environment.h"

namespace quorvel::platform {

std::filesystem::path userTemporaryFolder() { return temporaryFolder(); }

Status createPrivateFolders(const std::filesystem::path& base, const std::filesystem::path& folder) {
    std::error_code error;
    // Folders that already exist are no error here.
    std::filesystem::create_directories(base / folder, error);
    if (error) return std::unexpected(Error("mkdir " + pathToUtf8(base / folder), error));
    return {};
}

Status createNewPrivateFolder(const std::filesystem::path& path) {
    std::error_code error;
    if (std::filesystem::create_directory(path, error)) return {};
    // An existing folder yields false without an error code, so one is supplied: the caller must
    // learn that the folder is not new.
    if (!error) error = std::make_error_code(std::errc::file_exists);
    return std::unexpected(Error("mkdir " + pathToUtf8(path), error));
}

void keepNewFilesPrivate() {}

void restrictToCurrentUser(const std::filesystem::path&) {}

} // namespace quorvel::platform
