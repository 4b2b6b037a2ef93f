/*
 * Checks the text forms used for PINs and recovery codes against fixed inputs and outputs.
 * Unpadded Base64 is tested in both directions, padded Base64 only for decoding and Base32 only
 * for encoding. The decoders accept exactly one spelling of a value and refuse the rest. The
 * remaining tests cover the grouping and clean-up of recovery codes and the order in which the PIN
 * rules apply.
 */
#include "security/secret_codes.h"

#include <gtest/gtest.h>

#include <regex>

namespace quorvel {
namespace {

// Each char is converted to an unsigned byte, so "\xfb\xff" becomes 251 and 255 whether char is
// signed or not.
std::vector<std::uint8_t> bytesOf(std::string_view text) { return {text.begin(), text.end()}; }

// The inputs cover all three remainders of a length divided by three. The last one reaches the two
// symbols of the alphabet: the bits of FB FF split into 62, 63 and 60, which gives "+/8".
TEST(SecretCodes, Base64WithoutPaddingFollowsRfc4648) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},         {"f", "Zg"},         {"fo", "Zm8"},          {"foo", "Zm9v"},
        {"foob", "Zm9vYg"}, {"fooba", "Zm9vYmE"}, {"foobar", "Zm9vYmFy"}, {"\xfb\xff", "+/8"},
    };
    for (const auto& [plain, encoded] : cases) {
        EXPECT_EQ(encodeBase64NoPadding(bytesOf(plain)), encoded);
        EXPECT_EQ(decodeBase64NoPadding(encoded), bytesOf(plain)) << encoded;
    }
    // 16 bytes are 128 bits and need 22 characters of 6 bits; 32 bytes are 256 bits and need 43.
    EXPECT_EQ(encodeBase64NoPadding(std::vector<std::uint8_t>(16, 0xA5)).size(), 22U);
    EXPECT_EQ(encodeBase64NoPadding(std::vector<std::uint8_t>(32, 0xA5)).size(), 43U);
}

TEST(SecretCodes, Base64WithoutPaddingRefusesOtherForms) {
    // In turn: padding, a lone character with too few bits for a byte, unused bits that are not
    // zero ("Zg" is the only form of "f"), a foreign character, a blank, and the URL alphabet.
    for (const std::string_view text : {"Zg==", "Z", "Zh", "Zm9v!", "Zm 9v", "Zm9v-_"}) {
        EXPECT_FALSE(decodeBase64NoPadding(text)) << text;
    }
}

TEST(SecretCodes, PaddedBase64ReadsTheLegacyPin) {
    EXPECT_EQ(decodeBase64Padded("MTIzNA=="), bytesOf("1234"));
    EXPECT_EQ(decodeBase64Padded("MTIz"), bytesOf("123"));
    EXPECT_EQ(decodeBase64Padded("MTIzNDU2Nzg5MDEy"), bytesOf("123456789012"));
    // Padding must be present, complete and at the end. "####" has a valid length but no character
    // of the alphabet.
    for (const std::string_view text : {"MTIzNA", "MTIzNA=", "MT=zNA==", "MTIzNA===", "####"}) {
        EXPECT_FALSE(decodeBase64Padded(text)) << text;
    }
}

TEST(SecretCodes, Base32FollowsRfc4648WithoutPadding) {
    const std::pair<std::string_view, std::string_view> cases[] = {
        {"", ""},          {"f", "MY"},           {"fo", "MZXQ"},          {"foo", "MZXW6"},
        {"foob", "MZXW6YQ"}, {"fooba", "MZXW6YTB"}, {"foobar", "MZXW6YTBOI"},
    };
    for (const auto& [plain, encoded] : cases) EXPECT_EQ(encodeBase32NoPadding(bytesOf(plain)), encoded);
    // 15 bytes are 120 bits, exactly 24 characters of 5 bits, so no bits are left over. With all
    // bits set each character is 31, written as 7.
    const std::string code = encodeBase32NoPadding(std::vector<std::uint8_t>(15, 0xFF));
    EXPECT_EQ(code, std::string(24, '7'));
}

TEST(SecretCodes, RecoveryCodesAreShownInFourGroupsAndNormalisedWhenEntered) {
    const std::string formatted = formatRecoveryCode("ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(formatted, "ABCDEF-GHIJKL-MNOPQR-STUVWX");
    EXPECT_TRUE(std::regex_match(formatted, std::regex("^[A-Z2-7]{6}(-[A-Z2-7]{6}){3}$")));
    for (const std::string_view entered :
         {"ABCDEF-GHIJKL-MNOPQR-STUVWX", "abcdef-ghijkl-mnopqr-stuvwx", "abcdefghijklmnopqrstuvwx",
          "  ABCDEF-GHIJKL-MNOPQR-STUVWX\t\n", "AbCdEf--GhIjKl-MNOPQR-stuvwx"}) {
        // Outer white space and all dashes go, even doubled ones, and letters become upper case,
        // so all five entries meet in one form.
        EXPECT_EQ(normalizeRecovery(entered), "ABCDEFGHIJKLMNOPQRSTUVWX") << entered;
    }
    // Inner spaces are not removed: the code is one word.
    EXPECT_EQ(normalizeRecovery("ABCDEF GHIJKL"), "ABCDEF GHIJKL");
}

TEST(SecretCodes, PinRules) {
    const struct {
        std::string_view pin;
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"0000", nullptr},
        {"000000000000", nullptr},
        {"1234", nullptr},
        {"", "PIN must contain 4 to 12 digits"},
        {"123", "PIN must contain 4 to 12 digits"},
        {"1234567890123", "PIN must contain 4 to 12 digits"},
        {"12a4", "PIN must contain digits only"},
        {" 1234", "PIN must contain digits only"},
        {"12.4", "PIN must contain digits only"},
        // Arabic-Indic digits: 8 bytes, none of them an ASCII digit.
        {"\u0661\u0662\u0663\u0664", "PIN must contain digits only"},
        // Two Cyrillic letters are 4 bytes and seven are 14: the length rule counts bytes.
        {"\u0439\u0446", "PIN must contain digits only"},
        {"\u0439\u0446\u0443\u043a\u0435\u043d\u0433", "PIN must contain 4 to 12 digits"},
    };
    for (const auto& item : cases) {
        // The length is checked before the digits: a text that breaks both rules, like the seven
        // Cyrillic letters, gets the length message.
        const auto result = validatePIN(item.pin);
        if (item.error == nullptr) {
            EXPECT_TRUE(result) << item.pin;
        } else {
            ASSERT_FALSE(result) << item.pin;
            EXPECT_EQ(result.error().message(), item.error) << item.pin;
        }
    }
}

} // namespace
} // namespace quorvel
