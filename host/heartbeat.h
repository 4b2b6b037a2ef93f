// The client window's signs of life, shared by the API handlers, the browser launcher and the
// lifecycle wait. Every operation holds the record's lock; a null record is accepted everywhere and
// reads as "nothing seen".
#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace quorvel {

using SteadyTime = std::chrono::steady_clock::time_point;

struct HeartbeatSnapshot {
    bool seen = false;
    std::optional<SteadyTime> last;
    std::optional<SteadyTime> closingAt;
};

class HeartbeatTracker {
public:
    // A sign of life: seen, last = now, any pending closing notice cancelled.
    void Touch();
    // The page announced it is going away: seen, closingAt = now; last unchanged.
    void RequestClose();
    // Back to "nothing seen" (before each browser attempt).
    void Reset();
    [[nodiscard]] HeartbeatSnapshot Snapshot() const;

private:
    mutable std::mutex mu;
    bool seen = false;
    std::optional<SteadyTime> last;
    std::optional<SteadyTime> closingAt;
};

void touchHeartbeat(HeartbeatTracker* tracker);

// Fires at most once; waiting on it with a deadline tells whether it has fired by then.
class ExitSignal {
public:
    void fire();
    [[nodiscard]] bool fired() const;
    // Waits until fired or the deadline passed; returns whether it has fired.
    bool waitUntil(SteadyTime deadline) const;

private:
    mutable std::mutex mutex_;
    mutable std::condition_variable changed_;
    bool fired_ = false;
};

struct LifecycleTiming {
    std::chrono::milliseconds tick{250};
    std::chrono::milliseconds startLimit{45'000};
    std::chrono::milliseconds closingGrace{1'500};
    std::chrono::milliseconds idleLimit{1'800'000};
    std::chrono::milliseconds startLimitAfterBrowserExit{30'000};
};

// Blocks until the client's lifecycle has ended: a closing notice left uncancelled for the closing
// grace, silence for the idle limit after the window was seen, or no sign of life within the start
// limit (shortened once the browser process has exited).
void waitForClientWithConfig(const HeartbeatTracker* tracker, const ExitSignal& browserExit,
                             const LifecycleTiming& timing);

} // namespace quorvel
