/*
 * Builds and takes apart one encrypted sync file. Writing completes the 64-byte header first, then
 * seals the plain text with that header as associated data and appends ciphertext and tag. Reading
 * takes two steps: the header is parsed and checked without a key, so that the caller can find or
 * derive the key for its salt and iterations, and only then is the body opened with that key.
 */
#include "device_file.h"

#include <algorithm>
#include <cstring>

#include "../platform/pbkdf2.h"
#include "../platform/random.h"
#include "../text.h"

namespace quorvel::sync {
namespace {

// Changing this text changes the check of each key, so files already written would be answered as
// wrong passphrase.
constexpr std::string_view kKeyCheckLabel{"quorvel sync key check v1"};

// Header offsets (docs/sync.md).
constexpr std::size_t kFormatAt = 6;
// The fields fill the 64 bytes without gaps: magic 0-5, format 6, derivation 7, iterations 8-11,
// salt 12-27, key check 28-43, nonce 44-55, ciphertext length 56-63.
constexpr std::size_t kDerivationAt = 7;
constexpr std::size_t kIterationsAt = 8;
constexpr std::size_t kSaltAt = 12;
constexpr std::size_t kKeyCheckAt = 28;
constexpr std::size_t kNonceAt = 44;
constexpr std::size_t kCipherSizeAt = 56;

// Most significant byte first, into bytes that must already exist: 600000 in 4 bytes becomes 00 09
// 27 C0.
void putBigEndian(std::string& out, std::size_t at, std::uint64_t value, std::size_t width) {
    for (std::size_t index = 0; index < width; ++index) {
        out[at + index] = static_cast<char>((value >> (8 * (width - 1 - index))) & 0xFF);
    }
}

std::uint64_t bigEndian(std::string_view bytes, std::size_t at, std::size_t width) {
    std::uint64_t value = 0;
    // Without the cast a byte of 0x80 or more would be sign-extended where char is signed and
    // would set all the higher bits.
    for (std::size_t index = 0; index < width; ++index) value = (value << 8) | static_cast<std::uint8_t>(bytes[at + index]);
    return value;
}

template <std::size_t Size>
void copyOut(std::string_view bytes, std::size_t at, std::array<std::uint8_t, Size>& into) {
    std::memcpy(into.data(), bytes.data() + at, Size);
}

template <std::size_t Size>
void copyIn(std::string& bytes, std::size_t at, const std::array<std::uint8_t, Size>& from) {
    std::memcpy(bytes.data() + at, from.data(), Size);
}

bool constantTimeEqual(const KeyCheck& left, const KeyCheck& right) {
    std::uint8_t difference = 0;
    // No early exit, so the time taken does not depend on where the first difference lies.
    for (std::size_t index = 0; index < left.size(); ++index) difference |= left[index] ^ right[index];
    return difference == 0;
}

} // namespace

Result<SyncKey> deriveSyncKey(std::string_view passphrase, const Salt& salt, std::uint32_t iterations) {
    auto key = platform::pbkdf2HmacSha256(passphrase, salt, iterations);
    if (!key) return std::unexpected(key.error());
    return SyncKey{salt, iterations, *key};
}

Result<KeyCheck> keyCheckOf(const platform::AeadKey& key) {
    // One PBKDF2 iteration is HMAC-SHA256(key, label || 00000001): a keyed check with no nonce to manage.
    const std::string_view secret(reinterpret_cast<const char*>(key.data()), key.size());
    const std::span<const std::uint8_t> label(reinterpret_cast<const std::uint8_t*>(kKeyCheckLabel.data()),
                                              kKeyCheckLabel.size());
    auto mac = platform::pbkdf2HmacSha256(secret, label, 1);
    if (!mac) return std::unexpected(mac.error());
    KeyCheck check;
    std::memcpy(check.data(), mac->data(), check.size());
    return check;
}

Result<std::string> sealDeviceFile(const SyncKey& key, std::string_view plain) {
    auto check = keyCheckOf(key.key);
    if (!check) return std::unexpected(check.error());
    // Devices that joined one salt share one key, and GCM breaks when a nonce repeats under a key,
    // so a counter kept per device would not do here.
    auto random = platform::randomBytes(std::tuple_size_v<platform::AeadNonce>);
    if (!random) return std::unexpected(random.error());
    platform::AeadNonce nonce;
    std::memcpy(nonce.data(), random->data(), nonce.size());

    std::string header(kDeviceFileHeaderSize, '\0');
    std::memcpy(header.data(), kDeviceFileMagic.data(), kDeviceFileMagic.size());
    header[kFormatAt] = static_cast<char>(kDeviceFileFormat);
    header[kDerivationAt] = static_cast<char>(kPbkdf2HmacSha256);
    putBigEndian(header, kIterationsAt, key.iterations, 4);
    copyIn(header, kSaltAt, key.salt);
    copyIn(header, kKeyCheckAt, *check);
    copyIn(header, kNonceAt, nonce);
    // GCM ciphertext is as long as its plain text, so the length is known before sealing; it has
    // to be, because the header is authenticated as it stands here.
    putBigEndian(header, kCipherSizeAt, plain.size(), 8);

    auto sealed = platform::sealAes256Gcm(key.key, nonce, header, plain);
    if (!sealed) return std::unexpected(sealed.error());
    return header + *sealed;
}

Result<DeviceFileHeader> readDeviceFileHeader(std::string_view file) {
    // Only the bytes present are compared, so a file cut inside the magic, such as "QVS" or an
    // empty one, passes here and is answered as truncated by the next check.
    const std::size_t magicPart = std::min(file.size(), kDeviceFileMagic.size());
    if (file.substr(0, magicPart) != kDeviceFileMagic.substr(0, magicPart)) return fail(std::string(kDamagedFile));
    if (file.size() <= kFormatAt) return fail(std::string(kTruncatedFile));
    if (static_cast<std::uint8_t>(file[kFormatAt]) > kDeviceFileFormat) return fail(std::string(kNewerFormat));
    if (static_cast<std::uint8_t>(file[kFormatAt]) == 0) return fail(std::string(kDamagedFile));
    if (file.size() < kDeviceFileHeaderSize) return fail(std::string(kTruncatedFile));

    DeviceFileHeader header;
    header.iterations = static_cast<std::uint32_t>(bigEndian(file, kIterationsAt, 4));
    header.cipherSize = bigEndian(file, kCipherSizeAt, 8);
    if (static_cast<std::uint8_t>(file[kDerivationAt]) != kPbkdf2HmacSha256 || header.iterations == 0 ||
        header.iterations > kMaximumIterations) {
        return fail(std::string(kDamagedFile));
    }
    const std::uint64_t body = file.size() - kDeviceFileHeaderSize;
    // The first comparison keeps the subtraction from wrapping below zero. For a stated length of
    // 100 the body must be 116 bytes, tag included: 115 is truncated, 117 is damaged.
    if (header.cipherSize > body || body - header.cipherSize < platform::kAeadTagSize) return fail(std::string(kTruncatedFile));
    if (body - header.cipherSize > platform::kAeadTagSize) return fail(std::string(kDamagedFile));
    copyOut(file, kSaltAt, header.salt);
    copyOut(file, kKeyCheckAt, header.keyCheck);
    copyOut(file, kNonceAt, header.nonce);
    return header;
}

Result<std::string> openDeviceFile(std::string_view file, const DeviceFileHeader& header, const platform::AeadKey& key) {
    auto check = keyCheckOf(key);
    if (!check) return std::unexpected(check.error());
    // Must come before decryption: a failing tag alone cannot tell a wrong key from changed bytes.
    if (!constantTimeEqual(*check, header.keyCheck)) return fail(std::string(kWrongPassphrase));
    auto plain = platform::openAes256Gcm(key, header.nonce, file.substr(0, kDeviceFileHeaderSize),
                                         file.substr(kDeviceFileHeaderSize));
    if (!plain) return fail(std::string(kDamagedFile));
    return plain;
}

std::string deviceFileFingerprint(std::string_view file) {
    // A file shorter than the tag gives the hex of whatever it has instead of an out-of-range
    // substr.
    const auto tail = file.substr(file.size() - std::min(file.size(), platform::kAeadTagSize));
    return lowerHex(std::span(reinterpret_cast<const std::uint8_t*>(tail.data()), tail.size()));
}

bool isDeviceFileName(std::string_view name) {
    if (!name.ends_with(kDeviceFileExtension)) return false;
    const auto id = name.substr(0, name.size() - kDeviceFileExtension.size());
    return id.size() == 32 && id.find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

} // namespace quorvel::sync
