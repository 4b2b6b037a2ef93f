// The run's server record: built once when the server starts, read-only afterwards and shared by
// every handler without a lock (the heartbeat record and the PIN lock carry their own locks).
#pragma once

#include <filesystem>
#include <memory>
#include <string>

namespace quorvel {

class HeartbeatTracker;
class SecurityManager;
namespace sync {
class SyncStore;
}

struct LocalAPI {
    std::string BaseURL;       // "http://127.0.0.1:<port>"
    std::string Host;          // "127.0.0.1:<port>"
    std::string Token;         // API token, 64 lowercase hex digits, new every run
    std::string LaunchSecret;  // exchanged for the qv_session cookie; independent of Token
    std::filesystem::path DataDir;
    std::filesystem::path BackupDir;
    std::filesystem::path AppBase;
    std::shared_ptr<HeartbeatTracker> Heartbeat;
    std::shared_ptr<SecurityManager> Security;
    std::shared_ptr<sync::SyncStore> Sync;  // sync through a shared folder (host/sync)
};

} // namespace quorvel
