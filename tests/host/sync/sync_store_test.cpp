/*
 * Exercises SyncStore directly, with several stores as separate computers over one shared folder.
 * Each store keeps its setup in its own data folder and publishes one sealed file named after its
 * device id, which the others read. The fixture owns the shared folder, and join configures a
 * computer in it. The order of steps matters: a computer that joins after a publish takes over the
 * salt it finds, one that joins an empty folder gets its own, and a store compares the file under
 * its id with the one it last wrote before treating it as its own.
 */
#include "sync/sync_store.h"

#include <gtest/gtest.h>

#include "platform/durable_file.h"
#include "storage/protected_file.h"
#include "support/temp_folder.h"
#include "text.h"

namespace quorvel::sync {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

constexpr std::string_view kPassphrase = "Морковь и свёкла 2026";
// Few iterations keep the tests quick; the route itself uses kSyncIterations.
constexpr SyncOptions kQuick{1000};

// One computer: its own data folder, all sharing one sync folder.
struct Computer {
    // data comes first so that the folder outlives the store. The Data folder below it is not
    // created here; the store has to make it.
    TempFolder data;
    SyncStore store{data.path() / "Data", kQuick};
};

// The extra pair of braces makes each section an array of one object, as in
// {"money":[{"amount":1234567.89}]}; with one pair fewer it would be a plain object.
nlohmann::json documentWith(std::string_view title) {
    return {{"document", {{"habits", {{{"id", "habit_1"}, {"title", title}}}}, {"money", {{{"amount", 1234567.89}}}}}}};
}

class SyncStoreTest : public ::testing::Test {
protected:
    TempFolder shared;
    std::filesystem::path files() const { return shared.path() / "Quorvel"; }
    std::filesystem::path fileOf(const std::string& deviceId) const { return files() / (deviceId + ".qvsync"); }

