/*
 * Runs the /api/sync route end to end against a real server, with a second SyncStore playing
 * another computer in the same shared folder. The first test follows one setup in order, from
 * configure through publish, own and read to disconnect, and later steps use ids and sequences
 * from earlier ones. The second sends requests that must be refused and compares the server's data
 * folder before and after.
 */
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "storage/storage_http.h"
#include "sync/sync_store.h"
#include "text.h"

namespace quorvel {
namespace {

using nlohmann::json;
using testing::Answer;
using testing::StorageClient;
using testing::TempFolder;
using testing::TestServer;

constexpr std::string_view kPassphrase = "Морковь и свёкла 2026";

// A body that is not JSON gives a discarded value instead of an exception.
json parsed(const Answer& answer) { return json::parse(answer.body, nullptr, false); }

// Another computer in the same folder. Few iterations keep a test quick, but a device never joins
// a salt of fewer iterations than its own, so a computer the host must exchange with uses the full count.
struct Peer {
    // data is declared before store, so its folder exists when the store is built and is removed
    // after the store is gone.
    explicit Peer(std::uint32_t iterations = 1000) : store(data.path() / "Data", sync::SyncOptions{iterations}) {}
    TempFolder data;
    sync::SyncStore store;
};

TEST(SyncAPI, ConfiguresPublishesReadsAndDisconnects) {
    TestServer server;
    StorageClient client(server);
    TempFolder shared;
    Peer laptop(sync::kSyncIterations);
    ASSERT_TRUE(laptop.store.configure(shared.path(), kPassphrase, "Ноутбук"));
    const json laptopPayload = {{"document", {{"habits", {{{"title", "Английский 🇬🇧"}}}}}}};
    // The laptop publishes before the host is configured, so the folder already holds a salt to
    // join and a file to check the passphrase against.
    ASSERT_TRUE(laptop.store.publish(laptopPayload));

    auto status = parsed(client.get("/api/sync"));
    EXPECT_EQ(status["configured"], false);

    // The spaces around the name are trimmed: the laptop and the status later see "Дом".
    const json setup = {{"action", "configure"}, {"folder", pathToUtf8(shared.path())},
                        {"passphrase", kPassphrase}, {"deviceName", "  Дом  "}};
    Answer answer = client.post("/api/sync", setup.dump());
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(answer.body.find(std::string(kPassphrase)), std::string::npos);
    const json configured = parsed(answer);
    const std::string deviceId = configured["deviceId"];
    // The answer to configure already names the laptop. Device names are stored encrypted, so the
    // host's new key must have opened the laptop's file.
    ASSERT_EQ(configured["devices"].size(), 1u);
    EXPECT_EQ(configured["devices"][0]["name"], "Ноутбук");
    EXPECT_TRUE(configured["unreadable"].empty());

    const json document = {{"document", {{"money", {{{"title", "Зарплата"}, {"amount", 1234567.89}}}}}}};
    answer = client.post("/api/sync", json{{"action", "publish"}, {"payload", document}}.dump());
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(parsed(answer)["sequence"], 1);
    EXPECT_EQ(parsed(answer)["deviceIdChanged"], false);
    EXPECT_TRUE(std::filesystem::exists(shared.path() / "Quorvel" / (deviceId + ".qvsync")));

    // The host's file opens on the other computer: the same passphrase, the folder's salt.
    auto fromHost = laptop.store.readPeers({});
    ASSERT_TRUE(fromHost) << fromHost.error().message();
    ASSERT_EQ(fromHost->peers.size(), 1u);
    EXPECT_EQ(fromHost->peers[0].device.name, "Дом");
    EXPECT_EQ(fromHost->peers[0].payload, document);

    answer = client.post("/api/sync", R"({"action":"own"})");
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(parsed(answer)["payload"], document);
    EXPECT_EQ(parsed(answer)["sequence"], 1);
    EXPECT_EQ(parsed(answer)["deviceId"], deviceId);

    // Without known, the laptop's payload is returned. It has published once, so its sequence is
    // 1, and the request after this one passes known as {laptopId: 1} and gets an empty list.
    answer = client.post("/api/sync", R"({"action":"read"})");
    ASSERT_EQ(answer.status, 200) << answer.body;
    json read = parsed(answer);
    ASSERT_EQ(read["peers"].size(), 1u);
    EXPECT_EQ(read["peers"][0]["payload"], laptopPayload);
    const std::string laptopId = read["peers"][0]["deviceId"];
    answer = client.post("/api/sync", json{{"action", "read"}, {"known", {{laptopId, 1}}}}.dump());
    EXPECT_TRUE(parsed(answer)["peers"].empty()) << answer.body;

    status = parsed(client.get("/api/sync"));
    EXPECT_EQ(status["configured"], true);
    EXPECT_EQ(status["deviceName"], "Дом");
    EXPECT_EQ(status["folder"], pathToUtf8(shared.path()));
    // The host's own file is in the folder by now, but the list names other devices only.
    ASSERT_EQ(status["devices"].size(), 1u);
    EXPECT_EQ(status["devices"][0]["name"], "Ноутбук");

    answer = client.post("/api/sync", R"({"action":"disconnect"})");
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(parsed(client.get("/api/sync"))["configured"], false);
    // sync.json is where the setup is kept, so disconnecting has to delete it.
    EXPECT_FALSE(std::filesystem::exists(server.api().DataDir / "sync.json"));
}

TEST(SyncAPI, RefusesWithACodeAndChangesNothing) {
    TestServer server;
    StorageClient client(server);
    TempFolder shared;
    Peer laptop;
    ASSERT_TRUE(laptop.store.configure(shared.path(), kPassphrase, "Ноутбук"));
    // A wrong passphrase can only be recognised against a published file. A peer with few
    // iterations is enough here, because no case goes as far as joining.
    ASSERT_TRUE(laptop.store.publish(json{{"document", json::object()}}));
    const std::string folder = pathToUtf8(shared.path());
    // Taken once the server is running, so files written at startup do not count as changes.
    const auto before = testing::snapshotOf(server.dataFolder());

    const struct {
        const char* name;
        std::string body;
        int status;
        std::string_view code;
    } cases[] = {
        {"wrong passphrase",
         json{{"action", "configure"}, {"folder", folder}, {"passphrase", "Свёкла и морковь"}, {"deviceName", "Дом"}}.dump(),
         422, "wrong-passphrase"},
        {"short passphrase",
         json{{"action", "configure"}, {"folder", folder}, {"passphrase", "1234567"}, {"deviceName", "Дом"}}.dump(), 400,
         "weak-passphrase"},
        {"missing folder",
         json{{"action", "configure"}, {"folder", folder + "/нет"}, {"passphrase", kPassphrase}, {"deviceName", "Дом"}}.dump(),
         400, "folder-not-found"},
        {"configure without a name", json{{"action", "configure"}, {"folder", folder}, {"passphrase", kPassphrase}}.dump(),
         400, "invalid-request"},
        {"publish before configure", R"({"action":"publish","payload":{"document":{}}})", 409, "not-configured"},
        {"read before configure", R"({"action":"read"})", 409, "not-configured"},
        {"own file before configure", R"({"action":"own"})", 409, "not-configured"},
        {"payload not an object", R"({"action":"publish","payload":[1]})", 400, "invalid-request"},
        {"known not numbers", R"({"action":"read","known":{"a":"1"}})", 400, "invalid-request"},
        {"unknown action", R"({"action":"merge"})", 400, "unsupported-action"},
        {"not json", R"({"action":)", 400, "invalid-request"},
    };
    // No case configures the host, so the order of checks shows: publishing {"document":{}} gives
    // 409, while the payload [1] gives 400, because the shape of a request is judged before the
    // missing setup.
    for (const auto& item : cases) {
        const Answer answer = client.post("/api/sync", item.body);
        EXPECT_EQ(answer.status, item.status) << item.name << ": " << answer.body;
        const json refusal = parsed(answer);
        EXPECT_EQ(refusal["ok"], false) << item.name;
        EXPECT_EQ(refusal["code"], item.code) << item.name << ": " << answer.body;
        // The word opens the passphrase of the first case.
        EXPECT_EQ(answer.body.find("Свёкла"), std::string::npos) << "the passphrase is never answered back";
    }
    EXPECT_EQ(testing::snapshotOf(server.dataFolder()), before);

    EXPECT_EQ(client.send("DELETE", "/api/sync").status, 405);
    EXPECT_EQ(client.post("/api/sync", R"({"action":"read"})", "text/plain").status, 415);
    // This client sends no token header. The result is checked first because a failed connection
    // has no status to read.
    auto anonymous = server.client()->Get("/api/sync");
    ASSERT_TRUE(anonymous);
    EXPECT_EQ(anonymous->status, 401);
}

} // namespace
} // namespace quorvel
