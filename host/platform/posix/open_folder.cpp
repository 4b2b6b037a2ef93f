#include "../open_folder.h"

#include "../process.h"

namespace quorvel::platform {

Status openFolder(const std::filesystem::path& folder) {
    std::error_code error;
    // An absolute path can never be taken for one of xdg-open's options.
    auto absolute = std::filesystem::absolute(folder, error);
    ProcessOptions options;
    options.program = "xdg-open";
    options.arguments = {(error ? folder : absolute).string()};
    return startDetached(options);
}

} // namespace quorvel::platform
