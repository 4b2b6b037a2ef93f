// /api/pin and the lock gate over real HTTP, against a server started in a temporary data folder.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "security/pin_server.h"
#include "storage/protected_file.h"

namespace quorvel {
namespace {

using testing::kLockedBody;
using testing::PinServer;
using testing::readFile;
using testing::writeFile;

// Without a record in the data folder the host counts as unlocked, although no PIN was ever
// entered.
TEST_F(PinServer, StatusWithoutAPin) {
    start();
    auto result = client_->Get("/api/pin", token());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    // The body is compared as raw text, so the member order, the compact form and the final
    // newline all belong to the expected answer, not just the values.
    EXPECT_EQ(result->body,
              "{\"ok\":true,\"security\":{\"enabled\":false,\"failedAttempts\":0,\"retryAfter\":0,\"unlocked\":true}}\n");
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
}

// The PIN is set before start() because the server reads the record while starting. A host that
// finds one begins locked, even though the manager that wrote it was unlocked.
TEST_F(PinServer, LockedHostAnswersDataRoutesWith423BeforeTheGuard) {
    presetPin("1234");
    start();
    const auto status = securityStatus();
    EXPECT_EQ(status["enabled"], true);
    EXPECT_EQ(status["unlocked"], false);

    // Without any token, and with a forbidden host: the lock gate answers first.
    httplib::Client stranger(running_->api->BaseURL);
    // These clients send no token, so a 423 here can only come from a check that runs before the
    // token is looked at. The same body is expected from reading and writing routes and for the
    // changed Host header.
    for (const auto& result : {stranger.Get("/api/state"), stranger.Get("/api/backups"),
                               stranger.Post("/api/system", "{}", "application/json"),
                               stranger.Get("/api/state", {{"Host", "localhost"}})}) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 423);
        EXPECT_EQ(result->body, kLockedBody);
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
    }
    // Heartbeats and the PIN route itself stay reachable.
    auto heartbeat = client_->Post("/api/heartbeat", token(), "", "text/plain");
    ASSERT_TRUE(heartbeat);
    EXPECT_EQ(heartbeat->status, 200);
    auto unlock = pin({{"action", "unlock"}, {"pin", "1234"}});
    ASSERT_TRUE(unlock);
    EXPECT_EQ(unlock->status, 200);
    auto state = client_->Get("/api/state", token());
    ASSERT_TRUE(state);
    // Only the end of the 423 is checked. What the state route answers in an empty data folder is
    // not the subject here.
    EXPECT_NE(state->status, 423);
}

