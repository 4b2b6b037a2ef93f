/*
 * Encrypts and authenticates data with AES-GCM through Windows CNG. Sealing produces the cipher
 * text followed by the tag, and opening splits that layout again and returns the plain text only
 * when the tag matches. Both directions check the sizes, build a fresh key object for the call and
 * describe nonce, associated data and tag in one mode structure. The key, nonce and associated
 * data used for opening must be the ones used for sealing.
 */
#include "../aead.h"

#include "win32.h"

#include <climits>

namespace quorvel::platform {
namespace {

// STATUS_AUTH_TAG_MISMATCH: the tag does not authenticate the data under this key.
constexpr NTSTATUS kTagMismatch = static_cast<NTSTATUS>(0xC000A002L);

// An AES key in GCM chaining mode. The algorithm provider must outlive the key, so both are held.
struct GcmKey {
    // Members are destroyed in reverse order, so the algorithm has to stay declared before the
    // key.
    win32::ScopedAlgorithm algorithm;
    win32::ScopedCryptoKey key;
};

// The chaining mode must be set before the key is generated, because the key takes its mode from
// the provider at that moment.
Status openGcmKey(GcmKey& gcm, const AeadKey& key) {
    NTSTATUS status = ::BCryptOpenAlgorithmProvider(gcm.algorithm.out(), BCRYPT_AES_ALGORITHM, nullptr, 0);
    if (status < 0) return std::unexpected(win32::ntStatusError("BCryptOpenAlgorithmProvider", status));
    status = ::BCryptSetProperty(gcm.algorithm.get(), BCRYPT_CHAINING_MODE,
                                 reinterpret_cast<PUCHAR>(const_cast<wchar_t*>(BCRYPT_CHAIN_MODE_GCM)),
                                 sizeof(BCRYPT_CHAIN_MODE_GCM), 0);
    if (status < 0) return std::unexpected(win32::ntStatusError("BCryptSetProperty GCM", status));
    status = ::BCryptGenerateSymmetricKey(gcm.algorithm.get(), gcm.key.out(), nullptr, 0,
                                          const_cast<PUCHAR>(key.data()), static_cast<ULONG>(key.size()), 0);
    if (status < 0) return std::unexpected(win32::ntStatusError("BCryptGenerateSymmetricKey", status));
    return {};
}

// CNG takes non-const buffers and may refuse null ones even when their length is zero.
PUCHAR bufferOf(std::string_view text, UCHAR& empty) {
    return text.empty() ? &empty : reinterpret_cast<PUCHAR>(const_cast<char*>(text.data()));
}

// The result only points at the nonce, associated data and tag, so all of them must stay alive
// until the cipher call has returned.
BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO modeInfo(const AeadNonce& nonce, std::string_view associated, PUCHAR tag,
                                              UCHAR& empty) {
    BCRYPT_AUTHENTICATED_CIPHER_MODE_INFO info;
    BCRYPT_INIT_AUTH_MODE_INFO(info);
    info.pbNonce = const_cast<PUCHAR>(nonce.data());
    info.cbNonce = static_cast<ULONG>(nonce.size());
    info.pbAuthData = associated.empty() ? nullptr : bufferOf(associated, empty);
    info.cbAuthData = static_cast<ULONG>(associated.size());
    info.pbTag = tag;
    info.cbTag = static_cast<ULONG>(kAeadTagSize);
    return info;
}

// CNG takes lengths as ULONG; a larger size would be cut by the cast and only part of the data
// processed.
bool fitsUlong(std::string_view text) { return text.size() <= static_cast<std::size_t>(ULONG_MAX - 64); }

} // namespace

// A nonce must never be used twice with the same key: GCM loses both secrecy and authenticity
// then. The caller has to ensure it, as nothing here remembers nonces.
Result<std::string> sealAes256Gcm(const AeadKey& key, const AeadNonce& nonce, std::string_view associated,
                                  std::string_view plain) {
    if (!fitsUlong(plain) || !fitsUlong(associated)) return fail("AES-GCM: data too large");
    GcmKey gcm;
    if (auto opened = openGcmKey(gcm, key); !opened) return std::unexpected(opened.error());
    std::string sealed(plain.size() + kAeadTagSize, '\0');
    auto* output = reinterpret_cast<PUCHAR>(sealed.data());
    UCHAR empty = 0;
    // GCM keeps the length, so the tag starts right behind the cipher text: with 5 plain bytes it
    // begins at offset 5. Empty plain text gives a result that is the tag alone.
    auto info = modeInfo(nonce, associated, output + plain.size(), empty);
    ULONG written = 0;
    const NTSTATUS status = ::BCryptEncrypt(gcm.key.get(), bufferOf(plain, empty), static_cast<ULONG>(plain.size()),
                                            &info, nullptr, 0, plain.empty() ? nullptr : output,
                                            static_cast<ULONG>(plain.size()), &written, 0);
    if (status < 0) return std::unexpected(win32::ntStatusError("BCryptEncrypt", status));
    return sealed;
}

Result<std::string> openAes256Gcm(const AeadKey& key, const AeadNonce& nonce, std::string_view associated,
                                  std::string_view sealed) {
    // Too short to hold a tag. This check also keeps the subtraction for cipherSize from wrapping,
    // and its message is the same as for a wrong tag.
    if (sealed.size() < kAeadTagSize) return fail("authentication failed");
    if (!fitsUlong(sealed) || !fitsUlong(associated)) return fail("AES-GCM: data too large");
    GcmKey gcm;
    if (auto opened = openGcmKey(gcm, key); !opened) return std::unexpected(opened.error());
    const std::size_t cipherSize = sealed.size() - kAeadTagSize;
    // CNG wants a non-const tag pointer, so it gets a copy instead of the caller's bytes.
    std::string tag(sealed.substr(cipherSize));
    std::string plain(cipherSize, '\0');
    UCHAR empty = 0;
    auto info = modeInfo(nonce, associated, reinterpret_cast<PUCHAR>(tag.data()), empty);
    ULONG written = 0;
    const NTSTATUS status =
        ::BCryptDecrypt(gcm.key.get(), bufferOf(sealed.substr(0, cipherSize), empty), static_cast<ULONG>(cipherSize),
                        &info, nullptr, 0, cipherSize == 0 ? nullptr : reinterpret_cast<PUCHAR>(plain.data()),
                        static_cast<ULONG>(cipherSize), &written, 0);
    if (status < 0) {
        // Nothing unauthenticated may leave, whatever CNG wrote before it checked the tag.
        ::SecureZeroMemory(plain.data(), plain.size());
        if (status == kTagMismatch) return fail("authentication failed");
        return std::unexpected(win32::ntStatusError("BCryptDecrypt", status));
    }
    return plain;
}

} // namespace quorvel::platform
