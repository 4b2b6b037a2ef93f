/*
 * Shows a desktop message by trying notifier programs in order of preference until one counts as
 * having shown it. All attempts share one deadline, and their failures are gathered into the final
 * error. Each started child is handed to a detached thread that reaps it, while the caller waits
 * on a future for a bounded time.
 */
#include "../notifications.h"

#include <algorithm>
#include <future>
#include <initializer_list>
#include <memory>
#include <thread>
#include <vector>

#include "../process.h"

namespace quorvel::platform {
namespace {

using Clock = std::chrono::steady_clock;

struct Presenter {
    const char* program;
    std::vector<std::string> arguments;
    std::initializer_list<int> shownCodes;  // exit codes that mean the message was shown
    bool runsWhileShown;                    // its window is the message: running means shown
};

// The child's end, or nothing when `limit` passed first; the waiting thread then keeps the child
// and reaps it whenever it ends.
std::optional<Status> waitAtMost(ChildProcess child, std::chrono::milliseconds limit) {
    // The thread shares ownership of the promise, so it can still set the value after the caller
    // has given up and returned.
    auto verdict = std::make_shared<std::promise<Status>>();
    auto ended = verdict->get_future();
    std::thread([verdict, child = std::move(child)]() mutable { verdict->set_value(child.wait()); }).detach();
    if (ended.wait_for(limit) != std::future_status::ready) return std::nullopt;
    return ended.get();
}

bool shownBy(const Presenter& presenter, const Status& ended) {
    for (const int code : presenter.shownCodes) {
        // Code 0 matches a successful status. Other codes are matched against the text
        // ChildProcess::wait builds, such as "exit status 5", so the two wordings must stay the
        // same.
        if (code == 0 ? ended.has_value() : !ended && ended.error().message() == "exit status " + std::to_string(code)) {
            return true;
        }
    }
    return false;
}

// Clamped at zero, so a passed deadline never yields a negative wait; less than one millisecond
// also counts as zero.
std::chrono::milliseconds left(Clock::time_point deadline) {
    return std::max(std::chrono::milliseconds(0),
                    std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()));
}

} // namespace

Status showNotification(const std::string& title, const std::string& message, std::chrono::milliseconds timeLimit) {
    const Presenter presenters[] = {
        {"notify-send", {"--app-name=Quorvel", "--expire-time=7000", "--", title, message}, {0}, false},
        // zenity answers 5 when its time-out closed the box.
        {"zenity", {"--info", "--no-markup", "--timeout=7", "--title=" + title, "--text=" + message}, {0, 5}, true},
        {"xmessage", {"-center", "-timeout", "7", "-title", title, message}, {0}, true},
    };
    const auto deadline = Clock::now() + timeLimit;
    std::string failures;
    for (const auto& presenter : presenters) {
        if (!findOnPath(presenter.program)) continue;
        const std::string name = presenter.program;
        if (!failures.empty()) failures += "; ";
        if (left(deadline).count() == 0) {
            failures += name + ": no time left";
            break;
        }
        ProcessOptions options;
        options.program = presenter.program;
        options.arguments = presenter.arguments;
        auto child = startProcess(options);
        if (!child) {
            failures += name + ": " + child.error().message();
            continue;
        }
        // Read before the move below, which leaves the child object with id 0.
        const long id = child->id();
        // A window program only has to survive the settle time, while notify-send must finish and
        // may use all the time that remains.
        const auto wait = presenter.runsWhileShown ? std::min(kNotificationSettleTime, left(deadline)) : left(deadline);
        const auto ended = waitAtMost(std::move(*child), wait);
        if (!ended) {
            // The window stays open after this return; the detached thread collects the program
            // when it closes.
            if (presenter.runsWhileShown) return {};
            terminateProcessTree(id);
            failures += name + ": no answer in time";
            continue;
        }
        if (shownBy(presenter, *ended)) return {};
        failures += name + ": " + (*ended ? std::string("exit status 0") : ended->error().message());
    }
    if (failures.empty()) return fail("no notifier found (notify-send, zenity or xmessage)");
    return fail("notification not shown: " + failures);
}

} // namespace quorvel::platform
