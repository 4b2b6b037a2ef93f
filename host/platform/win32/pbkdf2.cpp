/*
 * Derives a fixed-size key from a secret and a salt with PBKDF2 over HMAC-SHA-256, using the
 * Windows CNG library.
 */
#include "../pbkdf2.h"

#include "win32.h"

#include <climits>

namespace quorvel::platform {
Result<DerivedKey> pbkdf2HmacSha256(std::string_view secret, std::span<const std::uint8_t> salt,
                                    std::uint32_t iterations) {
    // CNG takes both lengths as ULONG, so longer inputs are refused rather than cut.
    if (iterations == 0 || secret.size() > ULONG_MAX || salt.size() > ULONG_MAX) {
        return fail("BCryptDeriveKeyPBKDF2: invalid parameters");
    }
    win32::ScopedAlgorithm hmac;
    // PBKDF2 needs a keyed hash, so the provider must be opened with the HMAC flag.
    NTSTATUS status =
        ::BCryptOpenAlgorithmProvider(hmac.out(), BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    // NTSTATUS is signed, and negative values are the unsuccessful ones.
    if (status < 0) return std::unexpected(win32::ntStatusError("BCryptOpenAlgorithmProvider", status));

    // CNG takes non-const buffers and may refuse null ones even when their length is zero.
    UCHAR empty = 0;
    auto* password = secret.empty() ? &empty : reinterpret_cast<PUCHAR>(const_cast<char*>(secret.data()));
    auto* saltBytes = salt.empty() ? &empty : const_cast<PUCHAR>(salt.data());
    DerivedKey key{};
    // The size of DerivedKey sets how many bytes are derived.
    status = ::BCryptDeriveKeyPBKDF2(hmac.get(), password, static_cast<ULONG>(secret.size()), saltBytes,
                                     static_cast<ULONG>(salt.size()), iterations, key.data(),
                                     static_cast<ULONG>(key.size()), 0);
    if (status < 0) return std::unexpected(win32::ntStatusError("BCryptDeriveKeyPBKDF2", status));
    return key;
}

} // namespace quorvel::platform
