#include "storage/backup_store.h"

#include <gtest/gtest.h>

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
    writeFile(folder / id, "{}");
    fs::last_write_time(folder / id, fs::file_time_type::clock::now() - std::chrono::minutes(minutesAgo));
}

std::vector<std::string> idsOf(const std::vector<BackupInfo>& backups) {
    std::vector<std::string> ids;
    for (const auto& backup : backups) ids.push_back(backup.id);
    return ids;
}

TEST(BackupSettings, MaximumIsClampedAndDefaultsTo14) {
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
    EXPECT_TRUE(readBackupMetadata(folder.path()).empty());
}

TEST(BackupListing, FiltersSortsAndNamesReasons) {
    TempFolder folder;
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
    EXPECT_EQ((*backups)[1].reason, "auto");
    EXPECT_EQ((*backups)[1].name, "Имя");
    EXPECT_TRUE((*backups)[1].pinned);
    EXPECT_EQ((*backups)[2].reason, "manual");
    EXPECT_EQ((*backups)[3].reason, "manual");
    EXPECT_EQ((*backups)[0].size, 2u);
    EXPECT_TRUE(std::regex_match((*backups)[0].createdAt,
                                 std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d))")))
        << (*backups)[0].createdAt;

    const auto record = backupInfoJSON((*backups)[1]).dump();
    EXPECT_TRUE(record.starts_with(R"({"id":"backup-2026-12-12-auto.json","createdAt":")")) << record;
    EXPECT_TRUE(record.ends_with(R"(,"size":2,"source":"file","name":"Имя","reason":"auto","pinned":true})")) << record;

    EXPECT_FALSE(listBackups(folder.path() / "missing"));
}

TEST(BackupPruning, KeepsTheNewestUnpinnedAndEveryPinned) {
    TempFolder folder;
    std::vector<std::string> newest;
    for (int day = 1; day <= 20; ++day) {
        char id[64];
        std::snprintf(id, sizeof id, "backup-2026-01-%02d-auto.json", day);
        placeBackup(folder.path(), id, 100 - day);
        if (day > 6) newest.push_back(id);
    }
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
    EXPECT_EQ(*readProtectedJSON(backups / *id), R"({"n":1})");
    const auto metadata = readBackupMetadata(backups);
    ASSERT_EQ(metadata.count(*id), 1u);
    EXPECT_EQ(metadata.at(*id).name, "Имя");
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
    fs::create_directories(folder.path() / ".quorvel-backup-meta.json" / "blocker");
    auto id = writeBackupWithMetadata(folder.path(), R"({"n":1})", "manual", "x", "checkpoint", false);
    ASSERT_FALSE(id);
    auto left = listBackups(folder.path());
    ASSERT_TRUE(left);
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

    auto refused = updateDailyBackup(folder.path(), R"({"habits":[],"goals":[1]})");
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "daily backup protected: filled task list cannot be replaced by an empty state");
    EXPECT_EQ(*readProtectedJSON(folder.path() / daily), full);

    ASSERT_TRUE(updateDailyBackup(folder.path(), R"({"habits":[1,2,3,4,5,6]})"));
    EXPECT_EQ(*readProtectedJSON(folder.path() / daily), R"({"habits":[1,2,3,4,5,6]})");
    EXPECT_EQ(listBackups(folder.path())->size(), 1u) << "one daily copy per day";
}

TEST(BackupMetadataFile, ParallelChangesLoseNoEntry) {
    TempFolder folder;
    ASSERT_TRUE(writeMaximumBackups(folder.path(), 100));
    constexpr int kThreads = 8;
    constexpr int kRounds = 6;
    std::vector<std::string> existing;
    for (int index = 0; index < kThreads * kRounds; ++index) {
        existing.push_back("backup-existing-" + std::to_string(index) + ".json");
        placeBackup(folder.path(), existing.back(), 1000 + index);
    }
    std::vector<std::vector<std::string>> created(kThreads);
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            for (int round = 0; round < kRounds; ++round) {
                if (thread % 2 == 0) {
                    auto id = writeBackupWithMetadata(folder.path(), "{}", "t" + std::to_string(thread),
                                                      "copy " + std::to_string(round), "checkpoint", false);
                    if (id) created[thread].push_back(*id);
                } else {
                    (void)updateBackupMetadata(folder.path(), existing[thread * kRounds + round],
                                               [](const BackupMetadata& current) {
                                                   return BackupMetadata{current.name, current.reason, true};
                                               });
                }
            }
        });
    }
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
    EXPECT_EQ(created[0].size() + created[2].size() + created[4].size() + created[6].size(), 4u * kRounds);
}

} // namespace
} // namespace quorvel
