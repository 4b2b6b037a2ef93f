/*
 * Finds a top-level window by title and asks the system to bring it forward. An exact title lookup
 * comes first; only if it finds nothing are the windows enumerated and their titles offered to the
 * caller's predicate. The user32 functions are bound once and shared by the search and the
 * enumeration callback, and the search starts only when all of them were found.
 */
#include "../window_focus.h"

#include <vector>

#include "win32.h"

namespace quorvel::platform {
namespace {

using FindWindowWFunction = HWND(WINAPI*)(LPCWSTR, LPCWSTR);
using EnumWindowsFunction = BOOL(WINAPI*)(WNDENUMPROC, LPARAM);
using IsWindowVisibleFunction = BOOL(WINAPI*)(HWND);
using GetWindowTextLengthWFunction = int(WINAPI*)(HWND);
using GetWindowTextWFunction = int(WINAPI*)(HWND, LPWSTR, int);
using ShowWindowFunction = BOOL(WINAPI*)(HWND, int);
using SetForegroundWindowFunction = BOOL(WINAPI*)(HWND);

// Counted in UTF-16 units, without the terminator.
constexpr int kTitleLimit = 512;

struct User32 {
    FindWindowWFunction findWindow = win32::boundFunction<FindWindowWFunction>(L"user32.dll", "FindWindowW");
    EnumWindowsFunction enumWindows = win32::boundFunction<EnumWindowsFunction>(L"user32.dll", "EnumWindows");
    IsWindowVisibleFunction isWindowVisible =
        win32::boundFunction<IsWindowVisibleFunction>(L"user32.dll", "IsWindowVisible");
    GetWindowTextLengthWFunction getWindowTextLength =
        win32::boundFunction<GetWindowTextLengthWFunction>(L"user32.dll", "GetWindowTextLengthW");
    GetWindowTextWFunction getWindowText = win32::boundFunction<GetWindowTextWFunction>(L"user32.dll", "GetWindowTextW");
    ShowWindowFunction showWindow = win32::boundFunction<ShowWindowFunction>(L"user32.dll", "ShowWindow");
    SetForegroundWindowFunction setForegroundWindow =
        win32::boundFunction<SetForegroundWindowFunction>(L"user32.dll", "SetForegroundWindow");

    // One missing function is enough to give up, since the callback calls its pointers without
    // checking them.
    [[nodiscard]] bool complete() const {
        return findWindow && enumWindows && isWindowVisible && getWindowTextLength && getWindowText && showWindow &&
               setForegroundWindow;
    }
};

const User32& user32() {
    static const User32 functions;
    return functions;
}

// Carries the predicate into the enumeration callback and the match back out. It borrows the
// predicate, which is fine because EnumWindows returns only after its callbacks are done.
struct Walk {
    const std::function<bool(std::string_view)>* accepts;
    HWND found = nullptr;
};

// Returning TRUE moves on to the next window, so every unsuitable window is skipped and not
// treated as an error.
BOOL CALLBACK examineWindow(HWND window, LPARAM parameter) {
    auto& walk = *reinterpret_cast<Walk*>(parameter);
    const auto& functions = user32();
    if (!functions.isWindowVisible(window)) return TRUE;
    const int length = functions.getWindowTextLength(window);
    if (length < 1 || length > kTitleLimit) return TRUE;
    // The extra unit holds the terminator that GetWindowTextW writes.
    std::vector<wchar_t> buffer(static_cast<std::size_t>(length) + 1);
    const int copied = functions.getWindowText(window, buffer.data(), length + 1);
    if (copied == 0) return TRUE;
    // The title can change between the two calls, so the text is cut to the number of units
    // copied, not to the measured length.
    if (!(*walk.accepts)(win32::utf8(std::wstring_view(buffer.data(), static_cast<std::size_t>(copied))))) return TRUE;
    walk.found = window;
    // Stops the enumeration, so the first accepted window wins. EnumWindows then returns FALSE as
    // well, which is why the caller looks at found instead of its result.
    return FALSE;
}

} // namespace

bool activateTopLevelWindow(const std::string& exactTitle, const std::function<bool(std::string_view)>& accepts) {
    const auto& functions = user32();
    if (!functions.complete()) return false;
    const std::wstring title = win32::wide(exactTitle);
    // A null class name matches windows of any class.
    HWND window = functions.findWindow(nullptr, title.c_str());
    if (window == nullptr) {
        Walk walk{&accepts};
        functions.enumWindows(examineWindow, reinterpret_cast<LPARAM>(&walk));
        window = walk.found;
    }
    if (window == nullptr) return false;
    functions.showWindow(window, SW_RESTORE);
    functions.setForegroundWindow(window);
    return true;
}

} // namespace quorvel::platform
