// Until the PIN record lands no PIN can be set up, so the lock is always open.
#include "security_manager.h"

namespace quorvel {

bool SecurityManager::enabled() const {
    std::lock_guard lock(mutex_);
    return enabled_;
}

bool SecurityManager::isUnlocked() const {
    std::lock_guard lock(mutex_);
    return unlocked_;
}

Result<std::shared_ptr<SecurityManager>> newSecurityManager(const std::filesystem::path&) {
    return std::make_shared<SecurityManager>();
}

bool requireUnlockedSecurity(Exchange&, const LocalAPI&) { return false; }

} // namespace quorvel
