// One host per user session: the instance lock taken at start, and what a second start does
// instead of opening a second window (bring the running one forward).
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "error.h"
#include "platform/instance_lock.h"

namespace quorvel {

struct SingleInstance {
    bool anotherInstance = false;   // another process holds the lock
    platform::InstanceLock lock;    // release() is always allowed; it gives the lock up if held
    std::optional<Error> error;     // the lock could not be taken; the start goes on without it
};

// Takes the per-user lock "Quorvel_Current" (Windows: the mutex "Local\Quorvel_Current"; POSIX: a
// lock file in $XDG_RUNTIME_DIR, else one named with the user id in the temporary folder).
[[nodiscard]] SingleInstance acquireSingleInstance();

// Brings the running instance's window forward: a window titled exactly "Quorvel — 1.0.4" (any
// visibility), else the first visible window whose title isQuorvelWindowTitle accepts. Returns
// whether one was found and restored.
[[nodiscard]] bool activateExistingWindow();

// A title of this program's window in any version: lower-cased (full Unicode mapping) and trimmed,
// it begins with "quorvel —".
[[nodiscard]] bool isQuorvelWindowTitle(std::string_view title);

// The full Unicode lower-case mapping of UTF-8 text (Unicode 14); invalid bytes stay as they are.
[[nodiscard]] std::string lowerCaseFull(std::string_view text);

} // namespace quorvel
