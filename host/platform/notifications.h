// Short system messages for the client's reminders. The caller learns whether the message could be
// shown: the presenter runs in the background and the call waits for its verdict, at most the time
// limit. Windows: a topmost information box without owner, closed after 7 seconds
// (MessageBoxTimeoutW, else MessageBoxW); a box still open after a short settling time was shown.
// Linux desktop: notify-send, else zenity, else xmessage, each started from an argument vector;
// notify-send has shown the message when it exits with 0, while zenity and xmessage stay running
// as long as their window is shown, so one still running after the settling time was shown.
#pragma once

#include <chrono>
#include <string>

#include "../error.h"

namespace quorvel::platform {

// A presenter that has not failed after this long is showing its message.
inline constexpr std::chrono::milliseconds kNotificationSettleTime{1500};

// Shows the message; fails with the reason when no presenter could show it, naming each one that
// was tried and how it failed ("no notifier found" when none is installed). Never waits longer
// than `timeLimit`; a presenter without an answer by then is ended and counts as failed.
[[nodiscard]] Status showNotification(const std::string& title, const std::string& message,
                                      std::chrono::milliseconds timeLimit);

} // namespace quorvel::platform
