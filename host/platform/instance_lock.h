// A per-user, per-session lock object whose existence marks a running instance. It is never
// waited on: taking it either succeeds at once or reports that another process holds it.
#pragma once

#include <optional>
#include <string>

#include "../error.h"

namespace quorvel::platform {

struct InstanceLockAttempt;
InstanceLockAttempt takeInstanceLock(const std::string& name);

// What a lock attempt hands back. Releasing is always allowed: it gives the lock up when this
// process holds it and does nothing otherwise. The destructor releases too.
class InstanceLock {
public:
    InstanceLock() = default;
    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock() { release(); }

    [[nodiscard]] bool held() const { return native_ != kNone; }
    void release();

private:
    friend InstanceLockAttempt takeInstanceLock(const std::string& name);
    static constexpr long long kNone = -1;
    explicit InstanceLock(long long native) : native_(native) {}
    long long native_ = kNone;  // Windows: the mutex handle; POSIX: the lock file's descriptor
};

struct InstanceLockAttempt {
    bool heldElsewhere = false;  // another process holds the lock
    InstanceLock lock;           // held when neither heldElsewhere nor error is set
    std::optional<Error> error;  // the lock could not be taken or tested at all
};

// Windows: CreateMutexW(no security attributes, not initially owned, "Local\<name>"), bound by
// name from kernel32.dll; ERROR_ALREADY_EXISTS means another instance (the new handle is closed at
// once). POSIX: an exclusive, non-blocking flock on "<name>.lock" in $XDG_RUNTIME_DIR, else on
// "<name>-<uid>.lock" in the system temporary folder, so two users never share one; the file is
// opened without following links and never handed to child processes.
[[nodiscard]] InstanceLockAttempt takeInstanceLock(const std::string& name);

} // namespace quorvel::platform
