// Where a Chromium-family browser is looked for on this system, after the QUORVEL_BROWSER override.
#pragma once

#include <string>
#include <vector>

namespace quorvel::platform {

// Candidate paths and bare command names, in search order. Windows: chrome.exe under
// %ProgramFiles%, %ProgramFiles(x86)% and %LOCALAPPDATA% (each that is set), then msedge.exe under
// the same three, then the bare names chrome.exe, msedge.exe, chromium and chromium-browser.
// POSIX: the bare names chromium, chromium-browser, google-chrome, google-chrome-stable and
// microsoft-edge. Nothing here is checked for existence.
[[nodiscard]] std::vector<std::string> standardBrowserCandidates();

} // namespace quorvel::platform
