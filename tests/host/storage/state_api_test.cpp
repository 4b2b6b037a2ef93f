/*
 * Sends requests for /api/state to a test server and checks the answers together with the files
 * left in the data and backup folders. A save is compared with the stored document and is then
 * accepted, answered as stale, or refused with 409; an accepted one moves the previous document to
 * state.json.bak and may leave a backup. Tests reach the state they need by posting documents in
 * order or by writing state.json directly, which goes round the save rules. The last test posts
 * from several threads to check that comparing and writing act as one step.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "storage/backup_store.h"
#include "storage/protected_file.h"
#include "storage/state_meta.h"
#include "storage_http.h"
#include "text.h"

namespace quorvel {
namespace {

using testing::snapshotOf;
using testing::StorageClient;
using testing::TestServer;
namespace fs = std::filesystem;

constexpr const char* kJson = "application/json; charset=utf-8";

// gtest builds a new fixture for every test, and the tests count on starting with no saved
// document. The client is constructed from the server, so the server must stay declared first:
// members are initialised in declaration order and destroyed in reverse.
class StateAPI : public ::testing::Test {
protected:
    fs::path stateFile() const { return server.api().DataDir / "state.json"; }
    fs::path backups() const { return server.api().BackupDir; }
    // Two equal snapshots, taken before and after a request, show that the request left the data
    // folder as it was.
    std::map<std::string, std::string> everything() const { return snapshotOf(server.dataFolder()); }

    TestServer server;
    StorageClient client{server};
};

TEST_F(StateAPI, AnswersNullBeforeTheFirstSave) {
    const auto answer = client.get("/api/state");
    EXPECT_EQ(answer.status, 200);
    EXPECT_EQ(answer.body, "{\"ok\":true,\"state\":null}\n");
    EXPECT_EQ(answer.contentType, kJson);
}

TEST_F(StateAPI, ServesTheSavedDocumentByteForByteAndStoresItProtected) {
    const std::string document = "{ \"revision\" : 1,\n \"habits\":[{\"name\":\"Зарядка \\u263A\"}], \"n\":1.50 }";
    const auto saved = client.post("/api/state", document);
    EXPECT_EQ(saved.status, 200);
    EXPECT_EQ(saved.body, "{\"ok\":true}\n");

    const auto loaded = client.get("/api/state");
    EXPECT_EQ(loaded.status, 200);
    EXPECT_EQ(loaded.contentType, kJson);
    // The stored text is placed between a fixed prefix and a closing brace. Unlike the null
    // answer, this one has no newline at its end.
    EXPECT_EQ(loaded.body, "{\"ok\":true,\"state\":" + document + "}");

    EXPECT_TRUE(testing::readFile(stateFile()).starts_with(kProtectedHeader));
    auto daily = listBackups(backups());
    ASSERT_TRUE(daily);
    // The first save also leaves one automatic backup. The size is asserted, not just expected,
    // because the next lines index element 0.
    ASSERT_EQ(daily->size(), 1u);
    EXPECT_EQ((*daily)[0].reason, "auto");
    EXPECT_EQ(*readProtectedJSON(backups() / (*daily)[0].id), document);
}

// The second save moves revision 1 into the copy, so damaging the main file leaves revision 1 as
// the newest readable document. Posting revision 1 again is then a tie without times and is
// accepted; against revision 2 it would have been stale.
TEST_F(StateAPI, ServesTheCopyWhenTheMainFileIsDamaged) {
    ASSERT_EQ(client.post("/api/state", R"({"revision":1})").status, 200);
    ASSERT_EQ(client.post("/api/state", R"({"revision":2})").status, 200);
    testing::writeFile(stateFile(), "garbage");
    EXPECT_EQ(client.get("/api/state").body, R"({"ok":true,"state":{"revision":1}})");
    EXPECT_EQ(client.post("/api/state", R"({"revision":1})").body, "{\"ok\":true}\n") << "compared with the copy";
}

// A browser's JSON.stringify writes a string cut inside an emoji as a lone surrogate escape; such
// a stored document is served, compared and kept like any other.
TEST_F(StateAPI, ADocumentWithALoneSurrogateIsServedAndGuarded) {
    // Five habits at revision 5 let one document exercise both guards: revision 1 is stale, and
    // revision 6 with no habits is refused as destructive. If the lone surrogate made the stored
    // text unreadable, its revision and counts would read as zero and both saves would pass.
    const std::string stored = R"({"revision":5,"title":"cut \ud83d","habits":[1,2,3,4,5],"version":2})";
    // Written straight to disk in protected form, so the first read is tested without a save
    // having handled the text before.
    testing::writeFile(stateFile(), *protectUserData(stored));
    EXPECT_EQ(client.get("/api/state").body, R"({"ok":true,"state":)" + stored + "}");

    EXPECT_EQ(client.post("/api/state", R"({"revision":1,"habits":[]})").body, "{\"ok\":true,\"stale\":true}\n");
    EXPECT_EQ(client.post("/api/state", R"({"revision":6,"habits":[],"version":2})").status, 409);
    EXPECT_EQ(*readValidStateFile(stateFile()), stored);

    // This holds a lone low surrogate, a lone high one and 1e400, which is beyond the range of a
    // double. A parser that is strict about any of these would turn the save away.
    const std::string incoming = R"({"revision":7,"title":"\udc00 \ud83d","habits":[1,2,3,4,5],"version":2,"n":1e400})";
    EXPECT_EQ(client.post("/api/state", incoming).body, "{\"ok\":true}\n");
    EXPECT_EQ(client.get("/api/state").body, R"({"ok":true,"state":)" + incoming + "}");
    // The += on a path appends text without a separator, giving state.json.bak; it works on a
    // temporary, so nothing else changes.
    EXPECT_EQ(*readProtectedJSON(fs::path(stateFile()) += ".bak"), stored);
}

TEST_F(StateAPI, AByteOrderMarkIsNeverStored) {
    const std::string document = R"({"revision":1,"habits":[1]})";
    EXPECT_EQ(client.post("/api/state", "\xEF\xBB\xBF" + document).body, "{\"ok\":true}\n");
    EXPECT_EQ(client.get("/api/state").body, R"({"ok":true,"state":)" + document + "}");
    // The file is decoded directly here, since an answer without the mark could also come from
    // removing it while reading.
    EXPECT_EQ(*unprotectUserData(testing::readFile(stateFile())), document);

    // A plain file of an older installation is converted without its mark.
    const std::string legacy = R"({"revision":2,"habits":[1,2]})";
    testing::writeFile(stateFile(), "\xEF\xBB\xBF" + legacy);
    EXPECT_EQ(client.get("/api/state").body, R"({"ok":true,"state":)" + legacy + "}");
    // Only a GET has run since the plain file was written, so it is the read that rewrites the
    // file in protected form.
    EXPECT_EQ(*unprotectUserData(testing::readFile(stateFile())), legacy);
}

// A state.json and .bak that exist but cannot be read are kept aside before the save replaces
// them, with one line each in the startup log.
TEST_F(StateAPI, UnreadableStateFilesAreKeptAsideNotOverwritten) {
    const std::string bakFile = pathToUtf8(stateFile()) + ".bak";
    testing::writeFile(stateFile(), "damaged main");
    // The two files are unreadable in different ways: the main file has no protected header, while
    // the copy has the header followed by content that cannot be decoded.
    testing::writeFile(bakFile, std::string(kProtectedHeader) + "damaged copy");
    // With neither file readable the answer is the same as before any save, so the client cannot
    // tell the two situations apart.
    EXPECT_EQ(client.get("/api/state").body, "{\"ok\":true,\"state\":null}\n");

    const std::string first = R"({"revision":1,"habits":[]})";
    EXPECT_EQ(client.post("/api/state", first).body, "{\"ok\":true}\n");
    EXPECT_EQ(*readProtectedJSON(stateFile()), first);
    // The copy holds no readable document to replace it yet; it is kept aside by the next save.
    EXPECT_EQ(client.post("/api/state", R"({"revision":2})").body, "{\"ok\":true}\n");
    // The second save has a readable main file to move into the copy, and only that replaces the
    // damaged copy.
    EXPECT_EQ(*readProtectedJSON(pathFromUtf8(bakFile)), first);

    // Keyed by the name in front of the marker, so the varying rest of the file name does not
    // matter. Two files kept aside for the same original would share a key; the count of log lines
    // below catches that.
    std::map<std::string, std::string> aside;
    for (const auto& entry : fs::directory_iterator(server.api().DataDir)) {
        const std::string name = pathToUtf8(entry.path().filename());
        if (const auto at = name.find(".unreadable-"); at != std::string::npos) {
            aside[name.substr(0, at)] = testing::readFile(entry.path());
        }
    }
    EXPECT_EQ(aside, (std::map<std::string, std::string>{{"state.json", "damaged main"},
                                                          {"state.json.bak", std::string(kProtectedHeader) + "damaged copy"}}));
    const std::string log = testing::readFile(server.dataFolder() / "Logs" / "startup.log");
    const std::string_view line = "unreadable file kept aside: ";
    std::size_t lines = 0;
    // Each search starts one character after the previous hit, so the same line is not counted
    // twice.
    for (auto at = log.find(line); at != std::string::npos; at = log.find(line, at + 1)) ++lines;
    EXPECT_EQ(lines, 2u) << log;
}

// Stored first, then the incoming save; the answer and what is stored afterwards.
TEST(StateAPIDecisions, StaleDestructiveAndAcceptedSaves) {
    // The task rule needs a filled habits list: going from five habits to none is refused even
    // though the goal stays.
    const std::string fiveHabits = R"({"revision":7,"habits":[1,2,3,4,5],"goals":[1]})";
    // Ten items with only four habits, so emptying the habits does not trigger the task rule and
    // the total decides: one item left is refused, two are accepted.
    const std::string tenItems = R"({"revision":7,"habits":[1,2,3,4],"goals":[1,2,3,4,5,6]})";
    const struct {
        const char* label;
        std::string stored;
        std::string incoming;
        int status;
        std::string body;
        // Tells which document must be on disk afterwards. The status is not enough, because a
        // stale save also answers 200 while the stored document stays.
        bool replaced;
    } cases[] = {
        {"older revision, later time", R"({"revision":7,"savedAt":"2026-12-14T09:00:00Z"})",
         R"({"revision":6,"savedAt":"2026-12-15T09:00:00Z"})", 200, "{\"ok\":true,\"stale\":true}\n", false},
        {"same revision and time", R"({"revision":7,"__qvSavedAt":"2026-12-14T09:00:00Z"})",
         R"({"revision":7,"__qvSavedAt":"2026-12-14T09:00:00Z","x":1})", 200, "{\"ok\":true}\n", true},
        {"same revision without a time", R"({"revision":7,"__qvSavedAt":"2026-12-14T09:00:00Z"})",
         R"({"revision":7})", 200, "{\"ok\":true,\"stale\":true}\n", false},
        {"tasks emptied", fiveHabits, R"({"revision":8,"habits":[],"goals":[1]})", 409,
         "{\"ok\":false,\"protected\":true,\"reason\":\"filled task list cannot be replaced by an empty state\"}\n",
         false},
        {"most content gone", tenItems, R"({"revision":8,"goals":[1]})", 409,
         "{\"ok\":false,\"protected\":true,\"reason\":\"most user content disappeared in one save\"}\n", false},
        {"two goals left", tenItems, R"({"revision":8,"goals":[1,2]})", 200, "{\"ok\":true}\n", true},
        {"any JSON value", R"({"revision":0})", R"([1,2,3])", 200, "{\"ok\":true}\n", true},
    };
    for (const auto& test : cases) {
        // A new server for each case makes test.stored a first save, with no earlier document to
        // be compared with.
        TestServer server;
        StorageClient client(server);
        ASSERT_EQ(client.post("/api/state", test.stored).status, 200) << test.label;
        const auto answer = client.post("/api/state", test.incoming);
        EXPECT_EQ(answer.status, test.status) << test.label;
        EXPECT_EQ(answer.body, test.body) << test.label;
        if (test.status == 409) {
            EXPECT_EQ(answer.contentType, kJson) << test.label;
        }
        const std::string stored = *readValidStateFile(server.api().DataDir / "state.json");
        EXPECT_EQ(stored, test.replaced ? test.incoming : test.stored) << test.label;
    }
}

// Moving from version 3 to 4 keeps the version 3 document, under a name that shows both numbers.
// The metadata has a single entry after two saves, so neither the first save into an empty store
// nor the automatic backup adds one.
TEST_F(StateAPI, AVersionChangePutsAPinnedCopyAsideFirst) {
    const std::string version3 = R"({"revision":1,"version":3,"habits":[1]})";
    ASSERT_EQ(client.post("/api/state", version3).status, 200);
    ASSERT_EQ(client.post("/api/state", R"({"revision":2,"version":4,"habits":[1]})").status, 200);

    const auto metadata = readBackupMetadata(backups());
    ASSERT_EQ(metadata.size(), 1u);
    const auto& [id, entry] = *metadata.begin();
    EXPECT_TRUE(id.ends_with("-pre-update.json")) << id;
    EXPECT_EQ(entry.name, "Перед обновлением 3 → 4");
    EXPECT_EQ(entry.reason, "pre-update");
    EXPECT_TRUE(entry.pinned);
    EXPECT_EQ(*readProtectedJSON(backups() / id), version3);
}

// The first document has no version and the second has 1, so this is a change from 0 to 1 and gets
// a copy as well.
TEST_F(StateAPI, AMissingVersionCountsAsZero) {
    ASSERT_EQ(client.post("/api/state", R"({"revision":1})").status, 200);
    ASSERT_EQ(client.post("/api/state", R"({"revision":2,"version":1})").status, 200);
    const auto metadata = readBackupMetadata(backups());
    ASSERT_EQ(metadata.size(), 1u);
    EXPECT_EQ(metadata.begin()->second.name, "Перед обновлением 0 → 1");
}

TEST_F(StateAPI, AVersionChangeIsRefusedWhenNoCopyCanBeWritten) {
    const std::string stored = R"({"revision":1,"version":3})";
    ASSERT_EQ(client.post("/api/state", stored).status, 200);
    fs::remove_all(backups());
    // A plain file under the folder's name makes writing a backup fail. The snapshot is taken
    // after this step, so it already includes the blocked folder.
    testing::writeFile(backups(), "a file where the folder belongs");
    const auto before = everything();

    const auto answer = client.post("/api/state", R"({"revision":2,"version":4})");
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, "не удалось создать защитную копию перед обновлением\n");
    // The copy comes before the save, so when it fails the new document must not reach state.json,
    // nor may the previous one be moved to .bak.
    EXPECT_EQ(everything(), before);
    EXPECT_EQ(*readValidStateFile(stateFile()), stored);
}

// The save and the automatic backup are judged separately. The save is compared with the stored
// document, one habit to none, and passes; the backup still holds five habits, so emptying it is
// refused and the fuller copy stays.
TEST_F(StateAPI, TheDailyCopyRefusesToLoseTasksWhileTheSaveGoesThrough) {
    const std::string full = R"({"revision":1,"habits":[1,2,3,4,5]})";
    ASSERT_EQ(client.post("/api/state", full).status, 200);
    // The stored document became small some other way (an earlier accepted save, an import ...).
    ASSERT_TRUE(atomicWriteStateFile(stateFile(), R"({"revision":2,"habits":[1]})", kSharedFile));

    const std::string empty = R"({"revision":3,"habits":[]})";
    EXPECT_EQ(client.post("/api/state", empty).body, "{\"ok\":true}\n");
    EXPECT_EQ(*readValidStateFile(stateFile()), empty);
    auto daily = listBackups(backups());
    ASSERT_TRUE(daily);
    ASSERT_EQ(daily->size(), 1u);
    EXPECT_EQ(*readProtectedJSON(backups() / (*daily)[0].id), full);
}

TEST_F(StateAPI, BadRequestsGetTheirAnswerAndChangeNothing) {
    ASSERT_EQ(client.post("/api/state", R"({"revision":1,"habits":[1]})").status, 200);
    const auto before = everything();
    // The wrapper makes this longer than the limit, and the case below cuts it to one byte over.
    // The cut also removes the closing quote and brace, so the expected answer shows that size is
    // reported ahead of bad JSON.
    std::string oversized = R"({"pad":")" + std::string(kStateBodyLimit, 'x') + "\"}";
    const struct {
        const char* label;
        std::string method;
        std::string body;
        const char* type;
        int status;
        std::string text;
    } cases[] = {
        {"not JSON", "POST", "hello", "application/json", 400, "некорректный JSON\n"},
        {"truncated", "POST", R"({"revision":2,"habits":[1,)", "application/json", 400, "некорректный JSON\n"},
        {"two values", "POST", "{}{}", "application/json", 400, "некорректный JSON\n"},
        {"empty", "POST", "", "application/json", 400, "некорректный JSON\n"},
        {"over 20 MiB", "POST", oversized.substr(0, kStateBodyLimit + 1), "application/json", 400,
         "JSON слишком большой\n"},
        {"not declared JSON", "POST", R"({"revision":2})", "text/plain", 415, "content type must be application/json\n"},
        {"other method", "PUT", "", nullptr, 405, "method not allowed\n"},
        {"other method", "DELETE", "", nullptr, 405, "method not allowed\n"},
    };
    for (const auto& test : cases) {
        // Only POST cases use the body and type; the others send neither, which is why their type
        // may be null.
        const auto answer = test.method == "POST" ? client.post("/api/state", test.body, test.type)
                                                  : client.send(test.method, "/api/state");
        EXPECT_EQ(answer.status, test.status) << test.label;
        EXPECT_EQ(answer.body, test.text) << test.label;
        // Every case is compared with the same first snapshot, so a change made by one case would
        // also show up in those after it.
        EXPECT_EQ(everything(), before) << test.label;
    }
}

TEST_F(StateAPI, ADocumentOfExactlyTheLimitIsAccepted) {
    std::string document = R"({"revision":1,"pad":")";
    // The 2 leaves room for the closing quote and brace: 21 bytes of opening, limit - 23 of
    // padding and 2 of closing add up to the limit exactly. The size is read before anything is
    // appended.
    document += std::string(kStateBodyLimit - document.size() - 2, 'x') + "\"}";
    ASSERT_EQ(document.size(), kStateBodyLimit);
    EXPECT_EQ(client.post("/api/state", document).body, "{\"ok\":true}\n");
    EXPECT_EQ(readValidStateFile(stateFile())->size(), kStateBodyLimit);
}

// Eight clients post interleaved revisions at once. Without one lock around read-compare-write an
// older document could land after a newer one had been acknowledged.
TEST_F(StateAPI, RacingSavesLeaveTheHighestAcknowledgedRevision) {
    constexpr int kClients = 8;
    constexpr int kSavesPerClient = 25;
    const std::string padding(20'000, 'p');
    std::atomic<std::int64_t> highestAcknowledged{0};
    std::atomic<int> regressions{0};
    std::vector<std::thread> clients;
    for (int index = 0; index < kClients; ++index) {
        // The index is captured by value because the loop changes it while threads run. The rest
        // is captured by reference and outlives the threads, which are joined below.
        clients.emplace_back([&, index] {
            StorageClient own(server);
            for (int round = 0; round < kSavesPerClient; ++round) {
                // Revisions are unique and interleaved: round 0 gives 1 to 8 and round 24 gives
                // 193 to 200, so clients keep overtaking one another.
                const std::int64_t revision = 1 + round * kClients + index;
                const std::string document = R"({"revision":)" + std::to_string(revision) +
                                             R"(,"habits":[1,2,3],"pad":")" + padding + "\"}";
                const auto answer = own.post("/api/state", document);
                // A stale answer has a different body and is no acknowledgement, so it must not
                // raise the mark.
                if (answer.body == "{\"ok\":true}\n") {
                    std::int64_t seen = highestAcknowledged.load();
                    // Raises the mark to this revision unless it is already as high. A failed
                    // exchange reloads seen, so the loop ends once another thread has recorded a
                    // larger value.
                    while (seen < revision && !highestAcknowledged.compare_exchange_weak(seen, revision)) {
                    }
                }
                // What is stored may never fall below what was acknowledged before this read.
                const std::int64_t floor = highestAcknowledged.load();
                const auto stored = own.get("/api/state");
                // With exceptions turned off a bad body gives a discarded value, which is counted
                // as a regression; an exception leaving a thread would end the whole test program.
                const auto state = nlohmann::json::parse(stored.body, nullptr, false);
                if (state.is_discarded() || state["state"]["revision"].get<std::int64_t>() < floor) ++regressions;
            }
        });
    }
    for (auto& thread : clients) thread.join();
    EXPECT_EQ(regressions.load(), 0);
    // Revision 200 is the highest one posted, so nothing can make it stale and it must be
    // acknowledged whatever the order.
    EXPECT_EQ(highestAcknowledged.load(), kClients * kSavesPerClient);
    EXPECT_EQ(stateSaveMeta(*readValidStateFile(stateFile())).revision, kClients * kSavesPerClient);

    // The same final document sent twice at once (page exit): both accepted.
    const std::string last = R"({"revision":1000,"habits":[1,2,3]})";
    // Sized before the threads start, so each one writes its own element and the vector never
    // reallocates.
    std::vector<std::string> bodies(2);
    std::thread first([&] { bodies[0] = StorageClient(server).post("/api/state", last).body; });
    std::thread second([&] { bodies[1] = StorageClient(server).post("/api/state", last).body; });
    first.join();
    second.join();
    EXPECT_EQ(bodies[0], "{\"ok\":true}\n");
    EXPECT_EQ(bodies[1], "{\"ok\":true}\n");
}

} // namespace
} // namespace quorvel
