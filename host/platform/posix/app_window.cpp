/*
 * Builds the address a browser window is opened with: a small page is written into the profile
 * folder, and its script sends the browser on to the real address.
 */
#include "../app_window.h"

#include <nlohmann/json.hpp>
#include <unistd.h>

#include "../../text.h"
#include "../durable_file.h"

namespace quorvel::platform {

Result<std::string> appWindowAddress(const std::filesystem::path& profile, const std::string& address) {
    // The address goes in as a JSON string; "<" is escaped so no text can end the script element.
    std::string literal = nlohmann::json(address).dump();
    // The replacement contains no "<", so resuming the search at the same position cannot loop
    // forever.
    for (std::size_t at = literal.find('<'); at != std::string::npos; at = literal.find('<', at)) {
        literal.replace(at, 1, "\\u003c");
    }
    const std::string page = "<!doctype html><meta charset=\"utf-8\"><title>Quorvel</title>\n"
                             "<script>location.replace(" + literal + ");</script>\n";
    const auto file = profile / "launch.html";
    // The write refuses an existing file, so the profile must not hold a launch.html yet. Mode
    // 0600 keeps the address from other users.
    if (auto written = writeNewFileDurably(file, page, 0600); !written) return std::unexpected(written.error());
    std::error_code error;
    const auto absolute = std::filesystem::absolute(file, error);
    return "file://" + percentEncode(pathToUtf8(error ? file : absolute), "/");
}

std::vector<RequiredSwitch> requiredBrowserSwitches() {
    // The effective user counts here, not the one who signed in.
    if (::geteuid() != 0) return {};
    return {{"--no-sandbox", "the host runs as root, where Chromium starts only without its sandbox"}};
}

} // namespace quorvel::platform
