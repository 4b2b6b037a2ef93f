#include "instance_lock.h"

#include <utility>

namespace quorvel::platform {

// Moving hands the native lock over; release() is the per-system part.
InstanceLock::InstanceLock(InstanceLock&& other) noexcept : native_(std::exchange(other.native_, kNone)) {}

InstanceLock& InstanceLock::operator=(InstanceLock&& other) noexcept {
    if (this != &other) {
        release();
        native_ = std::exchange(other.native_, kNone);
    }
    return *this;
}

} // namespace quorvel::platform
