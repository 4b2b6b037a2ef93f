/*
 * Derives a fixed-size key from a secret and a salt with OpenSSL's PBKDF2 over HMAC-SHA-256; the
 * size of DerivedKey sets the output length.
 */
#include "../pbkdf2.h"

#include <climits>
#include <openssl/err.h>
#include <openssl/evp.h>

namespace quorvel::platform {

Result<DerivedKey> pbkdf2HmacSha256(std::string_view secret, std::span<const std::uint8_t> salt,
                                    std::uint32_t iterations) {
    // OpenSSL takes these values as int, so anything above INT_MAX would be changed by the casts
    // below. Zero iterations are refused here as well.
    if (iterations == 0 || iterations > INT_MAX || secret.size() > INT_MAX || salt.size() > INT_MAX) {
        return fail("PKCS5_PBKDF2_HMAC: invalid parameters");
    }
    DerivedKey key{};
    const int done = ::PKCS5_PBKDF2_HMAC(secret.data(), static_cast<int>(secret.size()), salt.data(),
                                         static_cast<int>(salt.size()), static_cast<int>(iterations), ::EVP_sha256(),
                                         static_cast<int>(key.size()), key.data());
    if (done != 1) {
        char text[256] = "unknown error";
        ::ERR_error_string_n(::ERR_get_error(), text, sizeof text);
        return fail(std::string("PKCS5_PBKDF2_HMAC: ") + text);
    }
    return key;
}

} // namespace quorvel::platform
