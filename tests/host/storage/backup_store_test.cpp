/*
 * Checks the backup folder's whole life: the limit on kept copies, the metadata file, listing,
 * pruning, name checks, copies on demand and the daily copy. Files are placed with chosen ages,
 * because listing and pruning go by modification time and not by the date in the name. Pins, names
 * and reasons live in one metadata file beside the backups, so several tests check that a copy and
 * its entry appear and vanish together. The last tests cover a metadata file that cannot be parsed
 * and threads changing it at the same time, where a lost entry would mean a lost pin.
 */
#include "storage/backup_store.h"

#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <set>
#include <thread>

#include "support/temp_folder.h"

namespace quorvel {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;
namespace fs = std::filesystem;

// A backup file whose modification time lies `minutesAgo` in the past (the listing's order).
void placeBackup(const fs::path& folder, const std::string& id, int minutesAgo) {
    // The two bytes written here are the size that the listing test expects.
    writeFile(folder / id, "{}");
    // The time is set after the write, which would otherwise reset it to now.
    fs::last_write_time(folder / id, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

std::vector<std::string> idsOf(const std::vector<BackupInfo>& backups) {
    std::vector<std::string> ids;
    for (const auto& backup : backups) ids.push_back(backup.id);
    return ids;
}

TEST(BackupSettings, MaximumIsClampedAndDefaultsTo14) {
    // A null content means that no settings file exists. Whole numbers are clamped to 3 to 100, so
    // -7 gives 3, but zero counts as not set and gives 14, as do text, fractions and broken JSON.
    const struct {
        const char* content;
        int expected;
    } cases[] = {
        {nullptr, 14},
        {R"({"maximumSaves": 1})", 3},
        {R"({"maximumSaves": 500})", 100},
        {R"({"maximumSaves": 0})", 14},
        {R"({"maximumSaves": 20})", 20},
        {R"({"maximumSaves": -7})", 3},
        {R"({})", 14},
        {R"({"maximumSaves": "20"})", 14},
        {R"({"maximumSaves": 20.5})", 14},
        {"{\"maximumSaves\": 2", 14},
        {"garbage", 14},
    };
    for (const auto& test : cases) {
        TempFolder folder;
        if (test.content != nullptr) writeFile(folder.path() / ".quorvel-backups.json", test.content);
        EXPECT_EQ(readMaximumBackups(folder.path()), test.expected) << (test.content ? test.content : "missing");
    }
}

TEST(BackupSettings, WritesTheClampedValueInTwoSpaceForm) {
    TempFolder folder;
    // Zero is treated differently here than in reading: a request for 0 is stored as 3, not as the
    // default 14.
    for (const auto& [requested, stored] : std::vector<std::pair<int, int>>{{2, 3}, {250, 100}, {0, 3}, {30, 30}}) {
        auto written = writeMaximumBackups(folder.path(), requested);
        ASSERT_TRUE(written);
        EXPECT_EQ(*written, stored);
        EXPECT_EQ(readFile(folder.path() / ".quorvel-backups.json"),
                  "{\n  \"maximumSaves\": " + std::to_string(stored) + "\n}");
        EXPECT_EQ(readMaximumBackups(folder.path()), stored);
    }
}

TEST(BackupMetadataFile, RoundTripsInTwoSpaceFormLeavingEmptyMembersOut) {
    TempFolder folder;
    // The entries are given as b, a and must come out as a, b. The empty name and the false pin of
    // the second are left out rather than written as empty values.
    ASSERT_TRUE(writeBackupMetadata(folder.path(), {{"backup-b.json", {"", "checkpoint", false}},
                                                    {"backup-a.json", {"Моя копия", "pre-update", true}}}));
    EXPECT_EQ(readFile(folder.path() / ".quorvel-backup-meta.json"),
              "{\n  \"backup-a.json\": {\n    \"name\": \"Моя копия\",\n    \"reason\": \"pre-update\",\n"
              "    \"pinned\": true\n  },\n  \"backup-b.json\": {\n    \"reason\": \"checkpoint\"\n  }\n}");
    const auto read = readBackupMetadata(folder.path());
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(read.at("backup-a.json").name, "Моя копия");
    EXPECT_TRUE(read.at("backup-a.json").pinned);

    writeFile(folder.path() / ".quorvel-backup-meta.json", "{damaged");
    // Reading gives no entries for damaged text and reports no error, so an empty result does not
    // prove that nothing was pinned.
    EXPECT_TRUE(readBackupMetadata(folder.path()).empty());
}

TEST(BackupListing, FiltersSortsAndNamesReasons) {
    TempFolder folder;
    // The ages contradict the names on purpose: the copy dated the 12th is 10 minutes old and the
    // one dated the 13th is 20, so sorting by name would give another order. The capital
    // "Backup-", the .txt file and the folder must drop out, while the ending .JSON is accepted.
    placeBackup(folder.path(), "backup-2026-12-14-auto.json", 1);
    placeBackup(folder.path(), "backup-old.JSON", 30);
    placeBackup(folder.path(), "backup-2026-12-13-101010.000-manual.json", 20);
    placeBackup(folder.path(), "backup-2026-12-12-auto.json", 10);
    placeBackup(folder.path(), "Backup-x.json", 2);
    placeBackup(folder.path(), "backup-x.txt", 2);
    fs::create_directories(folder.path() / "backup-folder.json");
    ASSERT_TRUE(writeBackupMetadata(folder.path(), {{"backup-2026-12-12-auto.json", {"Имя", "", true}}}));

    auto backups = listBackups(folder.path());
    ASSERT_TRUE(backups) << backups.error().message();
    EXPECT_EQ(idsOf(*backups), (std::vector<std::string>{"backup-2026-12-14-auto.json", "backup-2026-12-12-auto.json",
                                                          "backup-2026-12-13-101010.000-manual.json", "backup-old.JSON"}));
    EXPECT_EQ((*backups)[0].reason, "auto");
    // This copy has a metadata entry with an empty reason, so the reason falls back to the one in
    // the file name.
    EXPECT_EQ((*backups)[1].reason, "auto");
    EXPECT_EQ((*backups)[1].name, "Имя");
    EXPECT_TRUE((*backups)[1].pinned);
    EXPECT_EQ((*backups)[2].reason, "manual");
    // A name without a reason part counts as manual.
    EXPECT_EQ((*backups)[3].reason, "manual");
    EXPECT_EQ((*backups)[0].size, 2u);
    EXPECT_TRUE(std::regex_match((*backups)[0].createdAt,
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))")))
        << (*backups)[0].createdAt;

    const auto record = backupInfoJSON((*backups)[1]).dump();
    // The creation time differs between runs, so the record is compared up to it and from the size
    // on, which also fixes the order of the members.
    EXPECT_TRUE(record.starts_with(R"({"id":"backup-2026-12-12-auto.json","createdAt":")")) << record;
    EXPECT_TRUE(record.ends_with(R"(,"size":2,"source":"file","name":"Имя","reason":"auto","pinned":true})")) << record;

    // A missing folder is a failure, unlike an existing folder without backups, which gives an
    // empty list.
    EXPECT_FALSE(listBackups(folder.path() / "missing"));
}

TEST(BackupPruning, KeepsTheNewestUnpinnedAndEveryPinned) {
    TempFolder folder;
    std::vector<std::string> newest;
    for (int day = 1; day <= 20; ++day) {
        char id[64];
        std::snprintf(id, sizeof id, "backup-2026-01-%02d-auto.json", day);
        // A later day means a younger file: day 20 is 80 minutes old and day 1 is 99. With no
        // settings file the limit is 14, so days 7 to 20 stay and days 1 to 6 go.
        placeBackup(folder.path(), id, 100 - day);
        if (day > 6) newest.push_back(id);
    }
    // Both pinned copies are older than all the others, so they would be the first to go if pins
    // were ignored. They also take no place among the 14.
    placeBackup(folder.path(), "backup-2025-01-01-000000.000-pre-update.json", 500);
    placeBackup(folder.path(), "backup-2025-01-02-000000.000-manual.json", 400);
    ASSERT_TRUE(writeBackupMetadata(folder.path(), {{"backup-2025-01-01-000000.000-pre-update.json", {"", "pre-update", true}},
                                                    {"backup-2025-01-02-000000.000-manual.json", {"x", "checkpoint", true}},
                                                    {"backup-2026-01-01-auto.json", {"old", "", false}}}));
    pruneBackups(folder.path(), readMaximumBackups(folder.path()));

    auto left = listBackups(folder.path());
    ASSERT_TRUE(left);
    const auto leftIds = idsOf(*left);
    std::set<std::string> ids(leftIds.begin(), leftIds.end());
    std::set<std::string> expected(newest.begin(), newest.end());
    expected.insert("backup-2025-01-01-000000.000-pre-update.json");
    expected.insert("backup-2025-01-02-000000.000-manual.json");
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(readBackupMetadata(folder.path()).count("backup-2026-01-01-auto.json"), 0u) << "entries go with files";
}

TEST(SafeBackupID, KeepsOnlyTheBareNameOfABackup) {
    // Spaces around the text are trimmed and both kinds of slash separate folders. A trailing
    // slash is ignored, but "backup-a.json/.." ends in ".." and is refused. An empty string means
    // that no usable name was found.
    const struct {
        const char* text;
        const char* expected;
    } cases[] = {
        {"backup-2026-12-14-auto.json", "backup-2026-12-14-auto.json"},
        {"  backup-a.JSON  ", "backup-a.JSON"},
        {"some/folder/backup-a.json", "backup-a.json"},
        {"C:\\Users\\x\\backup-a.json", "backup-a.json"},
        {"../../backup-a.json", "backup-a.json"},
        {"backup-a.json/", "backup-a.json"},
        {"..\\state.json", ""},
        {"../state.json", ""},
        {"state.json", ""},
        {"Backup-a.json", ""},
        {"backup-a.txt", ""},
        {"backup-a.json/..", ""},
        {"", ""},
        {"   ", ""},
        {".", ""},
        {"/", ""},
    };
    for (const auto& test : cases) EXPECT_EQ(safeBackupID(test.text), test.expected) << test.text;
}

TEST(BackupCopies, OnDemandCopiesGetTheirNameMetadataAndContent) {
    TempFolder folder;
    const auto backups = folder.path() / "Backups";
    auto id = writeBackupWithMetadata(backups, R"({"n":1})", "manual", "Имя", "checkpoint", true);
    ASSERT_TRUE(id) << id.error().message();
    EXPECT_TRUE(std::regex_match(*id, std::regex(R"(backup-\d{4}-\d\d-\d\d-\d{6}\.\d{3}-manual\.json)"))) << *id;
    // The content is read through the protected reader, since the stored bytes need not be the
    // plain JSON.
    EXPECT_EQ(*readProtectedJSON(backups / *id), R"({"n":1})");
    const auto metadata = readBackupMetadata(backups);
    ASSERT_EQ(metadata.count(*id), 1u);
    EXPECT_EQ(metadata.at(*id).name, "Имя");
    // The two reasons are separate: "manual" goes into the file name and "checkpoint" into the
    // metadata entry.
    EXPECT_EQ(metadata.at(*id).reason, "checkpoint");
    EXPECT_TRUE(metadata.at(*id).pinned);

    auto plain = writeBackupWithMetadata(backups, R"({"n":2})", "manual", "", "", false);
    ASSERT_TRUE(plain);
    EXPECT_EQ(readBackupMetadata(backups).count(*plain), 0u) << "nothing to record, no entry";

    auto invalid = writeBackupWithMetadata(backups, "{", "manual", "", "", false);
    ASSERT_FALSE(invalid);
    EXPECT_EQ(invalid.error().message(), "invalid JSON");
}

TEST(BackupCopies, ACopyWhoseMetadataCannotBeWrittenIsRemoved) {
    TempFolder folder;
    // A folder that is not empty sits where the metadata file belongs, so no file can be written
    // or moved there.
    fs::create_directories(folder.path() / ".quorvel-backup-meta.json" / "blocker");
    auto id = writeBackupWithMetadata(folder.path(), R"({"n":1})", "manual", "x", "checkpoint", false);
    ASSERT_FALSE(id);
    auto left = listBackups(folder.path());
    ASSERT_TRUE(left);
    // The copy was written for an entry that could not be saved, so it must be gone again;
    // otherwise a backup would stay without its name and reason.
    EXPECT_TRUE(left->empty());
}

TEST(DailyBackup, RefreshesTodayUnlessTheChangeIsDestructive) {
    TempFolder folder;
    const std::string full = R"({"habits":[1,2,3,4,5],"goals":[1]})";
    ASSERT_TRUE(updateDailyBackup(folder.path(), full));
    auto first = listBackups(folder.path());
    ASSERT_TRUE(first);
    ASSERT_EQ(first->size(), 1u);
    const std::string daily = (*first)[0].id;
    EXPECT_TRUE(std::regex_match(daily, std::regex(R"(backup-\d{4}-\d\d-\d\d-auto\.json)"))) << daily;

    // The five habits would become none while the goals stay the same, and that alone is enough
    // for refusal. The earlier copy must still hold its full content.
    auto refused = updateDailyBackup(folder.path(), R"({"habits":[],"goals":[1]})");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "daily backup protected: filled task list cannot be replaced by an empty state");
    EXPECT_EQ(*readProtectedJSON(folder.path() / daily), full);

    // Habits grow from five to six, so the change is accepted although the goals are missing from
    // the new state.
    ASSERT_TRUE(updateDailyBackup(folder.path(), R"({"habits":[1,2,3,4,5,6]})"));
    EXPECT_EQ(*readProtectedJSON(folder.path() / daily), R"({"habits":[1,2,3,4,5,6]})");
    EXPECT_EQ(listBackups(folder.path())->size(), 1u) << "one daily copy per day";
}

TEST(DailyBackup, AnUnreadableCopyOfTodayIsKeptAside) {
    TempFolder folder;
    const auto backups = folder.path() / "Backups";
    ASSERT_TRUE(updateDailyBackup(backups, R"({"habits":[1]})"));
    const std::string daily = (*listBackups(backups))[0].id;
    // The header marks the content as protected, but what follows cannot be opened, so today's
    // copy can be neither read nor compared with the new state.
    writeFile(backups / daily, std::string(kProtectedHeader) + "damaged");

    ASSERT_TRUE(updateDailyBackup(backups, R"({"habits":[1,2]})"));
    EXPECT_EQ(*readProtectedJSON(backups / daily), R"({"habits":[1,2]})");
    std::vector<std::string> aside;
    for (const auto& entry : fs::directory_iterator(backups)) {
        // The file set aside keeps the daily name and gains a suffix, so it no longer ends in
        // .json and the listing does not count it as a backup.
        if (entry.path().filename().string().starts_with(daily + ".unreadable-")) aside.push_back(readFile(entry.path()));
    }
    EXPECT_EQ(aside, std::vector<std::string>{std::string(kProtectedHeader) + "damaged"});
    // The log folder lies beside Backups, which is why this test uses a subfolder instead of the
    // temporary folder itself.
    EXPECT_NE(readFile(folder.path() / "Logs" / "startup.log").find("unreadable file kept aside: "), std::string::npos);
}

// A damaged metadata file must not unpin everything: it is kept aside, the "pre-update" copies stay
// pinned, and the operation that found it prunes nothing.
TEST(BackupMetadataFile, ADamagedFileIsKeptAsideAndPinnedCopiesSurvive) {
    const std::string preUpdate[] = {"backup-2025-01-01-000000.000-pre-update.json",
                                     "backup-2025-01-02-000000.000-pre-update.json"};
    const struct {
        const char* label;
        std::function<void(const fs::path&)> operation;
    } operations[] = {
        {"daily refresh", [](const fs::path& folder) { ASSERT_TRUE(updateDailyBackup(folder, "{}")); }},
        {"named copy", [](const fs::path& folder) {
             ASSERT_TRUE(writeBackupWithMetadata(folder, "{}", "manual", "mine", "checkpoint", false));
         }},
        {"pruning", [](const fs::path& folder) { pruneBackups(folder, readMaximumBackups(folder)); }},
    };
    for (const auto& test : operations) {
        TempFolder root;
        const auto folder = root.path() / "Backups";
        // The limit is below the number of copies placed: without the damage, two pinned and four
        // others would be pruned to two and three, so an unwanted pruning shows in the count.
        ASSERT_TRUE(writeMaximumBackups(folder, 3));
        for (int index = 0; index < 2; ++index) placeBackup(folder, preUpdate[index], 500 + index);
        for (int index = 0; index < 4; ++index) {
            placeBackup(folder, "backup-2026-01-0" + std::to_string(index + 1) + "-auto.json", 100 - index);
        }
        // The text breaks off inside "true", so it cannot be parsed. It does not mention the
        // second pre-update copy, whose survival therefore cannot come from salvaging this text.
        const std::string damaged = R"({"backup-2025-01-01-000000.000-pre-update.json":{"pinned":tr)";
        writeFile(folder / ".quorvel-backup-meta.json", damaged);

        test.operation(folder);
        auto listed = listBackups(folder);
        ASSERT_TRUE(listed) << test.label;
        // The daily refresh and the named copy each add one file to the six, giving seven; pruning
        // adds none.
        EXPECT_EQ(listed->size(), test.label == std::string("pruning") ? 6u : 7u) << test.label << ": nothing pruned";
        std::vector<std::string> kept;
        for (const auto& entry : fs::directory_iterator(folder)) {
            const std::string name = entry.path().filename().string();
            if (name.starts_with(".quorvel-backup-meta.json.unreadable-")) kept.push_back(readFile(entry.path()));
        }
        // Exactly one file is set aside, with the damaged bytes unchanged.
        EXPECT_EQ(kept, std::vector<std::string>{damaged}) << test.label;

        // Later operations prune again, and the pre-update copies stay pinned.
        ASSERT_TRUE(updateDailyBackup(folder, "{}"));
        auto after = listBackups(folder);
        ASSERT_TRUE(after);
        std::set<std::string> ids;
        for (const auto& backup : *after) ids.insert(backup.id);
        EXPECT_TRUE(ids.count(preUpdate[0]) && ids.count(preUpdate[1])) << test.label;
        // Pruning works again because the metadata file is readable once more: the limit of three
        // applies to the unpinned copies, and the two pinned ones come on top.
        EXPECT_EQ(after->size(), 5u) << test.label << ": two pinned and three others";
        // The pin must be stored in the new metadata file, not just be honoured during one
        // pruning.
        EXPECT_TRUE(readBackupMetadata(folder).at(preUpdate[0]).pinned) << test.label;
    }
}

TEST(BackupMetadataFile, ParallelChangesLoseNoEntry) {
    TempFolder folder;
    // At most 48 placed and 24 new copies exist, 72 in all, so a limit of 100 keeps pruning from
    // removing files whose entries are checked later.
    ASSERT_TRUE(writeMaximumBackups(folder.path(), 100));
    constexpr int kThreads = 8;
    constexpr int kRounds = 6;
    std::vector<std::string> existing;
    for (int index = 0; index < kThreads * kRounds; ++index) {
        existing.push_back("backup-existing-" + std::to_string(index) + ".json");
        placeBackup(folder.path(), existing.back(), 1000 + index);
    }
    // Each thread appends to its own inner list, and the outer one has its full size before the
    // threads start, so no lock is needed.
    std::vector<std::vector<std::string>> created(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        // The thread number is captured by value, because the loop changes it while earlier
        // threads are running.
        threads.emplace_back([&, thread] {
            for (int round = 0; round < kRounds; ++round) {
                // Even threads add copies with new entries, odd ones pin copies already there. The
                // two kinds of change meet in one metadata file, where an unguarded read and
                // rewrite would drop another thread's entry. Each odd thread has its own six
                // files: thread 3 in round 2 takes number 20.
                if (thread % 2 == 0) {
                    auto id = writeBackupWithMetadata(folder.path(), "{}", "t" + std::to_string(thread),
                                                      "copy " + std::to_string(round), "checkpoint", false);
                    if (id) created[thread].push_back(*id);
                } else {
                    (void)updateBackupMetadata(folder.path(), existing[thread * kRounds + round],
                                               [](const BackupMetadata& current) {
                                                   // The change starts from the entry as it stands and
                                                   // returns the full replacement, so name and reason
                                                   // have to be carried over.
                                                   return BackupMetadata{current.name, current.reason, true};
                                               });
                }
            }
        });
    }
    // Both the lists and the metadata file are read after the last thread has ended.
    for (auto& thread : threads) thread.join();
    const auto metadata = readBackupMetadata(folder.path());
    for (int thread = 0; thread < kThreads; ++thread) {
        for (int round = 0; round < kRounds; ++round) {
            if (thread % 2 == 0) continue;
            const auto& id = existing[thread * kRounds + round];
            EXPECT_TRUE(metadata.count(id) && metadata.at(id).pinned) << id;
        }
        for (const auto& id : created[thread]) EXPECT_EQ(metadata.count(id), 1u) << id;
    }
    // A failed write adds no id, so the loop above would pass over it. The total of 24 shows that
    // each write succeeded.
    EXPECT_EQ(created[0].size() + created[2].size() + created[4].size() + created[6].size(), 4u * kRounds);
}

} // namespace
} // namespace quorvel
