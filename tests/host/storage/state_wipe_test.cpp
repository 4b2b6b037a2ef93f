/*
 * Checks saves that carry an intent header, which lets a document be emptied where an ordinary
 * save is refused. The fixture stores a filled document and one preference; each test then posts
 * with an intent and compares the answer, the stored document, the backups and the preferences.
 * The delete intent accepts only an empty document and also clears the preferences, while the
 * merge intent accepts any newer result. Both put a pinned copy aside before content is lost, and
 * a stale revision is turned away under either.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "storage/backup_store.h"
#include "storage/preferences_store.h"
#include "storage/protected_file.h"
#include "storage_http.h"

namespace quorvel {
namespace {

using testing::snapshotOf;
using testing::TestServer;
namespace fs = std::filesystem;

// Six habits are enough for an ordinary save without habits to be refused as destructive.
constexpr const char* kSixTasks = R"({"revision":5,"habits":[1,2,3,4,5,6],"goals":[1],"version":3})";
// Revision 9 is above the stored 5, so when this document is refused the reason is never
// staleness.
constexpr const char* kFresh = R"({"revision":9,"habits":[],"goals":[],"money":[],"notes":[],"version":4})";

class StateWipe : public ::testing::Test {
protected:
    // Runs before every test, so each starts with both a document and a preference to lose. The
    // preference is written directly to the data folder, not through a request.
    void SetUp() override {
        ASSERT_EQ(client.post("/api/state", kSixTasks).status, 200);
        ASSERT_TRUE(updatePreferences(server.api().DataDir, {.clear = false, .entries = {{"quorvelPreferencesV129", "{}"}}}));
    }

    // Posts a body under the given intent; the merge tests use it too, with their own intent. The
    // header is what sets it apart from client.post, which sends the same path and method.
    testing::Answer wipe(const std::string& body, const std::string& intent = "delete-all-data") {
        auto http = server.client();
        return testing::answerOf(http->Post("/api/state", server.authorized({{"X-Quorvel-Intent", intent}}), body,
                                            "application/json"));
    }
    fs::path stateFile() const { return server.api().DataDir / "state.json"; }
    fs::path backups() const { return server.api().BackupDir; }

    TestServer server;
    testing::StorageClient client{server};
};

TEST_F(StateWipe, AnOrdinarySaveStillCannotEmptyAFilledDocument) {
    const auto answer = client.post("/api/state", kFresh);
    EXPECT_EQ(answer.status, 409);
    EXPECT_EQ(*readValidStateFile(stateFile()), kSixTasks);
}

TEST_F(StateWipe, EmptiesTheDocumentAfterAPinnedCopyAndClearsThePreferences) {
    const auto answer = wipe(kFresh);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const auto reply = nlohmann::json::parse(answer.body);
    EXPECT_EQ(reply["ok"], true);
    // The answer names the copy it made, and that name is used below both as the file name and as
    // the metadata key.
    const std::string id = reply["backup"];

    EXPECT_EQ(*readValidStateFile(stateFile()), kFresh);
    // The copy is the document with the preferences the wipe clears, so everything can come back.
    const auto copy = nlohmann::json::parse(*readProtectedJSON(backups() / id));
    // With its one added member taken out, the copy must equal the stored document. Parsed values
    // are compared because adding the member may change the text.
    auto document = copy;
    document.erase("__qvPreferences");
    EXPECT_EQ(document, nlohmann::json::parse(kSixTasks));
    EXPECT_EQ(copy["__qvPreferences"], nlohmann::json({{"quorvelPreferencesV129", "{}"}}));
    const auto metadata = readBackupMetadata(backups());
    ASSERT_TRUE(metadata.contains(id));
    EXPECT_EQ(metadata.at(id).name, "Перед удалением всех данных");
    EXPECT_EQ(metadata.at(id).reason, "pre-wipe") << "the list names the app's own copy in the interface's language";
    EXPECT_TRUE(metadata.at(id).pinned);
    const auto preferences = readPreferences(server.api().DataDir);
    // The preferences must still be readable and merely empty; a failed read would stop the test
    // here.
    ASSERT_TRUE(preferences);
    EXPECT_TRUE(preferences->empty());
}

// Without kept preferences the copy is the stored document byte for byte.
TEST_F(StateWipe, WithoutPreferencesTheCopyIsTheStoredDocument) {
    ASSERT_TRUE(clearPreferences(server.api().DataDir));
    const auto answer = wipe(kFresh);
    ASSERT_EQ(answer.status, 200) << answer.body;
    const std::string id = nlohmann::json::parse(answer.body)["backup"];
    // Compared as text, not as parsed JSON: with nothing to add, the document must not be written
    // anew.
    EXPECT_EQ(*readProtectedJSON(backups() / id), kSixTasks);
}

// Nothing but an empty document under the wipe intent gets past the destructive test, and a
// refused wipe leaves every file as it was.
TEST_F(StateWipe, RefusedWipesChangeNothing) {
    // The answer text is checked along with the status, since the stale case returns 200 like a
    // wipe that worked. There revision 4 is below the stored 5, and an empty document under the
    // right intent does not change that. The intent must match exactly, including its case.
    struct Case {
        const char* name;
        std::string intent;
        std::string body;
        int status;
        std::string answer;
    };
    const Case cases[] = {
        {"one task left", "delete-all-data", R"({"revision":9,"habits":[1]})", 400, "wipe needs an empty document\n"},
        {"one note left", "delete-all-data", R"({"revision":9,"notes":[{}]})", 400, "wipe needs an empty document\n"},
        {"unknown intent", "wipe", kFresh, 400, "unsupported intent\n"},
        {"other case", "Delete-All-Data", kFresh, 400, "unsupported intent\n"},
        {"stale", "delete-all-data", R"({"revision":4,"habits":[]})", 200, "{\"ok\":true,\"stale\":true}\n"},
        {"not json", "delete-all-data", "{", 400, "некорректный JSON\n"},
    };
    // Taken once for all cases, so it covers preferences and backups as well as the document, and
    // any change carries over into later comparisons.
    const auto before = snapshotOf(server.dataFolder());
    for (const auto& c : cases) {
        const auto answer = wipe(c.body, c.intent);
        EXPECT_EQ(answer.status, c.status) << c.name;
        EXPECT_EQ(answer.body, c.answer) << c.name;
        EXPECT_EQ(snapshotOf(server.dataFolder()), before) << c.name;
    }
}

// With a plain file in place of the backup folder no copy can be written. The wipe must stop
// before its first change, so the document and the preferences both stay.
TEST_F(StateWipe, WithoutACopyNothingIsDeleted) {
    fs::remove_all(backups());
    testing::writeFile(backups(), "a file where the folder belongs");
    const auto before = snapshotOf(server.dataFolder());

    const auto answer = wipe(kFresh);
    EXPECT_EQ(answer.status, 500);
    EXPECT_EQ(answer.body, "не удалось создать защитную копию перед удалением\n");
    EXPECT_EQ(snapshotOf(server.dataFolder()), before);
}

// A sync merge may remove much at once (the other computer deleted its tasks): the host keeps what
// it removes in a pinned copy and then saves; a merge that removes little writes no copy.
TEST_F(StateWipe, AMergeSaveThatEmptiesTheDocumentGoesThroughAfterAPinnedCopy) {
    // All six habits go while one goal stays, so this is not an empty document and the delete
    // intent would not accept it. The version stays 3, which rules out a copy made for a version
    // change.
    const std::string merged = R"({"revision":6,"habits":[],"goals":[1],"version":3})";
    const auto answer = wipe(merged, "sync-merge");
    ASSERT_EQ(answer.status, 200) << answer.body;
    EXPECT_EQ(*readValidStateFile(stateFile()), merged);
    auto listed = listBackups(backups());
    ASSERT_TRUE(listed);
    std::vector<BackupInfo> kept;
    // Chosen by name because the list can also hold the automatic backup from the first save.
    for (const auto& backup : *listed) if (backup.name == "Перед синхронизацией") kept.push_back(backup);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].pinned);
    EXPECT_EQ(*readProtectedJSON(backups() / kept[0].id), kSixTasks);

    // The stored document has no habits by now, so this merge adds one and removes nothing; the
    // count below must stay at one copy.
    const std::string next = R"({"revision":7,"habits":[1],"goals":[1],"version":3})";
    ASSERT_EQ(wipe(next, "sync-merge").status, 200);
    listed = listBackups(backups());
    ASSERT_TRUE(listed);
    EXPECT_EQ(std::count_if(listed->begin(), listed->end(), [](const auto& b) { return b.name == "Перед синхронизацией"; }), 1);
    // A stale merge save is refused as any other.
    EXPECT_EQ(wipe(R"({"revision":3,"habits":[]})", "sync-merge").body, "{\"ok\":true,\"stale\":true}\n");
    EXPECT_EQ(*readValidStateFile(stateFile()), next);
}

} // namespace
} // namespace quorvel