// Four wrong PINs are answered with 401 and no wait, and the fifth starts a block of 30 seconds.
// Answers given during the block carry the time left in both the header and the body.
TEST_F(PinServer, WrongPinsAnswer401ThenBlockWith429AndRetryAfter) {
    presetPin("2468");
    start();
    for (int attempt = 1; attempt <= 4; ++attempt) {
        auto result = pin({{"action", "unlock"}, {"pin", "1111"}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 401) << attempt;
        EXPECT_EQ(result->body, "{\"error\":\"Неверный PIN-код\",\"ok\":false,\"retryAfter\":0}\n");
        // The header has to be missing, not zero, while no block is running, although the body
        // still carries retryAfter as 0.
        EXPECT_FALSE(result->has_header("Retry-After"));
    }
    auto fifth = pin({{"action", "unlock"}, {"pin", "1111"}});
    ASSERT_TRUE(fifth);
    EXPECT_EQ(fifth->status, 429);
    EXPECT_EQ(fifth->get_header_value("Retry-After"), "30");
    EXPECT_EQ(nlohmann::json::parse(fifth->body)["retryAfter"], 30);
    EXPECT_EQ(fifth->get_header_value("Content-Type"), "application/json; charset=utf-8");

    // The right PIN during the block is refused with the seconds left.
    auto right = pin({{"action", "unlock"}, {"pin", "2468"}});
    ASSERT_TRUE(right);
    EXPECT_EQ(right->status, 429);
    // This block runs on real time, so the exact number is not fixed. The range of 28 to 30 leaves
    // room for the time spent between the two requests.
    const int left = std::stoi(right->get_header_value("Retry-After"));
    EXPECT_GE(left, 28);
    EXPECT_LE(left, 30);
    EXPECT_EQ(nlohmann::json::parse(right->body)["retryAfter"], left);
    // The request with the right PIN came during the block and did not change the count, so it is
    // still the five wrong ones.
    EXPECT_EQ(securityStatus()["failedAttempts"], 5);
    EXPECT_EQ(securityStatus()["unlocked"], false);
}

// Replacing or removing the PIN needs an unlocked host, otherwise anyone at the lock screen could
// get past it. The refusal shares status 423 with the lock gate but comes from the PIN route
// itself, as plain text.
TEST_F(PinServer, ActionsThatNeedTheUnlockedHost) {
    presetPin("1234");
    start();
    // The PIN 5678 meets the PIN rules, so the refusal of setup can only come from the lock.
    for (const char* action : {"setup", "disable"}) {
        auto result = pin({{"action", action}, {"pin", "5678"}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 423) << action;
        EXPECT_EQ(result->body, "unlock first\n") << action;
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    }
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "security.dat"));

    ASSERT_EQ(pin({{"action", "unlock"}, {"pin", "1234"}})->status, 200);
    // No PIN is sent along: the unlock just before is what permits the action.
    auto disable = pin({{"action", "disable"}});
    ASSERT_TRUE(disable);
    EXPECT_EQ(disable->status, 200);
    EXPECT_EQ(disable->body, "{\"ok\":true}\n");
    // The file has to be gone as well, because a record left behind would lock the host again at
    // the next start.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "security.dat"));
    EXPECT_EQ(securityStatus()["enabled"], false);
}

TEST_F(PinServer, LockClosesTheHostAgain) {
    presetPin("1234");
    start();
    ASSERT_EQ(pin({{"action", "unlock"}, {"pin", "1234"}})->status, 200);
    auto lock = pin({{"action", "lock"}});
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->status, 200);
    // The lock acts on the running server at once, so the next data request meets the gate again
    // without a restart.
    EXPECT_EQ(client_->Get("/api/state", token())->status, 423);
}

TEST_F(PinServer, RecoveryCodeInAnyFormRemovesThePin) {
    const std::string code = presetPin("1234");
    start();
    // This code has the right length and alphabet, so it is refused by the comparison and not for
    // its form.
    auto wrong = pin({{"action", "recover"}, {"recovery", "AAAAAA-AAAAAA-AAAAAA-AAAAAA"}});
    ASSERT_TRUE(wrong);
    EXPECT_EQ(wrong->status, 401);
    EXPECT_EQ(wrong->body, "invalid recovery code\n");

    // Builds the code as a user might type it: lower case, no dashes, blanks at both ends. A code
    // like ABCDEF-GHIJKL-... becomes " abcdefghijkl...  ".
    std::string entered = " ";
    for (const char c : code) {
        // tolower is only defined for values of unsigned char and EOF, hence the inner cast.
        if (c != '-') entered.push_back(static_cast<char>(std::tolower(static_cast<unsigned char>(c))));
    }
    entered += "  ";
    auto recovered = pin({{"action", "recover"}, {"recovery", entered}});
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->status, 200);
    EXPECT_EQ(securityStatus()["enabled"], false);
    EXPECT_EQ(securityStatus()["unlocked"], true);
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "security.dat"));
    EXPECT_NE(client_->Get("/api/state", token())->status, 423);
}

