// One device's file in the shared sync folder, "<folder>/Quorvel/<device id>.qvsync": a fixed
// header (magic, format, key-derivation parameters, salt, key check, nonce, ciphertext length)
// followed by the AES-256-GCM ciphertext and tag of a JSON record. The whole header is the
// associated data, so no byte of the file can change unnoticed. Layout and reasons: docs/sync.md.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

#include "../error.h"
#include "../platform/aead.h"

namespace quorvel::sync {

inline constexpr std::string_view kDeviceFileMagic{"QVSYNC"};
inline constexpr std::uint8_t kDeviceFileFormat = 1;
inline constexpr std::uint8_t kPbkdf2HmacSha256 = 1;
inline constexpr std::size_t kDeviceFileHeaderSize = 64;
inline constexpr std::string_view kDeviceFileExtension{".qvsync"};

// PBKDF2-HMAC-SHA256 iterations for the keys this device publishes with (docs/sync.md).
inline constexpr std::uint32_t kSyncIterations = 600'000;
// Files asking for more are refused as damaged: deriving their key would stall the host.
inline constexpr std::uint32_t kMaximumIterations = 10'000'000;

// Failures of reading a device file; each is its own message so callers can tell them apart
// (Error::is), and none carries any of the file's content.
inline constexpr std::string_view kWrongPassphrase{"wrong passphrase"};
inline constexpr std::string_view kDamagedFile{"damaged device file"};
inline constexpr std::string_view kTruncatedFile{"truncated device file"};
inline constexpr std::string_view kNewerFormat{"device file of a newer format"};
inline constexpr std::string_view kPassphraseNeeded{"passphrase needed"};

using Salt = std::array<std::uint8_t, 16>;
using KeyCheck = std::array<std::uint8_t, 16>;

// A key derived from the passphrase, with what it was derived from.
struct SyncKey {
    Salt salt{};
    std::uint32_t iterations = kSyncIterations;
    platform::AeadKey key{};
};

struct DeviceFileHeader {
    std::uint32_t iterations = 0;
    Salt salt{};
    KeyCheck keyCheck{};
    platform::AeadNonce nonce{};
    std::uint64_t cipherSize = 0;
};

// PBKDF2-HMAC-SHA256 of the passphrase's UTF-8 bytes.
[[nodiscard]] Result<SyncKey> deriveSyncKey(std::string_view passphrase, const Salt& salt, std::uint32_t iterations);

// HMAC-SHA256 of a fixed label under the key, cut to 16 bytes: tells a wrong passphrase from a
// damaged file without trying the ciphertext, and reveals nothing the tag does not.
[[nodiscard]] Result<KeyCheck> keyCheckOf(const platform::AeadKey& key);

// The file for `plain` (a fresh random nonce every call).
[[nodiscard]] Result<std::string> sealDeviceFile(const SyncKey& key, std::string_view plain);

// The header, checked in this order: not our magic → damaged; a format above ours → newer format;
// shorter than the header or than the length it states → truncated; unknown key derivation,
// iterations out of range or bytes beyond the stated length → damaged.
[[nodiscard]] Result<DeviceFileHeader> readDeviceFileHeader(std::string_view file);

// The plaintext, or: the key's check differs → wrong passphrase; the tag fails → damaged. `key`
// must be the one derived from the header's salt and iterations.
[[nodiscard]] Result<std::string> openDeviceFile(std::string_view file, const DeviceFileHeader& header,
                                                 const platform::AeadKey& key);

// The last 16 bytes (the GCM tag) as hex: a fingerprint of one written version of a file.
[[nodiscard]] std::string deviceFileFingerprint(std::string_view file);

// "<32 lowercase hex digits>.qvsync" (temporary names of atomic writes begin with "." and never match).
[[nodiscard]] bool isDeviceFileName(std::string_view name);

} // namespace quorvel::sync
