/*
 * Answers questions about the running process and its surroundings: environment variables, process
 * id, executable path and temporary folder. Text crosses between UTF-8 and the wide Win32 calls
 * here, and each call's length result decides how its buffer is sized or trimmed.
 */
#include "../environment.h"

#include "win32.h"

namespace quorvel::platform {

std::optional<std::string> environmentVariable(const std::string& name) {
    const std::wstring wideName = win32::wide(name);
    ::SetLastError(ERROR_SUCCESS);
    const DWORD needed = ::GetEnvironmentVariableW(wideName.c_str(), nullptr, 0);
    if (needed == 0) {
        // Only this code means the variable is unset; the last error was cleared beforehand so
        // that a stale one cannot be mistaken for it.
        if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
        return std::string();
    }
    std::wstring value(needed, L'\0');
    const DWORD length = ::GetEnvironmentVariableW(wideName.c_str(), value.data(), needed);
    // The first call counts the terminating null and the second does not: for ABC they return 4
    // and 3.
    value.resize(length);
    return win32::utf8(value);
}

unsigned long currentProcessId() { return ::GetCurrentProcessId(); }

Result<std::filesystem::path> executablePath() {
    std::wstring buffer(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = ::GetModuleFileNameW(nullptr, buffer.data(), static_cast<DWORD>(buffer.size()));
        if (length == 0) return std::unexpected(win32::lastError("GetModuleFileNameW"));
        // A truncated path returns the full buffer size, so only a smaller length proves the path
        // fit. Otherwise the buffer doubles, 260 to 520 and so on.
        if (length < buffer.size()) {
            buffer.resize(length);
            return std::filesystem::path(buffer);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::filesystem::path temporaryFolder() {
    wchar_t buffer[MAX_PATH + 2] = {};
    const DWORD length = ::GetTempPathW(MAX_PATH + 1, buffer);
    if (length == 0) return std::filesystem::temp_directory_path();
    return std::filesystem::path(std::wstring(buffer, length));
}

} // namespace quorvel::platform
