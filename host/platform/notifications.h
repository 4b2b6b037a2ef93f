// Short system messages for the client's reminders. Each message is shown by its own background
// thread, so the caller returns at once and several may be on screen together. Windows: a topmost
// information box without owner, closed after 7 seconds (MessageBoxTimeoutW, else MessageBoxW).
// Linux desktop: notify-send, else zenity, else xmessage, each started from an argument vector.
#pragma once

#include <string>

namespace quorvel::platform {

// Starts showing the message; display failures are never reported.
void showNotificationInBackground(const std::string& title, const std::string& message);

} // namespace quorvel::platform
