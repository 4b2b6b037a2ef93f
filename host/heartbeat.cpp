/*
 * Records the client's signs of life under one mutex and turns them into the decision to end the
 * host. Callers on other threads update the tracker or fire an exit signal, and each such change
 * wakes its condition variable. The wait loop takes one locked snapshot per tick and passes it to
 * a pure function that compares steady-clock ages with the configured limits, so wall-clock
 * changes cannot end a session.
 */
#include "heartbeat.h"

#include <thread>

namespace quorvel {

void HeartbeatTracker::Touch() {
    {
        std::lock_guard lock(mu);
        seen = true;
        last = std::chrono::steady_clock::now();
        closingAt.reset();
    }
    changed.notify_all();
}

void HeartbeatTracker::Refresh() {
    {
        std::lock_guard lock(mu);
        seen = true;
        last = std::chrono::steady_clock::now();
    }
    changed.notify_all();
}

void HeartbeatTracker::RequestClose() {
    {
        std::lock_guard lock(mu);
        seen = true;
        closingAt = std::chrono::steady_clock::now();
    }
    changed.notify_all();
}

// Sends no notification: waiters only wait for seen to become true, and clearing it can't satisfy
// them.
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

bool HeartbeatTracker::WaitUntilSeen(SteadyTime deadline) const {
    std::unique_lock lock(mu);
    // The predicate is tested before blocking and again at the deadline, so an earlier Touch()
    // returns true at once and spurious wakeups are absorbed.
    return changed.wait_until(lock, deadline, [this] { return seen; });
}

void touchHeartbeat(HeartbeatTracker* tracker) {
    if (tracker != nullptr) tracker->Touch();
}

void refreshHeartbeat(HeartbeatTracker* tracker) {
    if (tracker != nullptr) tracker->Refresh();
}

void ExitSignal::fire(std::optional<Error> result) {
    {
        std::lock_guard lock(mutex_);
        // Keeps the first result: a later fire must not overwrite what a waiter may already have
        // read.
        if (fired_) return;
        fired_ = true;
        result_ = std::move(result);
    }
    changed_.notify_all();
}

bool ExitSignal::fired() const {
    std::lock_guard lock(mutex_);
    return fired_;
}

std::optional<Error> ExitSignal::result() const {
    std::lock_guard lock(mutex_);
    return result_;
}

bool ExitSignal::waitUntil(SteadyTime deadline) const {
    std::unique_lock lock(mutex_);
    return changed_.wait_until(lock, deadline, [this] { return fired_; });
}

namespace {

enum class Decision { Wait, Ended };

Decision decide(const HeartbeatSnapshot& snapshot, SteadyTime now, SteadyTime started, bool browserExited,
                const LifecycleTiming& timing) {
    if (snapshot.closingAt && now - *snapshot.closingAt >= timing.closingGrace) return Decision::Ended;
    if (snapshot.seen) {
        // With a closing notice pending, only the grace check above can end the wait, even if last
        // is long past idleLimit.
        const bool silent = !snapshot.closingAt && snapshot.last && now - *snapshot.last >= timing.idleLimit;
        return silent ? Decision::Ended : Decision::Wait;
    }
    // Both limits count from started, not from the browser's exit. With the defaults, an exit at
    // 10 s ends an unseen wait at 30 s, while an exit at 40 s ends it on the next tick.
    auto limit = timing.startLimit;
    if (browserExited && timing.startLimitAfterBrowserExit.count() > 0 &&
        timing.startLimitAfterBrowserExit < timing.startLimit) {
        limit = timing.startLimitAfterBrowserExit;
    }
    return now - started >= limit ? Decision::Ended : Decision::Wait;
}

} // namespace

void waitForClientWithConfig(const HeartbeatTracker* tracker, const ExitSignal& browserExit,
                             const LifecycleTiming& timing, const ExitSignal* stopRequest) {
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
        // Once fired, waitUntil() would return immediately and the loop would spin, so plain
        // sleeping keeps the pace.
        if (browserExited) std::this_thread::sleep_until(nextTick);
        const auto now = Clock::now();
        // A loop that fell behind (a suspended machine) takes one tick now, not a burst of them.
        nextTick += tick;
        if (nextTick <= now) nextTick = now + tick;

        if (stopRequest != nullptr && stopRequest->fired()) return;
        const HeartbeatSnapshot snapshot = tracker != nullptr ? tracker->Snapshot() : HeartbeatSnapshot{};
        if (decide(snapshot, now, started, browserExited, timing) == Decision::Ended) return;
    }
}

} // namespace quorvel
