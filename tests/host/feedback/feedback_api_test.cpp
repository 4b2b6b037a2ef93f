// /api/feedback over real HTTP: answers, the limit, local copies, the queue and its failures.
#include <gtest/gtest.h>

#include <atomic>
#include <nlohmann/json.hpp>
#include <regex>
#include <thread>

#include "feedback/feedback.h"
#include "feedback/feedback_peer.h"
#include "support/temp_folder.h"
#include "support/test_server.h"
#include "text.h"

namespace quorvel {
namespace {

using namespace std::chrono;
using testing::closedPeerAddress;
using testing::FeedbackPeer;
using testing::PeerAnswer;
using testing::readFile;
using testing::ScopedFeedbackAddress;
using testing::TempFolder;
using testing::TestServer;
using testing::writeFile;

nlohmann::json validReport() {
    return {
        {"category", "Ошибка"},
        {"subject", "  Пропадают отметки  "},
        {"steps", "Отметить задачу на Сегодня и перезапустить"},
        {"expected", "Отметка остаётся"},
        {"actual", "Отметка исчезает"},
        {"frequency", "Всегда"},
        {"occurredAt", ""},
        {"name", "Мария"},
        {"contact", "maria@example.org"},
    };
}

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> files;
    std::error_code error;
    // With the error code, a missing folder gives an empty list instead of an exception.
    // Subfolders are not entered, so counting the files in the feedback folder leaves out those in
    // Pending.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error)) {
        if (entry.is_regular_file()) files.push_back(entry.path());
    }
    return files;
}

class FeedbackAPI : public ::testing::Test {
protected:
    // Takes raw text so that tests can also send bodies that are not JSON or are too long.
    httplib::Result post(const std::string& body) {
        return server_.client()->Post("/api/feedback", server_.authorized(), body, "application/json");
    }
    httplib::Result submit(const nlohmann::json& report = validReport()) { return post(report.dump()); }
    httplib::Result status() { return server_.client()->Get("/api/feedback", server_.authorized()); }

    // The answer's JSON, after checking that it is JSON and not cached.
    static nlohmann::json answerOf(const httplib::Result& result) {
        EXPECT_TRUE(result) << (result ? "" : httplib::to_string(result.error()));
        // EXPECT_TRUE does not stop the function, so a failed request has to leave here before the
        // result is dereferenced.
        if (!result) return nullptr;
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
        EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store");
        // Reading the value alone would not reveal a header that was set twice.
        EXPECT_EQ(result->get_header_value_count("Cache-Control"), 1u);
        EXPECT_TRUE(result->body.ends_with("\n"));
        // Parsing without exceptions turns a broken body into a discarded value, which then fails
        // the caller's comparison.
        return nlohmann::json::parse(result->body, nullptr, false);
    }

    // An answer object without the member gives -1, which cannot be mistaken for a used-up quota
    // of 0.
    int remaining() { return answerOf(status()).value("remaining", -1); }

    std::filesystem::path dataDir() const { return server_.api().DataDir; }
    // Reports live under AppBase, while the client id and the rate file live under DataDir.
    std::filesystem::path feedbackDir() const { return server_.api().AppBase / "Feedback"; }
    std::filesystem::path pendingDir() const { return feedbackDir() / "Pending"; }

    // Declared before service_, so the server is built before the address is set and destroyed
    // after it is restored. Tests also change the address while the server runs and rely on the
    // next report using the new one.
    TestServer server_;
    // Nothing answers by default, so every report is queued and none leaves the machine.
    ScopedFeedbackAddress service_{closedPeerAddress()};
};

TEST_F(FeedbackAPI, StatusOfAFreshInstallation) {
    const auto result = status();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(answerOf(result), nlohmann::json::parse(R"({"ok":true,"limit":3,"remaining":3,"retryAfterSeconds":0})"));
}

