// The heartbeat record and the lifecycle wait, with timings shrunk so each case runs in well
// under a second. Lower bounds are exact (the loop must not end early); upper bounds leave room for
// a busy machine.
#include <gtest/gtest.h>

#include <functional>
#include <thread>

#include "heartbeat.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using Milliseconds = std::chrono::milliseconds;

// Drives the heartbeat record, the exit signal and the wait loop that reads both, against the
// steady clock. Touch and RequestClose write to the record and fire writes to the signal, while
// waitForClientWithConfig blocks until these say that the window is gone. The loop is tested from
// a table: each row prepares the state before the loop, may change it from a second thread while
// the loop runs, and gives the bounds for the elapsed time.
constexpr auto kSlack = 200ms;

// duration_cast truncates, so 99.9 ms reads as 99 and fails a lower bound of 100: a part of a
// millisecond never helps a wait that ended too early.
Milliseconds since(Clock::time_point start) {
    return std::chrono::duration_cast<Milliseconds>(Clock::now() - start);
}

TEST(HeartbeatTracker, RecordsSignsOfLifeClosingNoticesAndResets) {
    HeartbeatTracker tracker;
    EXPECT_FALSE(tracker.Snapshot().seen);

    // The record is untouched here, so this shows that a closing notice alone sets seen while last
    // stays empty.
    tracker.RequestClose();
    auto snapshot = tracker.Snapshot();
    EXPECT_TRUE(snapshot.seen);
    EXPECT_TRUE(snapshot.closingAt);
    EXPECT_FALSE(snapshot.last) << "a closing notice is no sign of life";

    tracker.Touch();
    snapshot = tracker.Snapshot();
    EXPECT_TRUE(snapshot.last);
    EXPECT_FALSE(snapshot.closingAt) << "a sign of life cancels the closing notice";

    const auto touchedAt = *snapshot.last;
    tracker.RequestClose();
    // Comparing an optional with a plain value also fails when the optional is empty, so this
    // catches a last that was cleared as well as one that was moved.
    EXPECT_EQ(tracker.Snapshot().last, touchedAt) << "RequestClose leaves last unchanged";

    tracker.Reset();
    snapshot = tracker.Snapshot();
    EXPECT_FALSE(snapshot.seen);
    EXPECT_FALSE(snapshot.last);
    EXPECT_FALSE(snapshot.closingAt);

    touchHeartbeat(nullptr);  // a missing record is accepted
}

TEST(HeartbeatTracker, WaitUntilSeenWakesOnTheFirstSignOfLife) {
    HeartbeatTracker tracker;
    EXPECT_FALSE(tracker.WaitUntilSeen(Clock::now() + 20ms));
    std::thread toucher([&] {
        std::this_thread::sleep_for(30ms);
        tracker.Touch();
    });
    const auto start = Clock::now();
    // The 5 s deadline keeps a broken wake-up from hanging the test; the 1 s bound below shows
    // that Touch at about 30 ms ended the wait and not the deadline.
    EXPECT_TRUE(tracker.WaitUntilSeen(Clock::now() + 5s));
    EXPECT_LT(since(start), 1s);
    toucher.join();
}

TEST(ExitSignal, FiresOnceAndKeepsTheFirstResult) {
    ExitSignal signal;
    EXPECT_FALSE(signal.fired());
    EXPECT_FALSE(signal.waitUntil(Clock::now() + 5ms));
    signal.fire(Error("exit status 3"));
    // A second fire without an error must not replace the stored one, or a failed exit would later
    // read as a clean one.
    signal.fire();
    EXPECT_TRUE(signal.fired());
    // The deadline is already due, so a true result shows that a fired signal wins over an expired
    // deadline.
    EXPECT_TRUE(signal.waitUntil(Clock::now()));
    ASSERT_TRUE(signal.result());
    EXPECT_EQ(signal.result()->message(), "exit status 3");
}

// One scenario of the waiting loop: what happens to the record and the browser while it runs.
struct LifecycleCase {
    const char* name;
    LifecycleTiming timing;
    // Either function may be nullptr, which leaves the std::function empty; the runner tests for
    // that because calling an empty one throws.
    std::function<void(HeartbeatTracker&, ExitSignal&)> before;  // on the test thread, before the loop
    std::function<void(HeartbeatTracker&, ExitSignal&)> during;  // on a second thread, while it runs
    Milliseconds atLeast;
    Milliseconds atMost;
};

// The values are positional: tick, start limit while nothing was seen, grace after a closing
// notice, idle limit since the last sign of life, and limit after the browser's exit while nothing
// was seen. The start limit of 400 ms lies above the upper bounds of the rows that expect 100 ms
// (100 + 10 + 200 = 310) or 150 ms (360), so a loop that ended only there would fail them.
constexpr LifecycleTiming kFast{10ms, 400ms, 100ms, 150ms, 100ms};

void sleepMs(int milliseconds) { std::this_thread::sleep_for(Milliseconds(milliseconds)); }

