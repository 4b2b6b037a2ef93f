// The loopback HTTP server of one run: the route table, the security headers, the launch-secret
// exchange and the request guard every API handler runs first.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "../error.h"
#include "http.h"
#include "local_api.h"

namespace quorvel {

// Closes the listener and every idle connection at once, lets requests in progress finish, and
// returns when serving has ended (at most about two seconds); safe to call more than once.
using StopOperation = std::function<void()>;

struct RunningServer {
    StopOperation stop;
    std::shared_ptr<const LocalAPI> api;
};

// Creates Data and Backups, listens on `listenAddress` ("127.0.0.1:0" picks a free port), makes
// the run's token and launch secret, opens the PIN lock and serves in the background (connections
// as in connection_loop.h). A start that fails after listening closes the listener again.
[[nodiscard]] Result<RunningServer> startServerAt(const std::filesystem::path& dataFolder,
                                                  const std::string& listenAddress);

// 32 bytes from the system's random source as 64 lowercase hex digits.
[[nodiscard]] Result<std::string> newSessionToken();

// The request carries a qv_session cookie equal to the launch secret (constant-time comparison).
[[nodiscard]] bool validLaunchCookie(const httplib::Request& request, const LocalAPI& api);

// The request guard. Returns true when it has already answered (the handler must return at once).
[[nodiscard]] bool handleCommon(Exchange& exchange, bool jsonBodyRequired, const LocalAPI& api);

// The path in clean form (repeated slashes folded, "." and ".." resolved, trailing slash kept).
[[nodiscard]] std::string cleanRequestPath(const std::string& path);

} // namespace quorvel