TEST_F(FeedbackAPI, ADeliveredReportKeepsALocalCopyAndNoQueueFile) {
    FeedbackPeer peer;
    ASSERT_TRUE(peer.listening());
    // Overrides the fixture's closed address for this test. Being declared after peer, it is
    // destroyed first, so the address stops pointing at the peer before the peer closes.
    ScopedFeedbackAddress service(peer.address());

    const auto result = submit();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    const auto answer = answerOf(result);
    EXPECT_EQ(answer["delivered"], true);
    EXPECT_EQ(answer["queued"], false);
    EXPECT_EQ(answer["remaining"], 2);
    const std::string ticket = answer.value("ticket", "");
    EXPECT_TRUE(std::regex_match(ticket, std::regex("QV-[0-9A-F]{12}"))) << ticket;

    const auto copies = filesIn(feedbackDir());
    ASSERT_EQ(copies.size(), 1u);
    std::string lowered = ticket;
    // The ticket is upper case in the answer but lower case in file names. The cast matters
    // because tolower is undefined for negative char values.
    for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    EXPECT_TRUE(std::regex_match(copies[0].filename().string(), std::regex("\\d{8}-\\d{6}-" + lowered + "\\.json")))
        << copies[0];
    const auto copy = nlohmann::json::parse(readFile(copies[0]));
    // The form sent this subject with two spaces on each side; the stored text is trimmed.
    EXPECT_EQ(copy["subject"], "Пропадают отметки");
    // The form sent an empty time, which is left out of the report and not stored as an empty
    // string.
    EXPECT_FALSE(copy.contains("occurredAt"));
    EXPECT_EQ(copy["clientId"], trimSpace(readFile(dataDir() / "feedback-client-id.dat")));

    ASSERT_EQ(peer.received().size(), 1u);
    // Both sides are compared as parsed JSON, so differences in spacing or member order would not
    // count.
    EXPECT_EQ(nlohmann::json::parse(peer.received()[0].body), copy);
    EXPECT_TRUE(filesIn(pendingDir()).empty());
}

TEST_F(FeedbackAPI, AReportTheServiceDoesNotTakeIsQueued) {
    FeedbackPeer failing(PeerAnswer::ServerError);
    ASSERT_TRUE(failing.listening());
    // A refused connection, a 500 answer and a plain http address outside the machine all end in
    // the queue. These three reports use the whole quota, so a fourth address here would get 429
    // instead.
    for (const std::string& address : {closedPeerAddress(), failing.address(), std::string("http://192.0.2.1:80")}) {
        ScopedFeedbackAddress service(address);
        const auto answer = answerOf(submit());
        EXPECT_EQ(answer["delivered"], false) << address;
        EXPECT_EQ(answer["queued"], true) << address;
        std::string lowered = answer.value("ticket", "");
        for (char& c : lowered) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        // The queue file is named by the ticket alone, without the date and time that the local
        // copy carries.
        const std::string queued = readFile(pendingDir() / (lowered + ".json"));
        EXPECT_FALSE(queued.empty()) << address;
        bool matchesACopy = false;
        for (const auto& copy : filesIn(feedbackDir())) matchesACopy = matchesACopy || readFile(copy) == queued;
        EXPECT_TRUE(matchesACopy) << "the queue file holds the same text as the local copy";
    }
    // Only one of the three addresses leads to this peer, so a count of 1 also shows that a failed
    // delivery is not repeated within the request.
    EXPECT_EQ(failing.received().size(), 1u);
}

// The page tells the user where an undelivered report is and whether a later start will send it;
// with no usable service address it never leaves the machine.
TEST_F(FeedbackAPI, TheAnswerSaysWhetherALaterStartWillSendTheReport) {
    FeedbackPeer live;
    ASSERT_TRUE(live.listening());
    struct Case {
        std::string address;
        bool delivered;
        bool retryAtNextStart;
    };
    // Plain http counts as usable on a loopback address, even when nothing answers there. The
    // empty address, plain http to another machine and a name without a scheme do not, so those
    // reports are queued with no promise of a retry.
    const std::vector<Case> cases{
        {live.address(), true, false},
        {closedPeerAddress(), false, true},
        {"http://localhost:1", false, true},
        {"", false, false},
        {"http://192.0.2.1:80", false, false},
        {"feedback.example.org", false, false},
    };
    for (const auto& c : cases) {
        ScopedFeedbackAddress service(c.address);
        // Six cases exceed the quota of three. Removing the file starts a new count, which happens
        // here before the fourth case.
        if (remaining() == 0) std::filesystem::remove(dataDir() / "feedback-rate.json");
        const auto answer = answerOf(submit());
        EXPECT_EQ(answer["delivered"], c.delivered) << c.address;
        EXPECT_EQ(answer["retryAtNextStart"], c.retryAtNextStart) << c.address;
        // A missing localCopy becomes an empty path, whose parent cannot equal the feedback
        // folder, so the next check fails.
        const auto copy = pathFromUtf8(answer.value("localCopy", ""));
        EXPECT_EQ(copy.parent_path(), feedbackDir()) << c.address;
        EXPECT_EQ(nlohmann::json::parse(readFile(copy))["ticket"], answer["ticket"]) << c.address;
    }
}

