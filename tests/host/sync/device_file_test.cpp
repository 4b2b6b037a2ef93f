/*
 * Checks the sealed device file from the cipher up: published AES-256-GCM vectors first, then
 * whole files sealed, read back, damaged and opened with another passphrase, and last the names
 * that count as device files. The tests on whole files derive a key with testKey, seal kRecord
 * with it and go through readBack, which reads the header before it opens the rest. The hex
 * helpers serve the vector test alone.
 */
#include "sync/device_file.h"

#include <gtest/gtest.h>

#include "platform/aead.h"
#include "text.h"

namespace quorvel::sync {
namespace {

// Turns two hex digits at a time into one byte, so "cafe" gives 0xca 0xfe. Comparing index + 1
// with the size drops an odd last digit and lets an empty text give no bytes.
std::string fromHex(std::string_view hex) {
    std::string bytes;
    for (std::size_t index = 0; index + 1 < hex.size(); index += 2) {
        bytes.push_back(static_cast<char>(std::stoi(std::string(hex.substr(index, 2)), nullptr, 16)));
    }
    return bytes;
}

// The text must hold at least 2 * Size hex digits, 64 for a 32-byte key and 24 for a 12-byte
// nonce, because copy_n takes Size bytes without checking.
template <std::size_t Size>
std::array<std::uint8_t, Size> arrayFromHex(std::string_view hex) {
    const std::string bytes = fromHex(hex);
    std::array<std::uint8_t, Size> out{};
    std::copy_n(bytes.begin(), Size, out.begin());
    return out;
}

std::string hexOf(std::string_view bytes) {
    return lowerHex(std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
}

// The AES-256 cases 14 and 16 of the test vectors in McGrew and Viega's GCM paper (appendix B),
// which NIST publishes with the mode. Case 13, an empty text, is in the OpenSSL-only tests: Wine's
// CNG leaves the tag of an empty text unset, and a device file never seals an empty text.
TEST(SyncCipher, MatchesThePublishedGcmVectors) {
    const struct {
        std::string_view key, nonce, associated, plain, cipher, tag;
    } cases[] = {
        {"0000000000000000000000000000000000000000000000000000000000000000", "000000000000000000000000", "",
         "00000000000000000000000000000000", "cea7403d4d606b6e074ec5d3baf39d18", "d0d1c8a799996bf0265b98b5d48ab919"},
        {"feffe9928665731c6d6a8f9467308308feffe9928665731c6d6a8f9467308308", "cafebabefacedbaddecaf888",
         "feedfacedeadbeeffeedfacedeadbeefabaddad2",
         "d9313225f88406e5a55909c5aff5269a86a7a9531534f7da2e4c303d8a318a721c3c0c95956809532fcf0e2449a6b525b16aedf5aa0de657ba637b39",
         "522dc1f099567d07f47f37a32a84427d643a8cdcbfe5c0c97598a2bd2555d1aa8cb08e48590dbb3da7b08b1056828838c5f61e6393ba7a0abcc9f662",
         "76fc6ece0f4e1768cddf8853bb2d551b"},
    };
    for (const auto& item : cases) {
        const auto key = arrayFromHex<32>(item.key);
        const auto nonce = arrayFromHex<12>(item.nonce);
        const auto sealed = platform::sealAes256Gcm(key, nonce, fromHex(item.associated), fromHex(item.plain));
        ASSERT_TRUE(sealed) << sealed.error().message();
        // Sealing returns the ciphertext with its 16-byte tag appended, so the two columns joined
        // are the expected result.
        EXPECT_EQ(hexOf(*sealed), std::string(item.cipher) + std::string(item.tag)) << item.tag;
        const auto opened = platform::openAes256Gcm(key, nonce, fromHex(item.associated), *sealed);
        ASSERT_TRUE(opened) << opened.error().message();
        EXPECT_EQ(hexOf(*opened), item.plain);

        // Any other associated data, or a flipped bit anywhere, fails and returns nothing.
        auto tampered = *sealed;
        tampered.back() = static_cast<char>(tampered.back() ^ 1);
        const auto refused = platform::openAes256Gcm(key, nonce, fromHex(item.associated), tampered);
        ASSERT_FALSE(refused);
        EXPECT_EQ(refused.error().message(), "authentication failed");
        // Neither case uses "x" as associated data, so the untouched bytes must be refused too.
        EXPECT_FALSE(platform::openAes256Gcm(key, nonce, "x", *sealed));
    }
}

// Derives a key from a passphrase and a salt of one repeated byte. With the default salt, two keys
// differ only through their passphrases, which the test of another passphrase relies on.
SyncKey testKey(std::string_view passphrase, std::uint8_t saltByte = 7) {
    Salt salt;
    salt.fill(saltByte);
    // Few iterations keep the tests quick; the count travels in the file either way.
    auto key = deriveSyncKey(passphrase, salt, 1000);
    EXPECT_TRUE(key) << key.error().message();
    return *key;
}

const std::string kRecord = R"({"deviceId":"x","payload":{"habits":[{"title":"Зарядка 💪"}],"money":[{"amount":1234567.89}]}})";

// Reads the header first, then opens the sealed part with it. An error from either step comes back
// unchanged, so the tests can compare messages whichever step refused.
Result<std::string> readBack(std::string_view file, const SyncKey& key) {
    auto header = readDeviceFileHeader(file);
    if (!header) return std::unexpected(header.error());
    return openDeviceFile(file, *header, key.key);
}

TEST(SyncDeviceFile, RoundTripsAndHidesThePlainText) {
    const auto key = testKey("ключ от дома 2026");
    const auto file = sealDeviceFile(key, kRecord);
    ASSERT_TRUE(file) << file.error().message();
    // Six letters of magic are followed by two bytes of 1; the first of these, at index 6, is the
    // format number that the next test raises.
    EXPECT_TRUE(file->starts_with("QVSYNC\x01\x01"));
    EXPECT_EQ(file->find("Зарядка"), std::string::npos);
    EXPECT_EQ(file->find("1234567.89"), std::string::npos);
    EXPECT_EQ(file->size(), kDeviceFileHeaderSize + kRecord.size() + platform::kAeadTagSize);
    const auto header = readDeviceFileHeader(*file);
    ASSERT_TRUE(header);
    EXPECT_EQ(header->iterations, 1000u);
    EXPECT_EQ(header->salt, key.salt);
    const auto plain = readBack(*file, key);
    ASSERT_TRUE(plain) << plain.error().message();
    EXPECT_EQ(*plain, kRecord);

    const auto again = sealDeviceFile(key, kRecord);
    ASSERT_TRUE(again);
    EXPECT_NE(deviceFileFingerprint(*again), deviceFileFingerprint(*file)) << "a fresh nonce at every publish";
}

TEST(SyncDeviceFile, RefusesEachKindOfBadFileWithItsOwnError) {
    const auto key = testKey("ключ от дома 2026");
    const std::string file = *sealDeviceFile(key, kRecord);
    // Each call damages a fresh copy in one bit, so the cases stay independent; at index 0 the 'Q'
    // (0x51) becomes 'q' (0x71).
    auto flipped = [&](std::size_t at) {
        std::string copy = file;
        copy[at] = static_cast<char>(copy[at] ^ 0x20);
        return copy;
    };
    std::string newer = file;
    newer[6] = 2;
    const struct {
        const char* name;
        std::string bytes;
        std::string_view error;
    } cases[] = {
        {"a byte of the ciphertext", flipped(kDeviceFileHeaderSize + 10), kDamagedFile},
        {"a byte of the tag", flipped(file.size() - 1), kDamagedFile},
        {"a byte of the nonce", flipped(50), kDamagedFile},
        {"a stated length beyond the file", flipped(60), kTruncatedFile},
        {"the magic", flipped(0), kDamagedFile},
        {"a newer format", newer, kNewerFormat},
        {"cut inside the ciphertext", file.substr(0, file.size() - 40), kTruncatedFile},
        {"cut inside the tag", file.substr(0, file.size() - 3), kTruncatedFile},
        {"cut inside the header", file.substr(0, 30), kTruncatedFile},
        {"only the magic", file.substr(0, 6), kTruncatedFile},
        {"empty", "", kTruncatedFile},
        {"bytes after the tag", file + "x", kDamagedFile},
        {"not a device file", R"({"habits":[]})", kDamagedFile},
    };
    // The expected errors also fix the order of the checks: the 13 bytes of {"habits":[]} are
    // shorter than the header yet count as damaged, while the 6 bytes of bare magic count as
    // truncated, so the magic is judged before the length.
    for (const auto& item : cases) {
        const auto read = readBack(item.bytes, key);
        ASSERT_FALSE(read) << item.name;
        EXPECT_EQ(read.error().message(), item.error) << item.name;
    }
}

TEST(SyncDeviceFile, AnotherPassphraseIsToldApartFromDamage) {
    const std::string file = *sealDeviceFile(testKey("ключ от дома 2026"), kRecord);
    // Both keys use the same salt, so the passphrase is all that differs and the error must name
    // it rather than damage.
    const auto read = readBack(file, testKey("ключ от дачи 2026"));
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error().message(), kWrongPassphrase);
}

TEST(SyncDeviceFile, OnlyDeviceNamesAreRead) {
    const struct {
        std::string_view name;
        bool read;
    } cases[] = {
        {"0123456789abcdef0123456789abcdef.qvsync", true},
        {".0123456789abcdef0123456789abcdef.qvsync.1734490000000000000.tmp", false},
        {"0123456789ABCDEF0123456789ABCDEF.qvsync", false},
        {"0123456789abcdef0123456789abcdef (conflicted copy).qvsync", false},
        {"0123456789abcdef0123456789abcdef.qvsync.tmp", false},
        {"0123456789abcdef0123456789abcde.qvsync", false},
        {"../0123456789abcdef0123456789abcd.qvsync", false},
    };
    // The one accepted name is 32 lowercase hex digits and .qvsync; upper case, 31 digits, and
    // extra text before or after are refused.
    for (const auto& item : cases) EXPECT_EQ(isDeviceFileName(item.name), item.read) << item.name;
}

} // namespace
} // namespace quorvel::sync
