/*
 * Deletes one value below the current user's hive and counts a missing key or value as success, so
 * repeating the call does no harm.
 */
#include "../registry.h"

#include "win32.h"

namespace quorvel::platform {

Status deleteCurrentUserRegistryValue(const std::string& subkey, const std::string& name) {
    win32::ScopedKey key;
    // KEY_SET_VALUE is the right that deleting a value needs.
    LONG result = ::RegOpenKeyExW(HKEY_CURRENT_USER, win32::wide(subkey).c_str(), 0, KEY_SET_VALUE, key.out());
    if (result == ERROR_FILE_NOT_FOUND) return {};
    if (result != ERROR_SUCCESS) return std::unexpected(win32::systemError("RegOpenKeyExW", static_cast<DWORD>(result)));
    result = ::RegDeleteValueW(key.get(), win32::wide(name).c_str());
    if (result == ERROR_FILE_NOT_FOUND) return {};
    if (result != ERROR_SUCCESS) return std::unexpected(win32::systemError("RegDeleteValueW", static_cast<DWORD>(result)));
    return {};
}

} // namespace quorvel::platform
