/*
 * Drives the backup routes of a test server over HTTP and compares status codes and, in many
 * cases, whole bodies, so key order and the trailing newline are part of the contract. GoogleTest
 * builds a new fixture for each test, while the table cases inside one test share a server and can
 * see what earlier cases left behind. Copies are made through `create`, and their ids then feed
 * later requests or lookups. Effects are confirmed on disk too, through the stored metadata, the
 * backup listing or a snapshot of the data folder.
 */
#include <gtest/gtest.h>

#include <set>
#include <thread>

#include "storage/backup_store.h"
#include "storage/protected_file.h"
#include "storage_http.h"
#include "text.h"

namespace quorvel {
namespace {

using testing::percentEncoded;
using testing::snapshotOf;
using testing::StorageClient;
using testing::TestServer;
namespace fs = std::filesystem;

class BackupsAPI : public ::testing::Test {
protected:
    fs::path backups() const { return server.api().BackupDir; }
    // Compared before and after a request, two of these snapshots show that a refusal left the
    // data folder as it was.
    std::map<std::string, std::string> everything() const { return snapshotOf(server.dataFolder()); }

    // A copy through the API; returns its id.
    std::string create(const std::string& query = "", const std::string& document = R"({"n":1})") {
        // The query is appended as it stands, so callers supply the leading "?" and encode the
        // values themselves.
        const auto answer = client.post("/api/backup" + query, document);
        // An ASSERT cannot be used in a function that returns a value, so a failed request is
        // recorded here and the helper still returns.
        EXPECT_EQ(answer.status, 200) << answer.body;
        // Parsing without exceptions turns a plain-text error answer into a discarded value; that
        // is not an object, so the caller gets an empty id.
        const auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
        return parsed.is_object() && parsed.contains("id") ? parsed["id"].get<std::string>() : std::string();
    }