    // Configures a computer for the shared folder and returns its device id. A refusal is reported
    // and gives an empty id, so the test goes on to its own checks.
    std::string join(Computer& computer, std::string_view name, std::string_view passphrase = kPassphrase) {
        auto configured = computer.store.configure(shared.path(), passphrase, name);
        EXPECT_TRUE(configured) << configured.error().message();
        return configured ? configured->deviceId : std::string();
    }
};

TEST_F(SyncStoreTest, PublishedPayloadsReachTheOtherDeviceOnlyWhenNew) {
    Computer home, work;
    // Home publishes before work joins, so work finds home's salt and can read its file at once.
    const std::string homeId = join(home, "Дом");
    ASSERT_TRUE(home.store.publish(documentWith("Зарядка 💪")));
    const std::string workId = join(work, "Ноутбук");
    EXPECT_NE(homeId, workId);

    auto read = work.store.readPeers({});
    ASSERT_TRUE(read) << read.error().message();
    ASSERT_EQ(read->peers.size(), 1u);
    EXPECT_EQ(read->peers[0].device.deviceId, homeId);
    EXPECT_EQ(read->peers[0].device.name, "Дом");
    EXPECT_EQ(read->peers[0].device.sequence, 1);
    EXPECT_EQ(read->peers[0].payload, documentWith("Зарядка 💪"));
    EXPECT_TRUE(read->failures.empty());

    // Nothing new since sequence 1; a second publish is.
    auto again = work.store.readPeers({{homeId, 1}});
    ASSERT_TRUE(again);
    EXPECT_TRUE(again->peers.empty());
    ASSERT_TRUE(home.store.publish(documentWith("Чтение")));
    // The known sequence 1 is now below the file's 2, so the same request returns a payload, and
    // only the latest one.
    again = work.store.readPeers({{homeId, 1}});
    ASSERT_TRUE(again);
    ASSERT_EQ(again->peers.size(), 1u);
    EXPECT_EQ(again->peers[0].device.sequence, 2);
    EXPECT_EQ(again->peers[0].payload, documentWith("Чтение"));

    // Nothing of the user's data is readable in the folder, and the key is not stored in the clear.
    const std::string onDisk = readFile(fileOf(homeId));
    EXPECT_EQ(onDisk.find("Чтение"), std::string::npos);
    EXPECT_EQ(onDisk.find("Дом"), std::string::npos);
    const std::string config = readFile(home.data.path() / "Data" / "sync.json");
    EXPECT_TRUE(config.starts_with(kProtectedHeader));
    EXPECT_EQ(config.find(std::string(kPassphrase)), std::string::npos);

    const auto status = work.store.status();
    ASSERT_TRUE(status);
    ASSERT_EQ(status->devices.size(), 1u);
    EXPECT_EQ(status->devices[0].name, "Дом");
}

TEST_F(SyncStoreTest, TheOwnFileGivesBackWhatThisDeviceLastPublished) {
    Computer home;
    const std::string id = join(home, "Дом");
    // Before the first publish this succeeds with an id and no payload, so a caller can tell
    // "nothing published yet" from a failure.
    auto none = home.store.readOwn();
    ASSERT_TRUE(none) << none.error().message();
    EXPECT_EQ(none->deviceId, id);
    EXPECT_FALSE(none->payload.has_value());

    ASSERT_TRUE(home.store.publish(documentWith("Зарядка 💪")));
    ASSERT_TRUE(home.store.publish(documentWith("Чтение")));
    auto own = home.store.readOwn();
    ASSERT_TRUE(own) << own.error().message();
    EXPECT_EQ(own->sequence, 2);
    EXPECT_FALSE(own->deviceIdChanged);
    ASSERT_TRUE(own->payload.has_value());
    EXPECT_EQ(*own->payload, documentWith("Чтение"));

    // A damaged own file is refused, never handed back as a baseline (the byte is in the
    // ciphertext: the tag, this device's fingerprint of the file, stays).
    std::string bytes = readFile(fileOf(id));
    bytes[70] ^= 0x01;
    writeFile(fileOf(id), bytes);
    auto damaged = home.store.readOwn();
    ASSERT_FALSE(damaged);
    EXPECT_EQ(damaged.error().message(), kDamagedFile);

    // Another installation wrote under this id: this device renews and has no baseline yet.
    ASSERT_TRUE(home.store.publish(documentWith("Чтение")));
    bytes = readFile(fileOf(id));
    // This store is built before its folder holds a setup and still publishes afterwards, so the
    // setup has to be read from disk at the call, not in the constructor.
    Computer copy;
    std::filesystem::remove_all(copy.data.path() / "Data");
    std::filesystem::copy(home.data.path() / "Data", copy.data.path() / "Data", std::filesystem::copy_options::recursive);
    ASSERT_TRUE(copy.store.publish(documentWith("Бег")));
    // The file under the old id now carries the copy's tag, which home never wrote. Home therefore
    // leaves that id to the copy, takes a new one and has nothing of its own to return.
    auto renewed = home.store.readOwn();
    ASSERT_TRUE(renewed) << renewed.error().message();
    EXPECT_TRUE(renewed->deviceIdChanged);
    EXPECT_NE(renewed->deviceId, id);
    EXPECT_FALSE(renewed->payload.has_value());
}

TEST_F(SyncStoreTest, AWrongPassphraseIsRefusedAndStoresNothing) {
    Computer home, work;
    join(home, "Дом");
    ASSERT_TRUE(home.store.publish(documentWith("Зарядка")));
    // The refusal needs home's published file: in an empty folder there is nothing to check a
    // passphrase against, and this setup would be accepted.
    auto configured = work.store.configure(shared.path(), "Свёкла и морковь 2026", "Ноутбук");
    ASSERT_FALSE(configured);
    EXPECT_EQ(configured.error().message(), kWrongPassphrase);
    EXPECT_FALSE(std::filesystem::exists(work.data.path() / "Data" / "sync.json"));
    const auto status = work.store.status();
    ASSERT_TRUE(status);
    EXPECT_FALSE(status->configured);
}

TEST_F(SyncStoreTest, BadPeerFilesAreListedAndNeverReturned) {
    Computer home, work, laptop;
    const std::string homeId = join(home, "Дом");
    ASSERT_TRUE(home.store.publish(documentWith("Зарядка")));
    const std::string laptopId = join(laptop, "Ноутбук");
    ASSERT_TRUE(laptop.store.publish(documentWith("Чтение")));
    join(work, "Работа");

    std::string tampered = readFile(fileOf(homeId));
    // One flipped bit in the middle falls in the ciphertext and leaves the length right, so only
    // the tag gives it away.
    tampered[tampered.size() / 2] = static_cast<char>(tampered[tampered.size() / 2] ^ 1);
    writeFile(fileOf(homeId), tampered);
    const std::string whole = readFile(fileOf(laptopId));
    // Losing 100 bytes takes the 16-byte tag and 84 bytes of ciphertext, so the file is shorter
    // than its header states.
    writeFile(fileOf(laptopId), whole.substr(0, whole.size() - 100));
    std::string newer = whole;
    newer[6] = 9;
    // 32 letters 'a' form a valid device id, so the store reads this file and must refuse it by
    // its format number, 9.
    const std::string newerId(32, 'a');
    writeFile(fileOf(newerId), newer);
    // A sync tool's half-written copy and our own temporary name are not device files at all.
    writeFile(files() / ("." + laptopId + ".qvsync.1734490000000000000.tmp"), "half");
    writeFile(files() / (homeId + ".qvsync.sync-conflict"), "x");

    auto read = work.store.readPeers({});
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_TRUE(read->peers.empty());
    std::map<std::string, std::string> failures;
    for (const auto& failure : read->failures) failures[failure.deviceId] = failure.error.message();
    // Keyed by id, the comparison does not depend on the order in which the folder is listed, and
    // the exact match shows that the .tmp and sync-conflict names were passed over without an
    // entry.
    EXPECT_EQ(failures, (std::map<std::string, std::string>{
                            {homeId, std::string(kDamagedFile)},
                            {laptopId, std::string(kTruncatedFile)},
                            {newerId, std::string(kNewerFormat)},
                        }));
}

TEST_F(SyncStoreTest, DevicesSetUpAtTheSameMomentAcceptEachOtherAndEndOnOneSalt) {
    Computer home, work;
    const std::string homeId = join(home, "Дом");
    const std::string workId = join(work, "Работа");  // no file of home's yet: a salt of its own
    ASSERT_TRUE(home.store.publish(documentWith("Зарядка")));
    ASSERT_TRUE(work.store.publish(documentWith("Чтение")));

    // Each knows only its own salt until the passphrase is entered again.
    auto read = work.store.readPeers({});
    ASSERT_TRUE(read);
    ASSERT_EQ(read->failures.size(), 1u);
    // An unknown salt is told apart from a wrong passphrase: work holds the key for its own salt
    // and needs the passphrase to derive another.
    EXPECT_EQ(read->failures[0].error.message(), kPassphraseNeeded);
    // Joining again now finds the other device's file, so the key for its salt can be derived and
    // the failure goes away.
    EXPECT_EQ(join(work, "Работа"), workId) << "the same folder again keeps the device";
    EXPECT_EQ(join(home, "Дом"), homeId);
    ASSERT_TRUE(home.store.publish(documentWith("Зарядка")));
    ASSERT_TRUE(work.store.publish(documentWith("Чтение")));
    for (Computer* computer : {&home, &work}) {
        auto peers = computer->store.readPeers({});
        ASSERT_TRUE(peers);
        EXPECT_TRUE(peers->failures.empty());
        EXPECT_EQ(peers->peers.size(), 1u);
    }
    ASSERT_TRUE(home.store.publish(documentWith("Зарядка")));
    ASSERT_TRUE(work.store.publish(documentWith("Чтение")));
    // The 16 salt bytes start at offset 12 of the file, in the clear, since a reader needs them to
    // derive the key.
    const auto homeSalt = readFile(fileOf(homeId)).substr(12, 16);
    const auto workSalt = readFile(fileOf(workId)).substr(12, 16);
    EXPECT_EQ(homeSalt, workSalt);
}

TEST_F(SyncStoreTest, ACopiedDataFolderBecomesANewDevice) {
    Computer original;
    const std::string id = join(original, "Дом");
    ASSERT_TRUE(original.store.publish(documentWith("Зарядка")));
    // The whole data folder copied to another computer (the user's key came along).
    // Copied into a folder of its own: MinGW's library refuses to copy a tree into one that exists.
    TempFolder copyFolder;
    const auto copiedFolder = copyFolder.path() / "copied";
    std::filesystem::copy(original.data.path(), copiedFolder, std::filesystem::copy_options::recursive);
    SyncStore copy(copiedFolder / "Data", kQuick);

    // The copy publishes first; the original then finds a history under its id that it never wrote.
    auto copied = copy.publish(documentWith("Чтение"));
    ASSERT_TRUE(copied);
    // The copied setup still matches the file in the folder, so the copy keeps the id and the
    // original is the one to move.
    EXPECT_FALSE(copied->deviceIdChanged);
    auto renewed = original.store.publish(documentWith("Зарядка"));
    ASSERT_TRUE(renewed) << renewed.error().message();
    EXPECT_TRUE(renewed->deviceIdChanged);
    EXPECT_NE(renewed->deviceId, id);
    // The new id starts a history of its own at 1, while the old file keeps the copy's.
    EXPECT_EQ(renewed->sequence, 1);

    // Both histories stay: each reads the other's file as another device's.
    auto read = original.store.readPeers({});
    ASSERT_TRUE(read);
    ASSERT_EQ(read->peers.size(), 1u);
    EXPECT_EQ(read->peers[0].device.deviceId, id);
    EXPECT_EQ(read->peers[0].payload, documentWith("Чтение"));
    auto fromCopy = copy.readPeers({});
    ASSERT_TRUE(fromCopy);
    EXPECT_FALSE(fromCopy->deviceIdChanged);
    ASSERT_EQ(fromCopy->peers.size(), 1u);
    EXPECT_EQ(fromCopy->peers[0].device.deviceId, renewed->deviceId);
}

TEST_F(SyncStoreTest, AFailedWriteKeepsTheOldFileAndIsNoCopiedFolder) {
    Computer home;
    const std::string id = join(home, "Дом");
    ASSERT_TRUE(home.store.publish(documentWith("Зарядка")));
    const std::string before = readFile(fileOf(id));

    // A folder that is not empty can never be replaced by a file: the move fails.
    const auto blocked = files() / "blocked";
    std::filesystem::rename(fileOf(id), blocked);
    // writeFile creates missing folders, so after the rename fileOf(id) becomes a folder with
    // inside.txt in it.
    writeFile(fileOf(id) / "inside.txt", "keep");
    auto failed = home.store.publish(documentWith("Чтение"));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().message().starts_with(kFolderUnavailable)) << failed.error().message();
    // A failed publish must also clear away the temporary file it was moving.
    for (const auto& entry : std::filesystem::directory_iterator(files())) {
        EXPECT_FALSE(entry.path().filename().string().ends_with(".tmp")) << entry.path();
    }
    std::filesystem::remove_all(fileOf(id));
    std::filesystem::rename(blocked, fileOf(id));
    EXPECT_EQ(readFile(fileOf(id)), before);

