// The 24-hour limit of 3 reports: reservation, release and status over the rate file.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <thread>

#include "feedback/feedback.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

using namespace std::chrono;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

const Instant kNow = *parseRFC3339("2026-12-14T12:00:00.123456789Z");

class FeedbackRate : public ::testing::Test {
protected:
    std::filesystem::path dataDir() const { return folder_.path() / "Data"; }
    std::filesystem::path rateFile() const { return dataDir() / "feedback-rate.json"; }

    void storeInstants(std::initializer_list<Instant> instants) {
        nlohmann::json list = nlohmann::json::array();
        for (const Instant instant : instants) list.push_back(formatRFC3339Nano(instant));
        writeFile(rateFile(), nlohmann::json{{"sentAt", list}}.dump());
    }

    std::vector<std::string> storedTexts() const {
        const auto document = nlohmann::json::parse(readFile(rateFile()), nullptr, false);
        if (!document.is_object() || !document["sentAt"].is_array()) return {"(unreadable)"};
        return document["sentAt"].get<std::vector<std::string>>();
    }

private:
    TempFolder folder_;
};

TEST_F(FeedbackRate, AFourthReportWithinTheWindowWaitsForTheFirstToAgeOut) {
    const Instant first = kNow - hours(1);
    for (const auto [at, remaining] : {std::pair{first, 2}, {kNow - minutes(30), 1}, {kNow - minutes(5), 0}}) {
        const auto slot = reserveFeedbackSlot(dataDir(), at);
        ASSERT_TRUE(slot.has_value()) << slot.error().message();
        EXPECT_TRUE(slot->reserved);
        EXPECT_EQ(slot->remaining, remaining);
    }
    const std::string before = readFile(rateFile());

    const auto refused = reserveFeedbackSlot(dataDir(), kNow);
    ASSERT_TRUE(refused.has_value());
    EXPECT_FALSE(refused->reserved);
    EXPECT_EQ(refused->retryAfter, duration_cast<seconds>(hours(23)));
    EXPECT_EQ(readFile(rateFile()), before) << "a refused reservation leaves the file alone";

    const auto status = feedbackStatus(dataDir(), kNow);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->remaining, 0);
    EXPECT_EQ(status->retryAfter, duration_cast<seconds>(hours(23)));

    const Instant dayLater = first + hours(24);
    const auto again = reserveFeedbackSlot(dataDir(), dayLater);
    ASSERT_TRUE(again.has_value());
    EXPECT_TRUE(again->reserved);
    EXPECT_EQ(again->remaining, 0);
    EXPECT_EQ(storedTexts().size(), 3u) << "the aged-out instant is dropped";
}

TEST_F(FeedbackRate, WaitIsAtLeastOneMinuteAndDropsTheFraction) {
    const Instant first = kNow - hours(24) + seconds(10);
    storeInstants({first, kNow - hours(2), kNow - hours(1)});
    EXPECT_EQ(feedbackStatus(dataDir(), kNow)->retryAfter, seconds(60));
    EXPECT_EQ(reserveFeedbackSlot(dataDir(), kNow)->retryAfter, seconds(60));

    storeInstants({kNow - hours(3) + milliseconds(500), kNow - hours(2), kNow - hours(1)});
    EXPECT_EQ(feedbackStatus(dataDir(), kNow)->retryAfter, duration_cast<seconds>(hours(21)));
}

TEST_F(FeedbackRate, InstantsFarInTheFutureDoNotCountAndAreDropped) {
    const Instant slightlyAhead = kNow + seconds(50);
    storeInstants({kNow + hours(5), kNow + minutes(2), slightlyAhead, kNow - hours(30)});
    const auto status = feedbackStatus(dataDir(), kNow);
    ASSERT_TRUE(status.has_value());
    EXPECT_EQ(status->remaining, 2) << "only the instant less than a minute ahead counts";

    const auto slot = reserveFeedbackSlot(dataDir(), kNow);
    ASSERT_TRUE(slot.has_value());
    EXPECT_EQ(slot->remaining, 1);
    EXPECT_EQ(storedTexts(), (std::vector{formatRFC3339Nano(slightlyAhead), formatRFC3339Nano(kNow)}));
}

TEST_F(FeedbackRate, StoresInstantsWithNanosecondsInCompactForm) {
    ASSERT_TRUE(reserveFeedbackSlot(dataDir(), kNow).has_value());
    EXPECT_EQ(readFile(rateFile()), R"({"sentAt":["2026-12-14T12:00:00.123456789Z"]})");
}

TEST_F(FeedbackRate, ReleaseRemovesOnlyTheFirstEqualInstant) {
    storeInstants({kNow - hours(1), kNow, kNow});
    releaseFeedbackSlot(dataDir(), kNow);
    EXPECT_EQ(storedTexts(), (std::vector{formatRFC3339Nano(kNow - hours(1)), formatRFC3339Nano(kNow)}));
    releaseFeedbackSlot(dataDir(), kNow - minutes(1));
    EXPECT_EQ(storedTexts().size(), 2u);
}

TEST_F(FeedbackRate, ABrokenFileCountsAsEmptyForReservationButFailsTheStatus) {
    for (const std::string broken : {"{\"sentAt\":[\"yesterday\"]}", "{\"sentAt\":", "[1,2]"}) {
        writeFile(rateFile(), broken);
        EXPECT_FALSE(feedbackStatus(dataDir(), kNow).has_value()) << broken;
        releaseFeedbackSlot(dataDir(), kNow);
        EXPECT_EQ(readFile(rateFile()), broken) << "release leaves a broken file alone";
        const auto slot = reserveFeedbackSlot(dataDir(), kNow);
        ASSERT_TRUE(slot.has_value()) << broken;
        EXPECT_EQ(slot->remaining, 2) << broken;
        std::filesystem::remove(rateFile());
    }
    EXPECT_EQ(feedbackStatus(dataDir(), kNow)->remaining, 3) << "a missing file is no error";
    writeFile(rateFile(), "null");
    EXPECT_EQ(feedbackStatus(dataDir(), kNow)->remaining, 3);
}

TEST_F(FeedbackRate, AFileThatCannotBeWrittenFailsTheReservation) {
    std::filesystem::create_directories(rateFile());  // a folder where the file belongs
    EXPECT_FALSE(reserveFeedbackSlot(dataDir(), kNow).has_value());
}

TEST_F(FeedbackRate, ParallelReservationsNeverExceedTheLimit) {
    std::atomic<int> reserved{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < 10; ++index) {
        threads.emplace_back([&, index] {
            const auto slot = reserveFeedbackSlot(dataDir(), kNow + milliseconds(index));
            if (slot && slot->reserved) ++reserved;
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(reserved.load(), 3);
    EXPECT_EQ(storedTexts().size(), 3u);
}

} // namespace
} // namespace quorvel
