#include "../pbkdf2.h"

#include "win32.h"

#include <bcrypt.h>

#include <climits>
#include <cstdio>

namespace quorvel::platform {
namespace {

Error ntError(const char* what, NTSTATUS status) {
    char text[96];
    std::snprintf(text, sizeof text, "%s: 0x%lx", what, static_cast<unsigned long>(status));
    return Error(text);
}

// Owns a CNG algorithm provider handle.
class ScopedAlgorithm {
public:
    ScopedAlgorithm() = default;
    ScopedAlgorithm(const ScopedAlgorithm&) = delete;
    ScopedAlgorithm& operator=(const ScopedAlgorithm&) = delete;
    ~ScopedAlgorithm() {
        if (handle_ != nullptr) ::BCryptCloseAlgorithmProvider(handle_, 0);
    }
    [[nodiscard]] BCRYPT_ALG_HANDLE get() const { return handle_; }
    [[nodiscard]] BCRYPT_ALG_HANDLE* out() { return &handle_; }

private:
    BCRYPT_ALG_HANDLE handle_ = nullptr;
};

} // namespace

Result<DerivedKey> pbkdf2HmacSha256(std::string_view secret, std::span<const std::uint8_t> salt,
                                    std::uint32_t iterations) {
    if (iterations == 0 || secret.size() > ULONG_MAX || salt.size() > ULONG_MAX) {
        return fail("BCryptDeriveKeyPBKDF2: invalid parameters");
    }
    ScopedAlgorithm hmac;
    NTSTATUS status =
        ::BCryptOpenAlgorithmProvider(hmac.out(), BCRYPT_SHA256_ALGORITHM, nullptr, BCRYPT_ALG_HANDLE_HMAC_FLAG);
    if (status < 0) return std::unexpected(ntError("BCryptOpenAlgorithmProvider", status));

    // CNG takes non-const buffers and may refuse null ones even when their length is zero.
    UCHAR empty = 0;
    auto* password = secret.empty() ? &empty : reinterpret_cast<PUCHAR>(const_cast<char*>(secret.data()));
    auto* saltBytes = salt.empty() ? &empty : const_cast<PUCHAR>(salt.data());
    DerivedKey key{};
    status = ::BCryptDeriveKeyPBKDF2(hmac.get(), password, static_cast<ULONG>(secret.size()), saltBytes,
                                     static_cast<ULONG>(salt.size()), iterations, key.data(),
                                     static_cast<ULONG>(key.size()), 0);
    if (status < 0) return std::unexpected(ntError("BCryptDeriveKeyPBKDF2", status));
    return key;
}

} // namespace quorvel::platform
