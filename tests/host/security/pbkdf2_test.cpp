#include "platform/pbkdf2.h"

#include <gtest/gtest.h>

#include "security/security_manager.h"
#include "text.h"

namespace quorvel {
namespace {

std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// Known answers: RFC 7914 section 11 (the first 32 bytes of its 64-byte outputs) and, for the
// iteration count the PIN lock uses, OpenSSL's own "openssl kdf ... PBKDF2".
TEST(Pbkdf2, MatchesPublishedVectors) {
    const struct {
        std::string_view secret;
        std::vector<std::uint8_t> salt;
        std::uint32_t iterations;
        std::string_view key;
    } cases[] = {
        {"passwd", bytesOf("salt"), 1, "55ac046e56e3089fec1691c22544b605f94185216dde0465e68b9d57c20dacbc"},
        {"Password", bytesOf("NaCl"), 80'000, "4ddcd8f60b98be21830cee5ef22701f9641a4418d04c0414aeff08876b34ab56"},
    };
    for (const auto& item : cases) {
        const auto key = platform::pbkdf2HmacSha256(item.secret, item.salt, item.iterations);
        ASSERT_TRUE(key) << key.error().message();
        EXPECT_EQ(lowerHex(*key), item.key) << item.secret;
    }
}

TEST(Pbkdf2, DeriveSecretUsesTheFullIterationCount) {
    std::vector<std::uint8_t> salt(16);
    for (std::size_t index = 0; index < salt.size(); ++index) salt[index] = static_cast<std::uint8_t>(index);
    const auto key = deriveSecret("1234", salt);
    ASSERT_TRUE(key) << key.error().message();
    EXPECT_EQ(lowerHex(*key), "942eed8586f04aa8cc4b14537eb02bb601b671749b6f95c07a2d2261f83e75a7");
}

TEST(Pbkdf2, EmptySecretIsAValidKey) {
    // The PIN is never empty, but what the user types at the lock screen is derived untested.
    const auto key = platform::pbkdf2HmacSha256("", bytesOf("salt"), 1);
    ASSERT_TRUE(key) << key.error().message();
    EXPECT_EQ(key->size(), 32U);
}

} // namespace
} // namespace quorvel
