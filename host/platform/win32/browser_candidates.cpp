/*
 * Builds the ordered list of browser programs to try: full install paths under folders taken from
 * environment variables, then bare names without a folder. Nothing here checks that a candidate
 * exists.
 */
#include "../browser_candidates.h"

#include "../environment.h"

namespace quorvel::platform {

std::vector<std::string> standardBrowserCandidates() {
    const char* roots[] = {"ProgramFiles", "ProgramFiles(x86)", "LOCALAPPDATA"};
    const char* installs[] = {"\\Google\\Chrome\\Application\\chrome.exe", "\\Microsoft\\Edge\\Application\\msedge.exe"};
    std::vector<std::string> candidates;
    // Browsers form the outer loop, so the Chrome paths of all roots come before the Edge paths.
    for (const char* install : installs) {
        for (const char* root : roots) {
            if (auto value = environmentVariable(root); value && !value->empty()) candidates.push_back(*value + install);
        }
    }
    for (const char* name : {"chrome.exe", "msedge.exe", "chromium", "chromium-browser"}) candidates.emplace_back(name);
    return candidates;
}

} // namespace quorvel::platform
