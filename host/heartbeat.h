// The client window's signs of life, shared by the API handlers, the browser launcher and the
// lifecycle wait. Every operation holds the record's lock; a null record is accepted everywhere and
// reads as "nothing seen".
#pragma once

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

#include "error.h"

namespace quorvel {

using SteadyTime = std::chrono::steady_clock::time_point;

struct HeartbeatSnapshot {
    bool seen = false;
    std::optional<SteadyTime> last;
    std::optional<SteadyTime> closingAt;
};

class HeartbeatTracker {
public:
    // A sign of life: seen, last = now, any pending closing notice cancelled. Only the page's own
    // reports (its heartbeat and its request for the bridge script) give it: they come from a page
    // that is showing, never from one that is leaving.
    void Touch();
    // Activity that may be part of the page leaving (its last save, a read): seen, last = now, but a
    // pending closing notice stands, so a window closed right after a change still ends the host.
    void Refresh();
    // The page announced it is going away: seen, closingAt = now; last unchanged.
    void RequestClose();
    // Back to "nothing seen" (before each browser attempt).
    void Reset();
    // All three fields, copied in one locked step.
    [[nodiscard]] HeartbeatSnapshot Snapshot() const;
    // Blocks until the record shows `seen` or the deadline passed; returns whether it is seen.
    // Lets a waiter react to the first sign of life at once instead of at its next check.
    bool WaitUntilSeen(SteadyTime deadline) const;

private:
    mutable std::mutex mu;
    mutable std::condition_variable changed;
    bool seen = false;
    std::optional<SteadyTime> last;
    std::optional<SteadyTime> closingAt;
};

// Touch() and Refresh() on a record that may be missing.
void touchHeartbeat(HeartbeatTracker* tracker);
void refreshHeartbeat(HeartbeatTracker* tracker);

// A one-shot signal carrying a result: fired once (for a browser process: when it has ended, with
// its exit error or none for a clean exit) and fired for good; later fires are ignored.
class ExitSignal {
public:
    void fire(std::optional<Error> result = std::nullopt);
    [[nodiscard]] bool fired() const;
    // The result the signal fired with; nullopt before it fired or for a clean exit.
    [[nodiscard]] std::optional<Error> result() const;
    // Waits until fired or the deadline passed; returns whether it has fired.
    bool waitUntil(SteadyTime deadline) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool fired_ = false;
    std::optional<Error> result_;
};

struct LifecycleTiming {
    std::chrono::milliseconds tick{250};  // 0 or less means 250 ms
    std::chrono::milliseconds startLimit{45'000};
    std::chrono::milliseconds closingGrace{1'500};
    std::chrono::milliseconds idleLimit{1'800'000};
    std::chrono::milliseconds startLimitAfterBrowserExit{30'000};
};

// Blocks until the client's lifecycle has ended. On every tick, in this order: a closing notice
// left uncancelled for the closing grace ends it; once the window was seen, silence for the idle
// limit ends it (a pending closing notice keeps waiting); while nothing was seen, the start limit
// ends it, replaced by the shorter limit after browser exit once `browserExit` has fired.
// `stopRequest` (optional) is the system asking the host to end: it ends the wait at the next tick.
void waitForClientWithConfig(const HeartbeatTracker* tracker, const ExitSignal& browserExit,
                             const LifecycleTiming& timing, const ExitSignal* stopRequest = nullptr);

} // namespace quorvel
