/*
 * Encrypts and decrypts byte strings with AES-256-GCM through OpenSSL's EVP calls. A sealed string
 * is the ciphertext followed directly by the tag, so sealing adds kAeadTagSize bytes and opening
 * takes them off again. Neither the nonce nor the associated data is stored in it: the caller must
 * hand the same key, nonce and associated bytes to both functions.
 */
#include "../aead.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <algorithm>
#include <climits>
#include <memory>

namespace quorvel::platform {
namespace {

struct CipherContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};
using ScopedCipher = std::unique_ptr<EVP_CIPHER_CTX, CipherContextFree>;

const unsigned char* bytesOf(std::string_view text) { return reinterpret_cast<const unsigned char*>(text.data()); }
unsigned char* bytesOf(std::string& text) { return reinterpret_cast<unsigned char*>(text.data()); }

// EVP counts in int; anything larger is refused before it could be cut.
bool fitsInt(std::string_view text) { return text.size() <= static_cast<std::size_t>(INT_MAX - 64); }

} // namespace

// A nonce must not be used twice under one key; GCM then loses both its secrecy and its
// authentication.
Result<std::string> sealAes256Gcm(const AeadKey& key, const AeadNonce& nonce, std::string_view associated,
                                  std::string_view plain) {
    if (!fitsInt(plain) || !fitsInt(associated)) return fail("AES-GCM: data too large");
    std::string sealed(plain.size() + kAeadTagSize, '\0');
    ScopedCipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    // The chain stops at the first step that fails, and its order is fixed by EVP. The update with
    // a null output takes the associated data, and the tag can be fetched only after the final
    // call. The ciphertext is as long as the text: 5 bytes fill positions 0 to 4 and the tag
    // starts at 5.
    const bool done =
        context && EVP_EncryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
        EVP_EncryptUpdate(context.get(), nullptr, &length, bytesOf(associated), static_cast<int>(associated.size())) == 1 &&
        EVP_EncryptUpdate(context.get(), bytesOf(sealed), &length, bytesOf(plain), static_cast<int>(plain.size())) == 1 &&
        EVP_EncryptFinal_ex(context.get(), bytesOf(sealed) + plain.size(), &length) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_GET_TAG, static_cast<int>(kAeadTagSize),
                            bytesOf(sealed) + plain.size()) == 1;
    if (!done) return fail("AES-GCM: encryption failed");
    return sealed;
}

Result<std::string> openAes256Gcm(const AeadKey& key, const AeadNonce& nonce, std::string_view associated,
                                  std::string_view sealed) {
    // Without this check the subtraction below would wrap around. Input of exactly the tag's size
    // passes and stands for an empty text.
    if (sealed.size() < kAeadTagSize) return fail("authentication failed");
    if (!fitsInt(sealed) || !fitsInt(associated)) return fail("AES-GCM: data too large");
    const std::size_t cipherSize = sealed.size() - kAeadTagSize;
    std::string plain(cipherSize, '\0');
    // EVP wants the expected tag in a writable buffer.
    std::array<unsigned char, kAeadTagSize> tag;
    std::copy_n(bytesOf(sealed) + cipherSize, kAeadTagSize, tag.begin());
    ScopedCipher context(EVP_CIPHER_CTX_new());
    int length = 0;
    unsigned char scratch[16];
    // The expected tag must be set before the final call, because that call does the comparison.
    // It writes no bytes in GCM, so scratch only gives it somewhere to point.
    const bool opened =
        context && EVP_DecryptInit_ex(context.get(), EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) == 1 &&
        EVP_DecryptUpdate(context.get(), nullptr, &length, bytesOf(associated), static_cast<int>(associated.size())) == 1 &&
        EVP_DecryptUpdate(context.get(), bytesOf(plain), &length, bytesOf(sealed), static_cast<int>(cipherSize)) == 1 &&
        EVP_CIPHER_CTX_ctrl(context.get(), EVP_CTRL_GCM_SET_TAG, static_cast<int>(kAeadTagSize), tag.data()) == 1 &&
        EVP_DecryptFinal_ex(context.get(), scratch, &length) == 1;
    if (!opened) {
        // The plaintext was written before the tag was checked; never let it leave.
        OPENSSL_cleanse(plain.data(), plain.size());
        return fail("authentication failed");
    }
    return plain;
}

} // namespace quorvel::platform
