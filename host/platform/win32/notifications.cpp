#include "../notifications.h"

#include "win32.h"

#include <thread>

namespace quorvel::platform {
namespace {

// MB_ICONINFORMATION | MB_SETFOREGROUND | MB_TOPMOST.
constexpr UINT kMessageStyle = 0x00050040;
constexpr DWORD kMessageTimeLimitMs = 7000;

void present(const std::wstring& title, const std::wstring& message) {
    using TimedBox = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT, WORD, DWORD);
    using PlainBox = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
    static const auto timedBox = win32::boundFunction<TimedBox>(L"user32.dll", "MessageBoxTimeoutW");
    static const auto plainBox = win32::boundFunction<PlainBox>(L"user32.dll", "MessageBoxW");
    if (timedBox != nullptr) {
        timedBox(nullptr, message.c_str(), title.c_str(), kMessageStyle, 0, kMessageTimeLimitMs);
    } else if (plainBox != nullptr) {
        plainBox(nullptr, message.c_str(), title.c_str(), kMessageStyle);
    }
}

} // namespace

void showNotificationInBackground(const std::string& title, const std::string& message) {
    std::thread(present, win32::wide(title), win32::wide(message)).detach();
}

} // namespace quorvel::platform
