/*
 * Lists Chromium-family browsers as bare program names, without folders.
 */
#include "../browser_candidates.h"

namespace quorvel::platform {

std::vector<std::string> standardBrowserCandidates() {
    return {"chromium", "chromium-browser", "google-chrome", "google-chrome-stable", "microsoft-edge"};
}

} // namespace quorvel::platform