TEST_F(FeedbackAPI, TheFourthReportInADayIsRefusedWithTheWait) {
    for (int expected : {2, 1, 0}) EXPECT_EQ(answerOf(submit())["remaining"], expected);
    const auto result = submit();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 429);
    const auto answer = answerOf(result);
    EXPECT_EQ(answer["ok"], false);
    EXPECT_EQ(answer["error"], "Доступно не более 3 обращений за 24 часа.");
    const int wait = answer.value("retryAfterSeconds", 0);
    // A slot frees up 24 hours after its report. The first one was sent moments ago, so the wait
    // must lie above 86340 and at most at 86400 seconds, which leaves the test a minute to run.
    EXPECT_GT(wait, 24 * 3600 - 60);
    EXPECT_LE(wait, 24 * 3600);
    EXPECT_EQ(filesIn(feedbackDir()).size(), 3u) << "the refused report is not kept";

    const auto quota = answerOf(status());
    EXPECT_EQ(quota["remaining"], 0);
    EXPECT_GT(quota.value("retryAfterSeconds", 0), 24 * 3600 - 60);
}

struct RefusalCase {
    const char* name;
    // A function, so the body is built when the test runs and not while the parameters are being
    // set up.
    std::function<std::string()> body;
    const char* message;
};

// GoogleTest finds this by overload and prints the case name in place of the raw bytes of the
// struct.
void PrintTo(const RefusalCase& c, std::ostream* out) { *out << c.name; }

class FeedbackRefusals : public FeedbackAPI, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(FeedbackRefusals, AnswerFourHundredAndKeepNothing) {
    const auto result = post(GetParam().body());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 400);
    EXPECT_EQ(answerOf(result), (nlohmann::json{{"ok", false}, {"error", GetParam().message}}));
    // The disk is checked before remaining() sends another request. A refused body must leave no
    // trace, neither a used slot nor an empty folder.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "feedback-rate.json"));
    EXPECT_FALSE(std::filesystem::exists(feedbackDir()));
    EXPECT_EQ(remaining(), 3);
}

