// The instance lock and the window-title test. Both run on Linux and, from the Windows build,
// under Wine.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "lifecycle/test_environment.h"
#include "single_instance.h"

namespace quorvel {
namespace {

// On POSIX the lock lives in $XDG_RUNTIME_DIR; a scratch one keeps tests apart from a running host.
class SingleInstanceLock : public ::testing::Test {
protected:
    testing::ScratchFolder runtime_;
    testing::ScopedEnvironment runtimeVariable_{"XDG_RUNTIME_DIR", runtime_.path().string()};
};

TEST_F(SingleInstanceLock, TheFirstHoldsItTheSecondSeesAnotherInstanceAndReleaseFreesIt) {
    auto first = acquireSingleInstance();
    ASSERT_FALSE(first.error) << first.error->message();
    EXPECT_FALSE(first.anotherInstance);
    EXPECT_TRUE(first.lock.held());

    auto second = acquireSingleInstance();
    EXPECT_FALSE(second.error);
    EXPECT_TRUE(second.anotherInstance);
    EXPECT_FALSE(second.lock.held());
    second.lock.release();  // always callable, does nothing here
    EXPECT_TRUE(acquireSingleInstance().anotherInstance) << "the second release must not free the first's lock";

    first.lock.release();
    first.lock.release();
    auto third = acquireSingleInstance();
    EXPECT_FALSE(third.anotherInstance);
    EXPECT_TRUE(third.lock.held());
}

TEST_F(SingleInstanceLock, OfManyStartsAtOnceExactlyOneHoldsIt) {
    constexpr int kStarts = 8;
    std::vector<SingleInstance> results(kStarts);
    std::atomic<int> ready{0};
    std::vector<std::thread> starts;
    for (int index = 0; index < kStarts; ++index) {
        starts.emplace_back([&, index] {
            ++ready;
            while (ready.load() < kStarts) std::this_thread::yield();
            results[index] = acquireSingleInstance();
        });
    }
    for (auto& start : starts) start.join();
    int holders = 0;
    int others = 0;
    for (const auto& result : results) {
        EXPECT_FALSE(result.error);
        holders += result.lock.held() ? 1 : 0;
        others += result.anotherInstance ? 1 : 0;
    }
    EXPECT_EQ(holders, 1);
    EXPECT_EQ(others, kStarts - 1);
}

TEST(WindowTitle, AcceptsThisProgramsWindowInAnyVersionOnly) {
    const struct {
        const char* title;
        bool accepted;
    } cases[] = {
        {"Quorvel \xE2\x80\x94 1.0.4", true},
        {"  QUORVEL \xE2\x80\x94 2.3.1  ", true},                    // another version, spaces around
        {"\xC2\xA0quorvel \xE2\x80\x94 1.0.4\t", true},                // no-break space and tab trimmed
        {"Quorvel \xE2\x80\x94", true},
        {"Quorvel - 1.0.4", false},                                    // hyphen, not the em dash
        {"Quorvel\xE2\x80\x94 1.0.4", false},                          // no space before the dash
        {"Chromium: Quorvel \xE2\x80\x94 1.0.4", false},               // other text in front
        {"Quorvel", false},
        {"", false},
        {"\xD0\x9A\xD0\x92\xD0\x9E\xD0\xA0\xD0\x92\xD0\x95\xD0\x9B \xE2\x80\x94 1.0.4", false},  // "КВОРВЕЛ — 1.0.4"
    };
    for (const auto& c : cases) {
        EXPECT_EQ(isQuorvelWindowTitle(c.title), c.accepted) << c.title;
    }
}

TEST(WindowTitle, LowerCasingFollowsTheFullUnicodeMapping) {
    const struct {
        const char* text;
        const char* lowered;
    } cases[] = {
        {"QUORVEL", "quorvel"},
        {"\xD0\x9F\xD0\xA0\xD0\x98\xD0\x92\xD0\x95\xD0\xA2 \xD0\x81\xD0\x96", "\xD0\xBF\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82 \xD1\x91\xD0\xB6"},  // "ПРИВЕТ ЁЖ"
        {"\xC3\x80\xC3\x89\xC3\x8E \xC3\x9F", "\xC3\xA0\xC3\xA9\xC3\xAE \xC3\x9F"},  // "ÀÉÎ ß": ß has no lower change
        {"\xC4\xB0", "i\xCC\x87"},                                  // İ → i + combining dot above
        {"\xCE\xA3\xCE\x91\xCE\xA3", "\xCF\x83\xCE\xB1\xCF\x83"},   // ΣΑΣ → σασ
        {"\xC7\x84\xC7\x85", "\xC7\x86\xC7\x86"},                   // Ǆ ǅ → ǆ ǆ
        {"\xC4\x80\xC4\x81\xC4\x82", "\xC4\x81\xC4\x81\xC4\x83"},   // Ā ā Ă → ā ā ă (alternating pairs)
        {"\xE2\x85\xAB", "\xE2\x85\xBB"},                           // Roman numeral twelve
        {"\xF0\x90\x90\x80", "\xF0\x90\x90\xA8"},                   // Deseret capital long I
        {"\xE2\x84\xAA", "k"},                                      // Kelvin sign
        {"a\xFF" "B\xC3", "a\xFF" "b\xC3"},                         // invalid bytes kept as they are
    };
    for (const auto& c : cases) {
        EXPECT_EQ(lowerCaseFull(c.text), c.lowered) << c.text;
    }
}

} // namespace
} // namespace quorvel
