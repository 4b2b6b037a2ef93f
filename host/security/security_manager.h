// The PIN lock: whether a PIN is set up, whether this run has unlocked it, and the lock gate that
// answers 423 on data routes while it is closed.
#pragma once

#include <filesystem>
#include <memory>
#include <mutex>

#include "../error.h"
#include "../server/http.h"
#include "../server/local_api.h"

namespace quorvel {

class SecurityManager {
public:
    [[nodiscard]] bool enabled() const;
    [[nodiscard]] bool isUnlocked() const;

private:
    mutable std::mutex mutex_;
    bool enabled_ = false;
    bool unlocked_ = true;
};

// Opens the PIN record of the Data folder.
[[nodiscard]] Result<std::shared_ptr<SecurityManager>> newSecurityManager(const std::filesystem::path& dataDir);

// The lock gate. Returns true when it has answered (the lock is closed) and the route must stop.
[[nodiscard]] bool requireUnlockedSecurity(Exchange& exchange, const LocalAPI& api);

} // namespace quorvel