// Each body breaks one rule. The too_large one is a valid report followed by spaces, so only its
// size can refuse it. The short subject has 7 characters as sent but 4 after trimming, below the
// minimum of 5; those 4 letters take 8 bytes in UTF-8, so counting bytes would wrongly let it
// pass. The time is refused for its seconds, since "2026-12-14T09:15" is accepted elsewhere.
INSTANTIATE_TEST_SUITE_P(
    Bodies, FeedbackRefusals,
    ::testing::Values(
        RefusalCase{"extra_member", [] { auto r = validReport(); r["priority"] = "high"; return r.dump(); },
                    "Не удалось прочитать форму."},
        RefusalCase{"not_json", [] { return std::string("category=Ошибка"); }, "Не удалось прочитать форму."},
        RefusalCase{"too_large", [] { return validReport().dump() + std::string(kFeedbackBodyLimit, ' '); },
                    "Не удалось прочитать форму."},
        RefusalCase{"short_subject", [] { auto r = validReport(); r["subject"] = "  Сбой "; return r.dump(); },
                    "Кратко опишите проблему: от 5 до 120 символов."},
        RefusalCase{"time_with_seconds", [] { auto r = validReport(); r["occurredAt"] = "2026-12-14T09:15:00"; return r.dump(); },
                    "Проверьте дату и время возникновения проблемы."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeedbackAPI, ABodyOfExactlyTheLimitIsRead) {
    std::string body = validReport().dump();
    // Trailing spaces are legal after JSON, so padding changes the size and nothing else. Together
    // with the too_large case this pins the limit as inclusive.
    body.append(kFeedbackBodyLimit - body.size(), ' ');
    const auto result = post(body);
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
}

// Every text field at its limit with the characters that take most room in JSON: the page lets
// the user send it, so the host reads it.
TEST_F(FeedbackAPI, TheLongestReportThePageSendsIsAccepted) {
    struct Filler {
        const char* name;
        std::string character;
    };
    for (const auto& filler : {Filler{"emoji", "😀"}, Filler{"control characters", "\x01"}, Filler{"quotes", "\""}}) {
        auto report = validReport();
        auto fill = [&](const char* member, std::size_t count) {
            std::string text;
            for (std::size_t i = 0; i < count; ++i) text += filler.character;
            report[member] = text;
        };
        fill("subject", 120);
        fill("steps", 2500);
        fill("expected", 1200);
        fill("actual", 2000);
        fill("name", 80);
        fill("contact", 200);
        report["category"] = "Непонятный интерфейс";
        report["frequency"] = "Не применимо";
        report["occurredAt"] = "2026-12-14T09:15";
        const auto result = submit(report);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << filler.name << ": " << report.dump().size() << " bytes: " << result->body;
    }
}

TEST_F(FeedbackAPI, OtherMethodsAreRefusedInJson) {
    auto client = server_.client();
    for (const auto& result : {client->Put("/api/feedback", server_.authorized(), "{}", "application/json"),
                               client->Delete("/api/feedback", server_.authorized())}) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 405);
        EXPECT_EQ(answerOf(result), (nlohmann::json{{"ok", false}, {"error", "Метод не поддерживается."}}));
    }
}

TEST_F(FeedbackAPI, AMalformedClientIdIsReplacedAndAGoodOneKept) {
    const auto idFile = dataDir() / "feedback-client-id.dat";
    // Upper case makes this id malformed. The second check below shows that a new id is generated
    // and the old one is not merely converted to lower case.
    writeFile(idFile, "0123456789ABCDEF0123456789ABCDEF\n");
    ASSERT_EQ(submit()->status, 200);
    const std::string replaced = readFile(idFile);
    EXPECT_TRUE(std::regex_match(replaced, std::regex("[0-9a-f]{32}\n"))) << replaced;
    EXPECT_NE(replaced, "0123456789abcdef0123456789abcdef\n");

    // Surrounding white space does not make an id malformed: the file must stay as it is, byte for
    // byte, while reports carry the trimmed id.
    writeFile(idFile, "  fedcba9876543210fedcba9876543210 \r\n");
    ASSERT_EQ(submit()->status, 200);
    EXPECT_EQ(readFile(idFile), "  fedcba9876543210fedcba9876543210 \r\n");
    bool used = false;
    for (const auto& copy : filesIn(feedbackDir())) {
        // The folder also holds the first report with its other id, and the listing has no fixed
        // order, so one match among the copies is enough.
        used = used || nlohmann::json::parse(readFile(copy))["clientId"] == "fedcba9876543210fedcba9876543210";
    }
    EXPECT_TRUE(used);
}

struct StorageFailureCase {
    const char* name;
    // Runs before the request and puts something in the way of a single storage step.
    std::function<void(const std::filesystem::path& dataDir, const std::filesystem::path& feedbackDir)> breakStorage;
    const char* message;
};

void PrintTo(const StorageFailureCase& c, std::ostream* out) { *out << c.name; }

class FeedbackStorageFailures : public FeedbackAPI, public ::testing::WithParamInterface<StorageFailureCase> {};

TEST_P(FeedbackStorageFailures, AnswerFiveHundredAndGiveTheSlotBack) {
    GetParam().breakStorage(dataDir(), feedbackDir());
    const auto result = submit();
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500);
    EXPECT_EQ(answerOf(result), (nlohmann::json{{"ok", false}, {"error", GetParam().message}}));
    // The quota is still full after the failure, so a user whose report could not be stored may
    // send it again without losing one of the three.
    EXPECT_EQ(remaining(), 3);
}

