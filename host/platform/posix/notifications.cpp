#include "../notifications.h"

#include <initializer_list>
#include <thread>
#include <vector>

#include "../process.h"

namespace quorvel::platform {
namespace {

struct Presenter {
    const char* program;
    std::vector<std::string> arguments;
    std::initializer_list<int> shownCodes;  // exit codes that mean the message was shown
};

void present(const std::string& title, const std::string& message) {
    const Presenter presenters[] = {
        {"notify-send", {"--app-name=Quorvel", "--expire-time=7000", "--", title, message}, {0}},
        // zenity answers 5 when its time-out closed the box.
        {"zenity", {"--info", "--no-markup", "--timeout=7", "--title=" + title, "--text=" + message}, {0, 5}},
        {"xmessage", {"-center", "-timeout", "7", "-title", title, message}, {0}},
    };
    for (const auto& presenter : presenters) {
        if (!findOnPath(presenter.program)) continue;
        ProcessOptions options;
        options.program = presenter.program;
        options.arguments = presenter.arguments;
        const auto code = runAndWait(options);
        if (!code) continue;
        for (const int shown : presenter.shownCodes) {
            if (*code == shown) return;
        }
    }
}

} // namespace

void showNotificationInBackground(const std::string& title, const std::string& message) {
    std::thread(present, title, message).detach();
}

} // namespace quorvel::platform
