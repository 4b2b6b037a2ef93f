/*
 * Shows a modal error box and returns once the user closes it; if the function cannot be found,
 * nothing is shown and the caller is not told.
 */
#include "../message_box.h"

#include "win32.h"

namespace quorvel::platform {

void showErrorBox(const std::string& caption, const std::string& text) {
    using MessageBoxWFunction = int(WINAPI*)(HWND, LPCWSTR, LPCWSTR, UINT);
    static const auto messageBox = win32::boundFunction<MessageBoxWFunction>(L"user32.dll", "MessageBoxW");
    if (messageBox == nullptr) return;
    messageBox(nullptr, win32::wide(text).c_str(), win32::wide(caption).c_str(), MB_ICONERROR);
}

} // namespace quorvel::platform
