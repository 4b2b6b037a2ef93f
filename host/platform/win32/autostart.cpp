/*
 * Switches the program's start at logon on and off for the current user and reports the command in
 * effect. Two registry values of the same name work together: one under the Run key holds the
 * command, the other can mark it as disabled. Enabling writes the command and then removes the
 * mark, disabling removes only the command, and reading looks at the mark before the command.
 * Failed registry calls come back as errors naming the function and its code.
 */
#include "../autostart.h"

#include "win32.h"

#include <algorithm>

namespace quorvel::platform {
namespace {

constexpr const char* kRunKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Run";
constexpr const char* kValueName = "Quorvel";
// Where Task Manager's "Disable" marks a Run entry: a binary value whose first byte is odd.
constexpr const char* kApprovedKey = "Software\\Microsoft\\Windows\\CurrentVersion\\Explorer\\StartupApproved\\Run";

// The code is printed in decimal, so a denied write reads "RegSetValueExW failed: 5".
Error registryError(const char* what, LSTATUS code) {
    return Error(std::string(what) + " failed: " + std::to_string(static_cast<long>(code)));
}

// The registry functions take zero-terminated names, so a zero inside the text would silently
// shorten it and address another key or value.
bool hasZeroCharacter(const std::string& text) { return text.find('\0') != std::string::npos; }

// Deletes HKCU\`subkey`\`name`; a missing key or value is success.
Status deleteRegistryValue(const std::string& subkey, const std::string& name) {
    using OpenKey = LSTATUS(WINAPI*)(HKEY, LPCWSTR, DWORD, REGSAM, PHKEY);
    using DeleteValue = LSTATUS(WINAPI*)(HKEY, LPCWSTR);
    // Looked up on the first call and kept. A failed lookup is kept too, and each later call
    // reports it again.
    static const auto openKey = win32::boundFunction<OpenKey>(L"advapi32.dll", "RegOpenKeyExW");
    static const auto deleteValue = win32::boundFunction<DeleteValue>(L"advapi32.dll", "RegDeleteValueW");
    if (openKey == nullptr) return std::unexpected(registryError("RegOpenKeyExW", ERROR_PROC_NOT_FOUND));
    if (deleteValue == nullptr) return std::unexpected(registryError("RegDeleteValueW", ERROR_PROC_NOT_FOUND));

    win32::ScopedKey key;
    // Opened, not created, so a deletion leaves no empty key behind. KEY_SET_VALUE is the right
    // that deleting a value needs.
    LSTATUS result = openKey(HKEY_CURRENT_USER, win32::wide(subkey).c_str(), 0, KEY_SET_VALUE, key.out());
    if (result == ERROR_FILE_NOT_FOUND) return {};
    if (result != ERROR_SUCCESS) return std::unexpected(registryError("RegOpenKeyExW", result));
    result = deleteValue(key.get(), win32::wide(name).c_str());
    if (result != ERROR_SUCCESS && result != ERROR_FILE_NOT_FOUND) {
        return std::unexpected(registryError("RegDeleteValueW", result));
    }
    return {};
}

} // namespace

Status setCurrentUserRegistryString(const std::string& subkey, const std::string& name, const std::string& text) {
    if (hasZeroCharacter(subkey) || hasZeroCharacter(name) || hasZeroCharacter(text)) {
        return fail("registry text contains a zero character");
    }
    using CreateKey = LSTATUS(WINAPI*)(HKEY, LPCWSTR, DWORD, LPWSTR, DWORD, REGSAM, LPSECURITY_ATTRIBUTES, PHKEY,
                                       LPDWORD);
    using SetValue = LSTATUS(WINAPI*)(HKEY, LPCWSTR, DWORD, DWORD, const BYTE*, DWORD);
    static const auto createKey = win32::boundFunction<CreateKey>(L"advapi32.dll", "RegCreateKeyExW");
    static const auto setValue = win32::boundFunction<SetValue>(L"advapi32.dll", "RegSetValueExW");
    if (createKey == nullptr) return std::unexpected(registryError("RegCreateKeyExW", ERROR_PROC_NOT_FOUND));
    if (setValue == nullptr) return std::unexpected(registryError("RegSetValueExW", ERROR_PROC_NOT_FOUND));

    win32::ScopedKey key;
    // Opens the key when it exists and otherwise creates it along with missing parents.
    LSTATUS result = createKey(HKEY_CURRENT_USER, win32::wide(subkey).c_str(), 0, nullptr, 0, KEY_SET_VALUE, nullptr,
                               key.out(), nullptr);
    if (result != ERROR_SUCCESS) return std::unexpected(registryError("RegCreateKeyExW", result));
    const std::wstring data = win32::wide(text);
    // REG_SZ data is measured in bytes and includes the terminator: "abc" takes (3 + 1) * 2 = 8.
    const auto bytes = static_cast<DWORD>((data.size() + 1) * sizeof(wchar_t));
    result = setValue(key.get(), win32::wide(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                      bytes);
    if (result != ERROR_SUCCESS) return std::unexpected(registryError("RegSetValueExW", result));
    return {};
}

namespace {

// True when Task Manager marked the Run entry as switched off.
Result<bool> startupDisabledMark() {
    const std::wstring subkey = win32::wide(kApprovedKey);
    const std::wstring name = win32::wide(kValueName);
    BYTE data[16] = {};
    DWORD bytes = sizeof(data);
    const LSTATUS result = ::RegGetValueW(HKEY_CURRENT_USER, subkey.c_str(), name.c_str(), RRF_RT_REG_BINARY, nullptr,
                                          data, &bytes);
    if (result == ERROR_FILE_NOT_FOUND) return false;
    if (result == ERROR_MORE_DATA) return (data[0] & 1) != 0;
    if (result != ERROR_SUCCESS) return std::unexpected(registryError("RegGetValueW", result));
    // Only the lowest bit of the first byte counts: 3 means switched off, 2 does not. An empty
    // value is no mark.
    return bytes > 0 && (data[0] & 1) != 0;
}

} // namespace

Status enableAutoStart(const std::filesystem::path& executable) {
    // The quotes keep a path with spaces together; without them Windows could take the part before
    // the first space for the program.
    auto written = setCurrentUserRegistryString(kRunKey, kValueName, "\"" + win32::utf8(executable.wstring()) + "\"");
    // When the command could not be written, the mark stays as it was.
    if (!written) return written;
    // Without the mark Windows treats the entry as approved.
    return deleteRegistryValue(kApprovedKey, kValueName);
}

// Leaves a disabled mark in place. Calling it again is harmless, since a missing value is success.
Status disableAutoStart() { return deleteRegistryValue(kRunKey, kValueName); }

// An empty optional means the program will not start at logon, either because the entry is marked
// as disabled or because there is none. Failed reads are errors, so callers can tell the two
// apart.
Result<std::optional<std::string>> autoStartCommand() {
    auto disabled = startupDisabledMark();
    if (!disabled) return std::unexpected(disabled.error());
    if (*disabled) return std::optional<std::string>();
    const std::wstring subkey = win32::wide(kRunKey);
    const std::wstring name = win32::wide(kValueName);
    DWORD bytes = 0;
    // Without a buffer the call only reports the size needed, in bytes.
    LSTATUS result = ::RegGetValueW(HKEY_CURRENT_USER, subkey.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, nullptr,
                                    &bytes);
    if (result == ERROR_FILE_NOT_FOUND) return std::optional<std::string>();
    if (result != ERROR_SUCCESS) return std::unexpected(registryError("RegGetValueW", result));
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    bytes = static_cast<DWORD>(data.size() * sizeof(wchar_t));
    // On entry bytes is the buffer's size, on return the size actually written, which can differ
    // from the first answer if the value has changed in between.
    result = ::RegGetValueW(HKEY_CURRENT_USER, subkey.c_str(), name.c_str(), RRF_RT_REG_SZ, nullptr, data.data(),
                            &bytes);
    if (result != ERROR_SUCCESS) return std::unexpected(registryError("RegGetValueW", result));
    // The size includes the terminator, which must not end up in the string. For "ab" the call
    // reports 6 bytes, so 3 characters are kept and the loop below removes the zero, leaving 2.
    data.resize(std::min<std::size_t>(data.size(), bytes / sizeof(wchar_t)));
    while (!data.empty() && data.back() == L'\0') data.pop_back();
    return std::optional<std::string>(win32::utf8(data));
}

} // namespace quorvel::platform
