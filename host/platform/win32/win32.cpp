/*
 * Implements the shared Windows helpers: text conversion, error formatting, COM setup and system
 * program paths. Error builders return a value and leave it to the caller to wrap it as a failure.
 * Functions from ole32.dll are bound by name, so a missing one leaves COM uninitialised instead of
 * failing.
 */
#include "win32.h"

#include <objbase.h>

#include <cstdint>
#include <cstdio>

namespace quorvel::platform::win32 {

std::wstring wide(std::string_view utf8Text) {
    // The conversion call fails on a length of zero, so empty text is answered here.
    if (utf8Text.empty()) return {};
    // The first call only measures. Passing the explicit size means no terminator is counted, so
    // the result holds exactly the text.
    const int length = ::MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), nullptr, 0);
    std::wstring result(static_cast<std::size_t>(length), L'\0');
    ::MultiByteToWideChar(CP_UTF8, 0, utf8Text.data(), static_cast<int>(utf8Text.size()), result.data(), length);
    return result;
}

std::string utf8(std::wstring_view wideText) {
    if (wideText.empty()) return {};
    const int length = ::WideCharToMultiByte(CP_UTF8, 0, wideText.data(), static_cast<int>(wideText.size()),
                                             nullptr, 0, nullptr, nullptr);
    std::string result(static_cast<std::size_t>(length), '\0');
    ::WideCharToMultiByte(CP_UTF8, 0, wideText.data(), static_cast<int>(wideText.size()), result.data(), length,
                          nullptr, nullptr);
    return result;
}

Error systemError(std::string_view what, DWORD code) {
    ScopedLocal<wchar_t> buffer;
    // With ALLOCATE_BUFFER the system stores a pointer where the text buffer would go, hence the
    // cast; ScopedLocal frees it. IGNORE_INSERTS is needed because no arguments are supplied for
    // placeholders.
    const DWORD length = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
        0, reinterpret_cast<wchar_t*>(buffer.out()), 0, nullptr);
    std::string text = length > 0 ? utf8(std::wstring_view(buffer.get(), length)) : std::string();
    // Trims the usual ending, so "Access is denied.\r\n" becomes "Access is denied".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ' || text.back() == '.')) {
        text.pop_back();
    }
    // Covers both a failed lookup and a message that was trimmed away; code 5 would read "error
    // 0x5".
    if (text.empty()) {
        char fallback[32];
        std::snprintf(fallback, sizeof fallback, "error 0x%lx", static_cast<unsigned long>(code));
        text = fallback;
    }
    return Error(std::string(what) + ": " + text);
}

Error ntStatusError(std::string_view what, NTSTATUS status) {
    char text[32];
    std::snprintf(text, sizeof text, ": 0x%lx", static_cast<unsigned long>(status));
    return Error(std::string(what) + text);
}

Error resultError(std::string_view what, HRESULT result) {
    char text[32];
    std::snprintf(text, sizeof text, ": 0x%lx", static_cast<unsigned long>(static_cast<std::uint32_t>(result)));
    return Error(std::string(what) + text);
}

ComScope::ComScope() {
    using Initialize = HRESULT(WINAPI*)(LPVOID, DWORD);
    static const auto initialize = boundFunction<Initialize>(L"ole32.dll", "CoInitializeEx");
    // S_FALSE, meaning already initialised on this thread, counts as success and also needs its
    // matching CoUninitialize.
    initialized_ = initialize != nullptr && SUCCEEDED(initialize(nullptr, COINIT_APARTMENTTHREADED));
}

ComScope::~ComScope() {
    using Uninitialize = void(WINAPI*)();
    static const auto uninitialize = boundFunction<Uninitialize>(L"ole32.dll", "CoUninitialize");
    // A refused initialisation must not be balanced, or it would undo one that belongs to other
    // code on the thread.
    if (initialized_ && uninitialize != nullptr) uninitialize();
}

Result<std::filesystem::path> systemProgram(ProgramFolder folder, const wchar_t* name) {
    wchar_t path[MAX_PATH] = {};
    // GetSystemWindowsDirectoryW: the shared Windows folder even in a per-user terminal session.
    const UINT length = folder == ProgramFolder::SystemFolder ? ::GetSystemDirectoryW(path, MAX_PATH)
                                                             : ::GetSystemWindowsDirectoryW(path, MAX_PATH);
    if (length == 0) return std::unexpected(lastError("system folder"));
    // When the buffer is too small, the call returns the size it needs instead of the length
    // written, so path must not be used.
    if (length >= MAX_PATH) return fail("system folder: path too long");
    return std::filesystem::path(std::wstring(path, length)) / name;
}

} // namespace quorvel::platform::win32