// Each upper bound is the expected end plus one tick of 10 ms plus kSlack, because a limit that
// passes between two checks is noticed at the next one. The last row shows the same from below:
// its start limit is 1 ms, yet the loop may not end before its first tick of 250 ms.
const LifecycleCase kLifecycleCases[] = {
    {"closing notice without a later sign of life ends after the grace plus at most one tick", kFast,
     [](HeartbeatTracker& record, ExitSignal&) {
         record.Touch();
         record.RequestClose();
     },
     nullptr, 100ms, 110ms + kSlack},
    {"a heartbeat after the closing notice cancels it; a later notice starts a new grace",
     {10ms, 400ms, 100ms, 10'000ms, 100ms},
     [](HeartbeatTracker& record, ExitSignal&) {
         record.Touch();
         record.RequestClose();
     },
     [](HeartbeatTracker& record, ExitSignal&) {
         // The first grace would end at 100 ms, so the Touch at 60 ms comes in time to cancel it.
         // The second notice follows at 60 + 150 = 210 ms and its grace ends at 310 ms. The idle
         // limit of 10 s keeps silence from ending the loop first.
         sleepMs(60);
         record.Touch();
         sleepMs(150);
         record.RequestClose();
     },
     310ms, 320ms + kSlack},
    {"silence after the window was seen ends at the idle limit", kFast,
     [](HeartbeatTracker& record, ExitSignal&) { record.Touch(); }, nullptr, 150ms, 160ms + kSlack},
    {"heartbeats keep it going past the idle limit", kFast, [](HeartbeatTracker& record, ExitSignal&) { record.Touch(); },
     [](HeartbeatTracker& record, ExitSignal&) {
         // Beats 50 ms apart stay well inside the idle limit of 150 ms. The sixth comes no earlier
         // than 300 ms, and the silence after it lasts until 450 ms.
         for (int beat = 0; beat < 6; ++beat) {
             sleepMs(50);
             record.Touch();
         }
     },
     300ms + 150ms, 460ms + kSlack},
    {"a browser that exits after the window was seen does not end it; silence does", kFast,
     [](HeartbeatTracker& record, ExitSignal& browser) {
         record.Touch();
         // Once the window was seen, the 100 ms limit after exit no longer applies; the lower
         // bound of 150 ms would catch a loop that still used it.
         browser.fire();
     },
     nullptr, 150ms, 160ms + kSlack},
    {"a closing notice inside its grace outlasts the idle limit", {10ms, 400ms, 300ms, 100ms, 100ms},
     [](HeartbeatTracker& record, ExitSignal&) {
         record.Touch();
         // Silence reaches the idle limit at 100 ms, but the pending notice holds the loop until
         // its own grace of 300 ms is over.
         record.RequestClose();
     },
     nullptr, 300ms, 310ms + kSlack},
    {"never touched, browser still running: the start limit", kFast, nullptr, nullptr, 400ms, 410ms + kSlack},
    {"never touched, browser exited at once: the shorter limit after exit", kFast,
     [](HeartbeatTracker&, ExitSignal& browser) { browser.fire(Error("exit status 1")); }, nullptr, 100ms,
     110ms + kSlack},
    {"never touched, browser exits later: the limit after exit counts from the start", kFast, nullptr,
     [](HeartbeatTracker&, ExitSignal& browser) {
         // The exit at 50 ms makes the 100 ms limit apply, counted from the start of the loop: the
         // end is due at 100 ms, not at 50 + 100 = 150.
         sleepMs(50);
         browser.fire();
     },
     100ms, 110ms + kSlack},
    {"a limit after exit that is not shorter is ignored", {10ms, 200ms, 100ms, 150ms, 300ms},
     [](HeartbeatTracker&, ExitSignal& browser) { browser.fire(); }, nullptr, 200ms, 210ms + kSlack},
    {"a limit after exit of 0 is ignored", {10ms, 200ms, 100ms, 150ms, 0ms},
     [](HeartbeatTracker&, ExitSignal& browser) { browser.fire(); }, nullptr, 200ms, 210ms + kSlack},
    {"a tick of 0 means 250 ms", {0ms, 1ms, 100ms, 150ms, 100ms}, nullptr, nullptr, 250ms, 260ms + kSlack},
};

TEST(WaitForClientWithConfig, EndsExactlyWhenTheRecordSaysTheWindowIsGone) {
    for (const auto& c : kLifecycleCases) {
        SCOPED_TRACE(c.name);
        HeartbeatTracker record;
        ExitSignal browser;
        if (c.before) c.before(record, browser);
        // Taken before the second thread starts, so the sleeps of that thread lie wholly inside
        // the measured time.
        const auto start = Clock::now();
        std::thread during;
        if (c.during) during = std::thread([&] { c.during(record, browser); });
        waitForClientWithConfig(&record, browser, c.timing);
        const auto elapsed = since(start);
        // The thread uses record and browser by reference, so it must end before this round
        // destroys them. Joining after elapsed was read keeps its remaining work out of the
        // measurement; rows without a thread leave during not joinable.
        if (during.joinable()) during.join();
        EXPECT_GE(elapsed, c.atLeast);
        EXPECT_LE(elapsed, c.atMost);
    }
}

TEST(WaitForClientWithConfig, AMissingRecordReadsAsNothingSeen) {
    ExitSignal browser;
    const auto start = Clock::now();
    // With no record and no browser exit, the start limit of 80 ms is what ends the loop.
    waitForClientWithConfig(nullptr, browser, {10ms, 80ms, 100ms, 150ms, 100ms});
    EXPECT_GE(since(start), 80ms);
}

TEST(WaitForClientWithConfig, AStopRequestEndsItAtTheNextTick) {
    HeartbeatTracker record;
    record.Touch();
    ExitSignal browser;
    ExitSignal stop;
    std::thread requester([&] {
        // At 50 ms the start and idle limits of 10 s are still far off and neither a closing
        // notice nor a browser exit is pending, which leaves the stop as the reason to end.
        sleepMs(50);
        stop.fire();
    });
    const auto start = Clock::now();
    waitForClientWithConfig(&record, browser, {10ms, 10'000ms, 1'000ms, 10'000ms, 100ms}, &stop);
    requester.join();
    EXPECT_GE(since(start), 50ms);
    // Without the stop it would wait for the 1 s check at the least; a loaded machine (or Wine)
    // may well take a few hundred milliseconds to wake the waiter.
    EXPECT_LT(since(start), 900ms);
}

} // namespace
} // namespace quorvel
