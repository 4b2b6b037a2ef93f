// The launcher's wait for the page's first sign of life: confirmed at once when it comes, and the
// three failure texts by what the browser process did meanwhile.
#include <gtest/gtest.h>

#include <thread>

#include "browser_launcher.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// Each test plays both the page and the browser process: Touch() on the HeartbeatTracker is the
// page's sign of life, fire() on the ExitSignal is the end of the process. A touch before or
// during the wait gives success. Without one the call runs to its limit, and the state of the
// signal then picks the error text. The page threads use locals by reference, so they are joined
// before those locals go away.
TEST(WaitForFirstHeartbeat, ConfirmsAsSoonAsTheRecordIsTouched) {
    HeartbeatTracker record;
    ExitSignal exited;
    std::thread page([&] {
        std::this_thread::sleep_for(30ms);
        record.Touch();
    });
    const auto start = Clock::now();
    EXPECT_TRUE(waitForFirstHeartbeat(&record, exited, 5s, 1s)) << "a check interval of 1 s must not delay it";
    // The touch comes after about 30 ms. A wait that looked only once per 1 s interval would end
    // past 900 ms and fail here.
    EXPECT_LT(Clock::now() - start, 900ms);
    page.join();

    EXPECT_TRUE(waitForFirstHeartbeat(&record, exited, 0ms)) << "a record seen before the wait";
}

TEST(WaitForFirstHeartbeat, FailsAtTheLimitWithWhatTheProcessDid) {
    const struct {
        const char* name;
        bool exits;
        std::optional<Error> exitError;
        const char* error;
    } cases[] = {
        {"still running", false, std::nullopt, "окно браузера не подтвердило загрузку интерфейса"},
        {"ended cleanly", true, std::nullopt, "процесс браузера завершился, но окно не загрузило интерфейс"},
        {"ended with an error", true, Error("exit status 21"), "процесс браузера завершился: exit status 21"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        HeartbeatTracker record;
        ExitSignal exited;
        // Fired before the wait starts; an empty exitError means a clean end.
        if (c.exits) exited.fire(c.exitError);
        const auto start = Clock::now();
        auto result = waitForFirstHeartbeat(&record, exited, 120ms, 20ms);
        EXPECT_GE(Clock::now() - start, 120ms) << "an ended process still gets the full wait";
        ASSERT_FALSE(result);
        EXPECT_EQ(result.error().message(), c.error);
    }
}

TEST(WaitForFirstHeartbeat, APageThatArrivesAfterTheProcessEndedStillConfirms) {
    HeartbeatTracker record;
    ExitSignal exited;
    exited.fire();
    std::thread page([&] {
        std::this_thread::sleep_for(40ms);
        record.Touch();
    });
    EXPECT_TRUE(waitForFirstHeartbeat(&record, exited, 2s, 20ms));
    page.join();
}

} // namespace
} // namespace quorvel
