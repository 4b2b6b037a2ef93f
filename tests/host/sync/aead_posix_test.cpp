#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <string>

#include "platform/aead.h"
#include "text.h"

namespace quorvel::platform {
namespace {

// Case 13 of McGrew and Viega's GCM vectors: an all-zero key and nonce and nothing to seal, so the
// result is the tag alone. Run on OpenSSL only (see the shared vectors in device_file_test.cpp).
TEST(SyncCipherOpenSsl, AnEmptyTextSealsToTheTagOfThePublishedVector) {
    AeadKey key{};
    AeadNonce nonce{};
    const auto sealed = sealAes256Gcm(key, nonce, "", "");
    ASSERT_TRUE(sealed) << sealed.error().message();
    EXPECT_EQ(lowerHex(std::span(reinterpret_cast<const std::uint8_t*>(sealed->data()), sealed->size())),
              "530f8afbc74536b9a963b4f1c4cb738b");
    const auto opened = openAes256Gcm(key, nonce, "", *sealed);
    ASSERT_TRUE(opened) << opened.error().message();
    EXPECT_TRUE(opened->empty());
    auto tampered = *sealed;
    tampered.front() = static_cast<char>(tampered.front() ^ 1);
    EXPECT_FALSE(openAes256Gcm(key, nonce, "", tampered));
}

} // namespace
} // namespace quorvel::platform
