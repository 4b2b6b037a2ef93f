/*
 * Checks that three two-byte Cyrillic letters count as three, not six.
 */
#include <gtest/gtest.h>
#include "text.h"
TEST(Text, CountsCodePoints) { EXPECT_EQ(quorvel::codePointCount("абв"), 3u); }