    // The server must stay declared before the client: members are built in this order, and the
    // client is built from the server.
    TestServer server;
    StorageClient client{server};
};

// With no save made yet, both health flags are false though the request succeeds. The list is an
// empty array here, and 14 is the maximum in force before any setting is posted.
TEST_F(BackupsAPI, AFreshListingIsEmptyAndHealthy) {
    const auto answer = client.get("/api/backups");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");
    EXPECT_EQ(answer.body,
              "{\"backups\":[],\"health\":{\"stateOK\":false,\"fallbackOK\":false,\"backupCount\":0,\"pinnedCount\":0,"
              "\"lastBackupAt\":\"\"},\"maximumSaves\":14,\"ok\":true}\n");
}

// Two saves leave a single "auto" copy, so with the requested one the listing holds two. The
// newest comes first, which is why index 0 is the pinned copy and its time is also the health's
// last backup time.
TEST_F(BackupsAPI, ListsCopiesWithHealthAfterSaves) {
    ASSERT_EQ(client.post("/api/state", R"({"revision":1})").status, 200);
    ASSERT_EQ(client.post("/api/state", R"({"revision":2})").status, 200);
    const std::string pinned = create("?pinned=1&name=" + percentEncoded("Копия"));

    const auto listing = nlohmann::json::parse(client.get("/api/backups").body);
    // The listing is const, and indexing a const JSON array past its end is undefined, so the size
    // has to stop the test first.
    ASSERT_EQ(listing["backups"].size(), 2u);
    EXPECT_EQ(listing["backups"][0]["id"], pinned);
    EXPECT_EQ(listing["backups"][0]["name"], "Копия");
    EXPECT_EQ(listing["backups"][0]["reason"], "checkpoint");
    EXPECT_EQ(listing["backups"][0]["pinned"], true);
    EXPECT_EQ(listing["backups"][0]["source"], "file");
    EXPECT_EQ(listing["backups"][1]["reason"], "auto");
    // The flag is left out for an unpinned copy, not sent as false. Reading a missing key from a
    // const object is undefined, hence `contains`.
    EXPECT_FALSE(listing["backups"][1].contains("pinned"));
    const auto& health = listing["health"];
    EXPECT_EQ(health["stateOK"], true);
    EXPECT_EQ(health["fallbackOK"], true);
    EXPECT_EQ(health["backupCount"], 2);
    EXPECT_EQ(health["pinnedCount"], 1);
    EXPECT_EQ(health["lastBackupAt"], listing["backups"][0]["createdAt"]);

    // With the folder gone the request still answers, but the list becomes null where an existing
    // empty folder gives []. Clients have to accept both.
    fs::remove_all(backups());
    const auto gone = nlohmann::json::parse(client.get("/api/backups").body);
    EXPECT_TRUE(gone["backups"].is_null());
    EXPECT_EQ(gone["health"]["backupCount"], 0);
}

// This GET has a side effect: the plain file is rewritten in the protected form, and the state
// counts as healthy in the same answer.
TEST_F(BackupsAPI, AListingConvertsAPlainLegacyStateFile) {
    testing::writeFile(server.api().DataDir / "state.json", R"({"revision":1})");
    const auto listing = nlohmann::json::parse(client.get("/api/backups").body);
    EXPECT_EQ(listing["health"]["stateOK"], true);
    EXPECT_TRUE(testing::readFile(server.api().DataDir / "state.json").starts_with(kProtectedHeader));
}

TEST_F(BackupsAPI, SetsTheMaximumClampedOrRefusesBadSettings) {
    // Integers are clamped to 3..100: 2 and -4 become 3, 250 becomes 100. The case without the
    // field follows one that stored 100 and still answers 3, so a missing value does not keep the
    // current setting. Unknown fields are ignored, but strings, fractions and a number too big for
    // 64 bits are refused, not clamped. The padded body is valid JSON with a good value and fails
    // for its length alone.
    const struct {
        std::string body;
        int status;
        std::string answer;
    } cases[] = {
        {R"({"maximumSaves":2})", 200, "{\"maximumSaves\":3,\"ok\":true}\n"},
        {R"({"maximumSaves":250})", 200, "{\"maximumSaves\":100,\"ok\":true}\n"},
        {R"({})", 200, "{\"maximumSaves\":3,\"ok\":true}\n"},
        {R"({"maximumSaves":20,"other":true})", 200, "{\"maximumSaves\":20,\"ok\":true}\n"},
        {R"({"maximumSaves":-4})", 200, "{\"maximumSaves\":3,\"ok\":true}\n"},
        {R"({"maximumSaves":"20"})", 400, "некорректные настройки сохранений\n"},
        {R"({"maximumSaves":20.5})", 400, "некорректные настройки сохранений\n"},
        {R"({"maximumSaves":99999999999999999999})", 400, "некорректные настройки сохранений\n"},
        {R"([20])", 400, "некорректные настройки сохранений\n"},
        {"maximumSaves=20", 400, "некорректные настройки сохранений\n"},
        {"", 400, "некорректные настройки сохранений\n"},
        {R"({"maximumSaves":20,"pad":")" + std::string(4096, ' ') + "\"}", 400, "некорректные настройки сохранений\n"},
    };
    for (const auto& test : cases) {
        // Taken anew for each case, because accepted cases may change what is stored.
        const auto before = everything();
        // No content type is required on this route.
        const auto answer = client.post("/api/backups", test.body, "text/plain");
        EXPECT_EQ(answer.status, test.status) << test.body.substr(0, 60);
        EXPECT_EQ(answer.body, test.answer) << test.body.substr(0, 60);
        if (test.status != 200) {
            EXPECT_EQ(everything(), before) << test.body.substr(0, 60);
        }
    }
}

// The pinned copy does not use up a place: of one pinned and six plain copies, a maximum of 3
// leaves the pinned one plus the newest three, ids 3 to 5. Setting the maximum is enough; no
// further save is needed to trigger the pruning.
TEST_F(BackupsAPI, LoweringTheMaximumPrunesAtOnce) {
    const std::string pinned = create("?pinned=1");
    std::vector<std::string> ids;
    for (int index = 0; index < 6; ++index) {
        ids.push_back(create("", R"({"n":)" + std::to_string(index) + "}"));
        std::this_thread::sleep_for(std::chrono::milliseconds(2));  // distinct names
    }
    ASSERT_EQ(client.post("/api/backups", R"({"maximumSaves":3})").status, 200);
    auto left = listBackups(backups());
    ASSERT_TRUE(left);
    // A set makes the check independent of listing order.
    std::set<std::string> names;
    for (const auto& backup : *left) names.insert(backup.id);
    EXPECT_EQ(names, (std::set<std::string>{pinned, ids[3], ids[4], ids[5]}));
}

TEST_F(BackupsAPI, ReadsOneCopyByItsBareName) {
    // The irregular spacing is deliberate: the copy must come back byte for byte, not reformatted.
    const std::string document = "{ \"n\" : [1, 2] }";
    const std::string id = create("", document);
    testing::writeFile(backups() / "backup-damaged.json", "garbage");
    // Folder parts are dropped at either kind of slash and only the last name counts. So
    // "some/folder/" plus a real id is served, while "../Data/state.json" comes down to
    // state.json, which is not a backup name and gives 400. A well-formed name gives 404 both when
    // the file is missing and when its content cannot be read.
    const struct {
        std::string id;
        int status;
        std::string body;
    } cases[] = {
        {id, 200, document},
        {"some/folder/" + id, 200, document},
        {"..\\..\\" + id, 200, document},
        {"..\\state.json", 400, "bad backup id\n"},
        {"../Data/state.json", 400, "bad backup id\n"},
        {"", 400, "bad backup id\n"},
        {"backup-missing.json", 404, "backup not found\n"},
        {"backup-damaged.json", 404, "backup not found\n"},
    };
    for (const auto& test : cases) {
        const auto answer = client.get("/api/backup?id=" + percentEncoded(test.id));
        EXPECT_EQ(answer.status, test.status) << test.id;
        EXPECT_EQ(answer.body, test.body) << test.id;
        if (test.status == 200) {
            EXPECT_EQ(answer.contentType, "application/json; charset=utf-8");
        }
    }
}

TEST_F(BackupsAPI, PinsOnlyWithTheValueOne) {
    const std::string id = create("?name=" + percentEncoded("Имя"));
    // Any value but "1", or none, unpins and still answers 200. The order matters for the checks
    // after the loop: the last accepted case has no `pinned`, and the two refused ones after it
    // must not pin anything, so the copy ends unpinned.
    const struct {
        std::string query;
        int status;
        std::string body;
    } cases[] = {
        {"id=" + id + "&pinned=1", 200, "{\"id\":\"" + id + "\",\"ok\":true,\"pinned\":true}\n"},
        {"id=" + id + "&pinned=true", 200, "{\"id\":\"" + id + "\",\"ok\":true,\"pinned\":false}\n"},
        {"id=x/" + id + "&pinned=1", 200, "{\"id\":\"" + id + "\",\"ok\":true,\"pinned\":true}\n"},
        {"id=" + id, 200, "{\"id\":\"" + id + "\",\"ok\":true,\"pinned\":false}\n"},
        {"id=state.json&pinned=1", 400, "bad backup id\n"},
        {"id=backup-missing.json&pinned=1", 404, "backup not found\n"},
    };
    for (const auto& test : cases) {
        const auto answer = client.post("/api/backup?action=pin&" + test.query, "{}");
        EXPECT_EQ(answer.status, test.status) << test.query;
        EXPECT_EQ(answer.body, test.body) << test.query;
    }
    const auto entry = readBackupMetadata(backups()).at(id);
    EXPECT_EQ(entry.name, "Имя") << "pinning keeps the name and reason";
    EXPECT_EQ(entry.reason, "checkpoint");
    EXPECT_FALSE(entry.pinned);
    // Unlike the settings route, this one insists on a JSON content type, even though the id and
    // the flag are good.
    EXPECT_EQ(client.post("/api/backup?action=pin&id=" + id + "&pinned=1", "{}", "text/plain").status, 415);
}

// The page's copy before a restore is marked as such; any other reason stays a checkpoint.
TEST_F(BackupsAPI, MarksOnlyThePageCopyBeforeARestore) {
    const std::string beforeRestore = create("?reason=pre-restore&pinned=1");
    // Names depend on the creation time in milliseconds; without the pause both copies could share
    // one name and one metadata entry.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    const std::string other = create("?reason=pre-update");
    const auto reasons = readBackupMetadata(backups());
    EXPECT_EQ(reasons.at(beforeRestore).reason, "pre-restore");
    EXPECT_TRUE(reasons.at(beforeRestore).pinned);
    EXPECT_EQ(reasons.at(other).reason, "checkpoint");
}

TEST_F(BackupsAPI, CreatesCopiesWithTrimmedNamesAndRefusesBadBodies) {
    // Each letter takes two bytes in UTF-8, so the limit of 80 is shown to count code points, not
    // bytes. Trimming comes before cutting: cutting first would keep two spaces and only 78
    // letters.
    std::string hundred;
    for (int index = 0; index < 100; ++index) hundred += "Ж";
    const std::string named = create("?name=" + percentEncoded("  " + hundred + "  "));
    const std::string plain = create();
    const auto metadata = readBackupMetadata(backups());
    EXPECT_EQ(metadata.at(named).name, firstCodePoints(hundred, 80));
    EXPECT_EQ(codePointCount(metadata.at(named).name), 80u);
    EXPECT_EQ(metadata.at(named).reason, "checkpoint");
    EXPECT_EQ(metadata.at(plain).name, "");
    EXPECT_EQ(metadata.at(plain).reason, "checkpoint") << "every requested copy is recorded";
    EXPECT_FALSE(metadata.at(plain).pinned);
    EXPECT_TRUE(plain.ends_with("-manual.json"));

    // One snapshot serves all cases, since none of them may change anything.
    const auto before = everything();
    // The oversized body is only spaces, so it is invalid JSON as well; the answer names the size,
    // which shows that this check wins.
    const struct {
        std::string body;
        const char* type;
        int status;
        std::string text;
    } cases[] = {
        {"{", "application/json", 400, "некорректный JSON\n"},
        {"", "application/json", 400, "некорректный JSON\n"},
        {std::string(kStateBodyLimit + 1, ' '), "application/json", 400, "JSON слишком большой\n"},
        {"{}", "text/plain", 415, "content type must be application/json\n"},
    };
    for (const auto& test : cases) {
        const auto answer = client.post("/api/backup?name=x", test.body, test.type);
        EXPECT_EQ(answer.status, test.status) << test.text;
        EXPECT_EQ(answer.body, test.text);
        EXPECT_EQ(everything(), before) << test.text;
    }
}

TEST_F(BackupsAPI, OtherMethodsAreRefused) {
    for (const char* path : {"/api/backups", "/api/backup"}) {
        for (const char* method : {"PUT", "DELETE", "PATCH"}) {
            const auto answer = client.send(method, path);
            EXPECT_EQ(answer.status, 405) << method << " " << path;
            EXPECT_EQ(answer.body, "method not allowed\n");
        }
    }
}

TEST_F(BackupsAPI, ParallelPinsAndCopiesLoseNoMetadata) {
    // Raised first so that pruning cannot remove entries: 12 existing copies and up to 12 new ones
    // would exceed the initial maximum.
    ASSERT_EQ(client.post("/api/backups", R"({"maximumSaves":100})").status, 200);
    std::vector<std::string> existing;
    for (int index = 0; index < 12; ++index) existing.push_back(create("?name=e" + std::to_string(index)));
    // Sized before the threads start, so each one appends to its own slot and no lock is needed.
    std::vector<std::vector<std::string>> created(8);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 8; ++thread) {
        // The index is captured by value because the loop goes on changing it; the rest is by
        // reference and outlives the threads, which are joined below.
        threads.emplace_back([&, thread] {
            StorageClient own(server);
            for (int round = 0; round < 3; ++round) {
                if (thread < 4) {
                    // Threads 0 to 3 cover the 12 existing copies once each, for example thread 2
                    // in round 1 pins number 7.
                    const std::string id = existing[thread * 3 + round];
                    (void)own.post("/api/backup?action=pin&pinned=1&id=" + id, "{}");
                } else {
                    const auto answer = own.post("/api/backup?name=t" + std::to_string(thread) + "r" +
                                                     std::to_string(round),
                                                 "{}");
                    const auto parsed = nlohmann::json::parse(answer.body, nullptr, false);
                    if (parsed.is_object()) created[thread].push_back(parsed["id"]);
                }
            }
        });
    }
    for (auto& thread : threads) thread.join();
    const auto metadata = readBackupMetadata(backups());
    // `count` comes first so that a lost entry fails the expectation instead of throwing from
    // `at`.
    for (const auto& id : existing) EXPECT_TRUE(metadata.count(id) && metadata.at(id).pinned) << id;
    // Four threads make three copies each, so reaching 12 means every creating request returned an
    // id.
    std::size_t copies = 0;
    for (const auto& ids : created) {
        for (const auto& id : ids) {
            ++copies;
            EXPECT_EQ(metadata.count(id), 1u) << id;
        }
    }
    // Copies made in the same millisecond share a name by design; all others are distinct entries.
    EXPECT_GE(copies, 12u);
}

} // namespace
} // namespace quorvel