// No PIN is set, so the host is unlocked and each refusal comes from the request itself, not from
// the lock.
TEST_F(PinServer, RefusesBadRequests) {
    start();
    const struct {
        const char* name;
        std::string body;
        int status;
        const char* text;
    } cases[] = {
        {"not json", "{", 400, "invalid json\n"},
        {"an array", "[]", 400, "invalid json\n"},
        {"a number as PIN", R"({"action":"unlock","pin":1234})", 400, "invalid json\n"},
        {"one byte over the limit", R"({"action":"lock"})" + std::string(4097 - 17, ' '), 400, "invalid json\n"},
        {"at the limit", R"({"action":"nope"})" + std::string(4096 - 17, ' '), 400, "unsupported action\n"},
        {"no action", "{}", 400, "unsupported action\n"},
        {"action in another case", R"({"action":"Lock"})", 400, "unsupported action\n"},
    };
    // The two size cases meet at the limit of 4096 bytes. Both JSON texts are 17 bytes long, so
    // 4080 blanks make 4097 and 4079 make 4096. The longer body holds a supported action and still
    // fails as invalid json, while the shorter one gets as far as the action check.
    for (const auto& item : cases) {
        auto result = post("/api/pin", item.body);
        ASSERT_TRUE(result) << item.name;
        EXPECT_EQ(result->status, item.status) << item.name;
        EXPECT_EQ(result->body, item.text) << item.name;
    }
    auto put = client_->Put("/api/pin", token(), "{}", "application/json");
    ASSERT_TRUE(put);
    EXPECT_EQ(put->status, 405);
    // The body is a valid request, so only the content type can cause the 415.
    auto plain = client_->Post("/api/pin", token(), R"({"action":"lock"})", "text/plain");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->status, 415);
    // None of the requests above may leave a record behind.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "security.dat"));
}

// The server must not start as if no PIN were set when the record cannot be understood, since that
// would open a locked host.
TEST_F(PinServer, DamagedRecordStopsTheServerStart) {
    writeFile(dataDir() / "security.dat", std::string(kProtectedHeader) + "edited by hand");
    // The server is started directly because start() of the fixture asserts success.
    auto started = startServerAt(data_.path(), "127.0.0.1:0");
    ASSERT_FALSE(started);
    EXPECT_EQ(started.error().message(), "security initialization: security settings are damaged");
    EXPECT_EQ(readFile(dataDir() / "security.dat"), std::string(kProtectedHeader) + "edited by hand");
}

// An older state document holds the PIN as Base64 in its settings. The start moves it into the
// protected record, so the host is locked from the first request on.
TEST_F(PinServer, LegacyPinFromAnOlderClientLocksTheFirstStart) {
    writeFile(dataDir() / "state.json",
              R"({"version":"4.9","settings":{"securityPinV130":"NzM5MQ==","language":"ru"},"tasks":[]})");  // "7391"
    start();
    EXPECT_EQ(client_->Get("/api/state", token())->status, 423);
    EXPECT_EQ(pin({{"action", "unlock"}, {"pin", "1234"}})->status, 401);
    EXPECT_EQ(pin({{"action", "unlock"}, {"pin", "7391"}})->status, 200);
    EXPECT_NE(client_->Get("/api/state", token())->status, 423);

    const auto state = nlohmann::json::parse(readProtectedJSON(dataDir() / "state.json").value_or("null"));
    // Only the PIN member is taken out of the settings, and its neighbours such as the language
    // stay.
    EXPECT_FALSE(state["settings"].contains("securityPinV130"));
    EXPECT_EQ(state["settings"]["language"], "ru");

    std::smatch match;
    const std::string recoveryFile = readFile(dataDir() / "PIN-RECOVERY-CODE.txt");
    // A code is 27 characters long: four groups of six and three dashes. The search skips the
    // sentence above the blank line and captures the code alone.
    ASSERT_TRUE(std::regex_search(recoveryFile, match, std::regex("\r\n\r\n([A-Z2-7-]{27})\r\n$"))) << recoveryFile;
    auto recovered = pin({{"action", "recover"}, {"recovery", match[1].str()}});
    ASSERT_TRUE(recovered);
    EXPECT_EQ(recovered->status, 200);
    EXPECT_EQ(securityStatus()["enabled"], false);
}

} // namespace
} // namespace quorvel
