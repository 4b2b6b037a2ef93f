#include "heartbeat.h"

#include <thread>

namespace quorvel {

void HeartbeatTracker::Touch() {
    std::lock_guard lock(mu);
    seen = true;
    last = std::chrono::steady_clock::now();
    closingAt.reset();
}

void HeartbeatTracker::RequestClose() {
    std::lock_guard lock(mu);
    seen = true;
    closingAt = std::chrono::steady_clock::now();
}

void HeartbeatTracker::Reset() {
    std::lock_guard lock(mu);
    seen = false;
    last.reset();
    closingAt.reset();
}

HeartbeatSnapshot HeartbeatTracker::Snapshot() const {
    std::lock_guard lock(mu);
    return {seen, last, closingAt};
}

void touchHeartbeat(HeartbeatTracker* tracker) {
    if (tracker != nullptr) tracker->Touch();
}

void ExitSignal::fire() {
    {
        std::lock_guard lock(mutex_);
        fired_ = true;
    }
    changed_.notify_all();
}

bool ExitSignal::fired() const {
    std::lock_guard lock(mutex_);
    return fired_;
}

bool ExitSignal::waitUntil(SteadyTime deadline) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [this] { return fired_; });
}

void waitForClientWithConfig(const HeartbeatTracker* tracker, const ExitSignal& browserExit,
                             const LifecycleTiming& timing) {
    using Clock = std::chrono::steady_clock;
    const auto tick = timing.tick.count() > 0 ? timing.tick : std::chrono::milliseconds(250);
    const auto started = Clock::now();
    auto nextTick = started + tick;
    bool browserExited = false;
    for (;;) {
        if (!browserExited && browserExit.waitUntil(nextTick)) {
            // The exit signal fires once; from here on only ticks wake the loop.
            browserExited = true;
            continue;
        }
        if (browserExited) std::this_thread::sleep_until(nextTick);
        nextTick += tick;

        const auto now = Clock::now();
        const HeartbeatSnapshot snapshot = tracker != nullptr ? tracker->Snapshot() : HeartbeatSnapshot{};
        if (snapshot.closingAt && now - *snapshot.closingAt >= timing.closingGrace) return;
        if (snapshot.seen) {
            if (!snapshot.closingAt && snapshot.last && now - *snapshot.last >= timing.idleLimit) return;
            continue;
        }
        auto limit = timing.startLimit;
        if (browserExited && timing.startLimitAfterBrowserExit.count() > 0 &&
            timing.startLimitAfterBrowserExit < timing.startLimit) {
            limit = timing.startLimitAfterBrowserExit;
        }
        if (now - started >= limit) return;
    }
}

} // namespace quorvel
