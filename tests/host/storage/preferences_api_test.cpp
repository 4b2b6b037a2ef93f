// /api/preferences and the preferences in the bridge script, over real HTTP.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "heartbeat.h"
#include "security/pin_server.h"
#include "storage/preferences_store.h"
#include "storage_http.h"

namespace quorvel {
namespace {

using testing::snapshotOf;
using testing::StorageClient;
using testing::TestServer;

// GoogleTest builds a new fixture for each test, so each one starts its own server; the first test
// relies on finding no entries there.
class PreferencesAPI : public ::testing::Test {
protected:
    // Reads the store back over HTTP. The parse is told not to throw, so a body that is no JSON
    // object makes this return null, which equals none of the expected objects and fails the
    // comparison instead of ending the test with an exception.
    nlohmann::json entries() {
        const auto answer = client.get("/api/preferences");
        EXPECT_EQ(answer.status, 200) << answer.body;
        const auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
        return parsed.is_object() ? parsed["entries"] : nlohmann::json();
    }
    // The bridge request carries the launch secret as a session cookie. A failed request or
    // another status gives an empty string, in which no marker is found.
    std::string bridge() {
        auto result = server.client()->Get("/bridge.js", {{"Cookie", "qv_session=" + server.api().LaunchSecret}});
        return result && result->status == 200 ? result->body : std::string();
    }

    // Must stay declared before the client, which is initialised from it; members are built in
    // this order and destroyed in reverse.
    TestServer server;
    StorageClient client{server};
};

TEST_F(PreferencesAPI, StoresSetsRemovalsAndClears) {
    const auto empty = client.get("/api/preferences");
    EXPECT_EQ(empty.status, 200);
    EXPECT_EQ(empty.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(empty.body, "{\"entries\":{},\"ok\":true}\n");

    const auto set = client.post("/api/preferences",
                                 R"({"entries":{"quorvelPreferencesV129":"{\"language\":\"en\"}","quorvelLastViewV129":"work"}})");
    EXPECT_EQ(set.status, 200);
    EXPECT_EQ(set.body, "{\"ok\":true}\n");
    // The value stays a text that happens to contain JSON; it is not unfolded into an object.
    // nlohmann::json sorts object keys, so the order in which they were sent does not matter.
    EXPECT_EQ(entries(), (nlohmann::json{{"quorvelLastViewV129", "work"}, {"quorvelPreferencesV129", "{\"language\":\"en\"}"}}));

    // A null removes this one key and leaves the others as they were.
    EXPECT_EQ(client.post("/api/preferences", R"({"entries":{"quorvelLastViewV129":null}})").status, 200);
    EXPECT_EQ(entries(), (nlohmann::json{{"quorvelPreferencesV129", "{\"language\":\"en\"}"}}));

    EXPECT_EQ(client.post("/api/preferences", R"({"clear":true})").status, 200);
    EXPECT_EQ(entries(), nlohmann::json::object());
}

TEST_F(PreferencesAPI, RefusalsAreClearAndStoreNothing) {
    // One entry is stored first so that a refused request has something to lose: the row with a
    // foreign key also asks for a clear, and that clear must not happen either.
    ASSERT_EQ(client.post("/api/preferences", R"({"entries":{"quorvelA":"1"}})").status, 200);
    // The 3 MiB body is nothing but spaces, yet the answer is about its size and not about bad
    // JSON, so the size must be judged before the parse.
    const struct {
        const char* name;
        std::string body;
        const char* type;
        int status;
        const char* answer;
    } cases[] = {
        {"bad JSON", R"({"entries":{"quorvelA":)", "application/json", 400, "invalid json\n"},
        {"a key outside the prefix", R"({"clear":true,"entries":{"theme":"dark"}})", "application/json", 400,
         "preference key not allowed\n"},
        {"an old document copy", R"({"entries":{"quorvel:lastState":"{}"}})", "application/json", 400,
         "preference key not allowed\n"},
        {"a body over every limit", std::string(3 * 1024 * 1024, ' '), "application/json", 400,
         "preferences too large\n"},
        {"no JSON content type", R"({"clear":true})", "text/plain", 415, "content type must be application/json\n"},
    };
    for (const auto& c : cases) {
        // Taken anew for each row, so a change in the data folder is pinned to the request that
        // made it.
        const auto before = snapshotOf(server.dataFolder());
        const auto answer = client.post("/api/preferences", c.body, c.type);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.body, c.answer) << c.name;
        EXPECT_EQ(snapshotOf(server.dataFolder()), before) << c.name;
    }
    EXPECT_EQ(entries(), (nlohmann::json{{"quorvelA", "1"}}));
    EXPECT_EQ(client.send("PUT", "/api/preferences").status, 405);
}

// One value over a limit costs only itself: the rest of the batch is stored, the refusal named.
TEST_F(PreferencesAPI, StoresTheValidValuesAndNamesTheRefusedOnes) {
    const std::string big(kMaximumPreferenceValueBytes + 1, 'x');
    // The raw literal is closed and reopened around the value, which puts 64 KiB and one byte of x
    // between the quotes; x needs no escaping.
    const auto answer = client.post("/api/preferences", R"({"entries":{"quorvelB":")" + big + R"(","quorvelC":"ru"}})");
    ASSERT_EQ(answer.status, 200) << answer.body;
    // The status is still 200 and ok still true, so a caller learns of the lost value from the
    // refused member alone.
    EXPECT_EQ(answer.body, "{\"ok\":true,\"refused\":{\"quorvelB\":\"preference value too large\"}}\n");
    EXPECT_EQ(entries(), (nlohmann::json{{"quorvelC", "ru"}}));
}

TEST_F(PreferencesAPI, NeverRefreshesTheHeartbeat) {
    // The page's last change arrives while the window closes: it must not cancel the closing notice.
    ASSERT_EQ(client.post("/api/preferences", R"({"entries":{"quorvelA":"1"}})").status, 200);
    ASSERT_EQ(client.get("/api/preferences").status, 200);
    EXPECT_FALSE(server.api().Heartbeat->Snapshot().seen);
}

TEST_F(PreferencesAPI, TheBridgeCarriesTheEntriesAndTheLanguage) {
    // An unlocked page with an empty store gets {}, whereas the locked page below gets null; the
    // script can tell the two apart.
    EXPECT_NE(bridge().find("window.__QUORVEL_PREFERENCES={};\nwindow.__QUORVEL_LANGUAGE=null;\n"), std::string::npos);
    ASSERT_EQ(client.post("/api/preferences", R"({"entries":{"quorvelPreferencesV129":"{\"language\":\"en\"}"}})").status,
              200);
    const std::string script = bridge();
    // The stored value is JSON text inside a JSON string, hence the doubled escaping. The language
    // is taken out of that inner text and given again as a plain string.
    EXPECT_NE(script.find("window.__QUORVEL_PREFERENCES={\"quorvelPreferencesV129\":\"{\\\"language\\\":\\\"en\\\"}\"};\n"
                          "window.__QUORVEL_LANGUAGE=\"en\";\n"),
              std::string::npos)
        << script.substr(0, 600);
    EXPECT_NE(script.find("quorvel-preferences-restored"), std::string::npos) << "the page half follows";
    EXPECT_LT(script.find("quorvel-preferences-restored"), script.find("__QUORVEL_WINDOW_LIFECYCLE_INSTALLED"))
        << "the last change leaves before the closing notice";
}

