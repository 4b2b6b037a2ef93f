// The host's start-to-exit sequence and the small operations it is built from.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>

#include "error.h"

namespace quorvel {

// %LOCALAPPDATA%\Quorvel, else $HOME/.quorvel; "LOCALAPPDATA не найден" when neither is set.
[[nodiscard]] Result<std::filesystem::path> quorvelDir();

// Appends "<local RFC 3339 time> <text>\n" to Logs/startup.log, opening and closing the file for
// every line. Never fails: a line that cannot be written is lost.
void appendStartupLog(const std::filesystem::path& dataFolder, const std::string& text);

// Creates the data folder, Data, Backups and Logs, narrows what is below the data folder to the
// current user (platform/private_folder.h), then writes and deletes Data/.write-test-<pid>.
[[nodiscard]] Status ensureRuntimeWritable(const std::filesystem::path& dataFolder);

// Removes per-user "run as administrator" compatibility flags for the known executable paths.
void clearRunAsAdminCompatibilityForCurrentExecutable(const std::filesystem::path& dataFolder);

// Polls /api/health and then the page until both answer as the real server does, or the limit passes.
[[nodiscard]] Status waitServerReady(const std::string& baseURL, std::chrono::milliseconds limit);

// The address the browser opens first: base URL + "/?launch_token=" + the escaped launch secret.
[[nodiscard]] std::string launchAddress(const std::string& baseURL, const std::string& launchSecret);

// The whole run, from resolving the data folder to the last cleanup. Returns the exit code: 0, or
// on POSIX 1 after a failed start (platform/start_failure.h).
int runQuorvel();

} // namespace quorvel