// A file in place of the feedback folder stops the local copy. A file named Pending lets that copy
// succeed and stops only the queue, a step that is reached because the fixture's address refuses
// delivery.
INSTANTIATE_TEST_SUITE_P(
    Storage, FeedbackStorageFailures,
    ::testing::Values(
        StorageFailureCase{"client_id", [](const auto& data, const auto&) {
                               // A folder at the file's path can be neither read nor written as a
                               // file, and the child inside it also defeats a plain remove.
                               std::filesystem::create_directories(data / "feedback-client-id.dat" / "in-the-way");
                           },
                           "Не удалось создать идентификатор обращения."},
        StorageFailureCase{"local_copy", [](const auto&, const auto& feedback) { writeFile(feedback, "not a folder"); },
                           "Не удалось сохранить обращение."},
        StorageFailureCase{"queue", [](const auto&, const auto& feedback) { writeFile(feedback / "Pending", "not a folder"); },
                           "Не удалось поставить обращение в очередь отправки."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FeedbackAPI, RateFileProblems) {
    const auto rateFile = dataDir() / "feedback-rate.json";
    // Cut-off JSON gets two different treatments: the status request reports the error, while a
    // submission starts over from an empty record and so leaves 2 of 3.
    writeFile(rateFile, "{\"sentAt\":[");
    const auto quota = status();
    ASSERT_TRUE(quota);
    EXPECT_EQ(quota->status, 500);
    EXPECT_EQ(answerOf(quota), (nlohmann::json{{"ok", false}, {"error", "Не удалось проверить лимит отправок."}}));
    EXPECT_EQ(answerOf(submit())["remaining"], 2) << "a broken file counts as empty when reserving";

    std::filesystem::remove(rateFile);
    // Unlike a broken file, a folder in the way cannot be overwritten, so the reservation itself
    // fails and the report is refused.
    std::filesystem::create_directories(rateFile / "in-the-way");
    const auto refused = submit();
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 500);
    EXPECT_EQ(answerOf(refused)["error"], "Не удалось проверить лимит отправок.");
}

TEST_F(FeedbackAPI, TenParallelSubmissionsNeverAcceptMoreThanThree) {
    std::atomic<int> accepted{0};
    std::atomic<int> limited{0};
    std::vector<std::thread> threads;
    for (int index = 0; index < 10; ++index) {
        threads.emplace_back([&] {
            const auto result = submit();
            if (result && result->status == 200) ++accepted;
            if (result && result->status == 429) ++limited;
        });
    }
    // All threads must end before the totals and the folder are read, as they use locals of this
    // test by reference.
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(accepted.load(), 3);
    // 3 and 7 make up all ten requests, so a lost connection or a 500 answer fails the test as
    // well.
    EXPECT_EQ(limited.load(), 7);
    EXPECT_EQ(filesIn(feedbackDir()).size(), 3u);
}

TEST(FeedbackRetryAtStart, QueuedReportsAreRelayedAndDeletedWhenTheServerStarts) {
    FeedbackPeer peer;
    ASSERT_TRUE(peer.listening());
    ScopedFeedbackAddress service(peer.address());
    TempFolder folder;
    const auto feedbackDir = folder.path() / "Feedback";
    // Queue files are named by ticket, so two different tickets are needed to get two files.
    for (const char* ticket : {"QV-111111111111", "QV-222222222222"}) {
        FeedbackEnvelope envelope;
        envelope.ticket = ticket;
        envelope.subject = "Отчёт из очереди";
        ASSERT_TRUE(queuePendingFeedback(feedbackDir, envelope).has_value());
    }

    // Port 0 lets the system choose a free port. The service address and both queue files must be
    // in place before this call, because the relay under test begins with the start.
    auto started = startServerAt(folder.path(), "127.0.0.1:0");
    ASSERT_TRUE(started.has_value()) << started.error().message();
    EXPECT_TRUE(peer.waitForReports(2, seconds(20)));
    // The peer records a report before its answer goes out, so both can have arrived while their
    // files still exist. This allows up to 200 times 50 ms, about 10 s, for the deletion.
    for (int attempt = 0; attempt < 200 && !filesIn(feedbackDir / "Pending").empty(); ++attempt) {
        std::this_thread::sleep_for(milliseconds(50));
    }
    EXPECT_TRUE(filesIn(feedbackDir / "Pending").empty());
    started->stop();
}

} // namespace
} // namespace quorvel