class PreferencesWhileLocked : public testing::PinServer {};

TEST_F(PreferencesWhileLocked, NothingIsReadOrWrittenAndTheBridgeGivesOnlyTheLanguage) {
    // Written straight to the data folder, because the routes answer 423 once the server is
    // locked. USD is the marker that must not show up until the unlock.
    ASSERT_TRUE(updatePreferences(dataDir(), {false, {{"quorvelPreferencesV129", R"({"language":"en","currency":"USD"})"}}}));
    // The PIN has to be in place before start(), so that the server comes up locked.
    presetPin("1234");
    start();
    // Taken after the start, so files written while starting are not blamed on the requests.
    const auto before = testing::snapshotOf(dataDir());
    // Both requests carry the token, so the refusal comes from the lock and not from a missing
    // credential.
    for (const auto& result : {client_->Get("/api/preferences", token()),
                               client_->Post("/api/preferences", token(), R"({"clear":true})", "application/json")}) {
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 423);
        EXPECT_EQ(result->body, testing::kLockedBody);
    }
    EXPECT_EQ(testing::snapshotOf(dataDir()), before);

    auto bridge = client_->Get("/bridge.js", {{"Cookie", "qv_session=" + running_->api->LaunchSecret}});
    ASSERT_TRUE(bridge);
    EXPECT_NE(bridge->body.find("window.__QUORVEL_PREFERENCES=null;\nwindow.__QUORVEL_LANGUAGE=\"en\";\n"),
              std::string::npos);
    EXPECT_EQ(bridge->body.find("USD"), std::string::npos) << "nothing else of the store reaches a locked page";

    // After the unlock the same read finds USD, which also shows that the refused clear did
    // nothing.
    ASSERT_EQ(pin({{"action", "unlock"}, {"pin", "1234"}})->status, 200);
    auto unlocked = client_->Get("/api/preferences", token());
    ASSERT_TRUE(unlocked);
    EXPECT_EQ(unlocked->status, 200);
    EXPECT_NE(unlocked->body.find("USD"), std::string::npos);
}

} // namespace
} // namespace quorvel
