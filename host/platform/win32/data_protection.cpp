/*
 * Encrypts and decrypts byte strings with the Windows data protection API, bound to the current
 * user's account. Both directions look up their crypt32 function at run time, wrap the input
 * without copying it, and copy the system's output into a string.
 */
#include "../data_protection.h"

#include "win32.h"

#include <wincrypt.h>
#include <dpapi.h>

namespace quorvel::platform {
namespace {

using ProtectFunction = decltype(&::CryptProtectData);
using UnprotectFunction = decltype(&::CryptUnprotectData);

DATA_BLOB blobOf(std::string_view bytes) {
    // The const_cast only satisfies the struct's type. The blob borrows the bytes, so the view
    // must outlive the call that uses it.
    return DATA_BLOB{static_cast<DWORD>(bytes.size()), reinterpret_cast<BYTE*>(const_cast<char*>(bytes.data()))};
}

} // namespace

Result<std::string> protectForCurrentUser(std::string_view plain) {
    // A blob stores its length in a DWORD, so a longer input would be silently cut.
    if (plain.size() > MAXDWORD) return fail("CryptProtectData: data too large");
    static const auto protect = win32::boundFunction<ProtectFunction>(L"crypt32.dll", "CryptProtectData");
    if (protect == nullptr) return fail("CryptProtectData: not available");
    DATA_BLOB input = blobOf(plain);
    DATA_BLOB output{};
    // With UI forbidden, the call fails instead of showing a prompt.
    if (!protect(&input, nullptr, nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
        return std::unexpected(win32::lastError("CryptProtectData"));
    }
    // The system allocates the output and leaves freeing to the caller, so it gets an owner before
    // the string copy, which may throw.
    win32::ScopedLocal<BYTE> owned(output.pbData);
    return std::string(reinterpret_cast<const char*>(output.pbData), output.cbData);
}

Result<std::string> unprotectForCurrentUser(std::string_view blob) {
    if (blob.size() > MAXDWORD) return fail("CryptUnprotectData: data too large");
    static const auto unprotect = win32::boundFunction<UnprotectFunction>(L"crypt32.dll", "CryptUnprotectData");
    if (unprotect == nullptr) return fail("CryptUnprotectData: not available");
    DATA_BLOB input = blobOf(blob);
    DATA_BLOB output{};
    win32::ScopedLocal<wchar_t> description;
    if (!unprotect(&input, description.out(), nullptr, nullptr, nullptr, CRYPTPROTECT_UI_FORBIDDEN, &output)) {
        return std::unexpected(win32::lastError("CryptUnprotectData"));
    }
    win32::ScopedLocal<BYTE> owned(output.pbData);
    return std::string(reinterpret_cast<const char*>(output.pbData), output.cbData);
}

// No key file is used here, since Windows keeps the protection keys itself.
std::optional<std::filesystem::path> userKeyFile() { return std::nullopt; }

} // namespace quorvel::platform