    // The file on disk is the one last confirmed: not another installation's history.
    auto next = home.store.publish(documentWith("Чтение"));
    ASSERT_TRUE(next) << next.error().message();
    // Had the failed attempt been recorded as the last write, the restored file would not match it
    // and the device would take a new id here.
    EXPECT_FALSE(next->deviceIdChanged);
    EXPECT_EQ(next->deviceId, id);
}

TEST_F(SyncStoreTest, RefusesBadSetupsAndWorkWithoutOne) {
    Computer home;
    const struct {
        const char* name;
        std::filesystem::path folder;
        std::string_view passphrase;
        std::string deviceName;
        std::string_view error;
    } cases[] = {
        {"missing folder", shared.path() / "нет такой", kPassphrase, "Дом", kFolderNotFound},
        {"relative folder", "Quorvel", kPassphrase, "Дом", kFolderNotFound},
        {"short passphrase", shared.path(), "ключ123", "Дом", kWeakPassphrase},
        {"blank name", shared.path(), kPassphrase, "   ", kInvalidDeviceName},
        {"control character", shared.path(), kPassphrase, "Дом\tпервый", kInvalidDeviceName},
        {"long name", shared.path(), kPassphrase, std::string(61, 'x'), kInvalidDeviceName},
    };
    // One computer takes the refusals in turn, so none may leave a setup behind. "ключ123" has 7
    // characters but 11 bytes in UTF-8, so a limit of eight bytes would let it through.
    for (const auto& item : cases) {
        auto configured = home.store.configure(item.folder, item.passphrase, item.deviceName);
        ASSERT_FALSE(configured) << item.name;
        EXPECT_EQ(configured.error().message(), item.error) << item.name;
    }
    EXPECT_FALSE(std::filesystem::exists(home.data.path() / "Data" / "sync.json"));
    EXPECT_EQ(home.store.publish(documentWith("x")).error().message(), kNotConfigured);
    EXPECT_EQ(home.store.readPeers({}).error().message(), kNotConfigured);
    EXPECT_EQ(home.store.readOwn().error().message(), kNotConfigured);

    // Configured first, so that the same refusal is seen after a setup has been taken away, not
    // just before one exists.
    join(home, "Дом");
    ASSERT_TRUE(home.store.disconnect());
    EXPECT_FALSE(home.store.status()->configured);
    EXPECT_EQ(home.store.publish(documentWith("x")).error().message(), kNotConfigured);
}

} // namespace
} // namespace quorvel::sync
