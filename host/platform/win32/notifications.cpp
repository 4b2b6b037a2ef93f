#include "../notifications.h"

#include "win32.h"

#include <algorithm>
#include <future>
#include <memory>
#include <thread>

namespace quorvel::platform {
namespace {

// MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST.
constexpr UINT kMessageStyle = 0x00050040;
constexpr DWORD kMessageTimeLimitMs = 7000;

using TimedBox = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT, WORD, DWORD);
using PlainBox = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);

// The box's end: success once it was shown and closed, the system's error when it never showed.
Status present(const std::wstring& title, const std::wstring& message) {
    static const auto timedBox = win32::boundFunction<TimedBox>(L"user32.dll", "MessageBoxTimeoutW");
    static const auto plainBox = win32::boundFunction<PlainBox>(L"user32.dll", "MessageBoxW");
    if (timedBox != nullptr) {
        if (timedBox(nullptr, message.c_str(), title.c_str(), kMessageStyle, 0, kMessageTimeLimitMs) == 0) {
            return std::unexpected(win32::lastError("MessageBoxTimeoutW"));
        }
        return {};
    }
    if (plainBox(nullptr, message.c_str(), title.c_str(), kMessageStyle) == 0) {
        return std::unexpected(win32::lastError("MessageBoxW"));
    }
    return {};
}

} // namespace

Status showNotification(const std::string& title, const std::string& message, std::chrono::milliseconds timeLimit) {
    if (win32::boundFunction<TimedBox>(L"user32.dll", "MessageBoxTimeoutW") == nullptr &&
        win32::boundFunction<PlainBox>(L"user32.dll", "MessageBoxW") == nullptr) {
        return fail("no notifier found (MessageBoxW)");
    }
    // The box runs on a thread of its own and stays as long as it is shown; one that has not
    // failed by the settling time is on screen.
    auto verdict = std::make_shared<std::promise<Status>>();
    auto ended = verdict->get_future();
    std::thread([verdict, wideTitle = win32::wide(title), wideMessage = win32::wide(message)] {
        verdict->set_value(present(wideTitle, wideMessage));
    }).detach();
    if (ended.wait_for(std::min(kNotificationSettleTime, timeLimit)) != std::future_status::ready) return {};
    auto status = ended.get();
    if (!status) return fail("notification not shown: " + status.error().message());
    return {};
}

} // namespace quorvel::platform
