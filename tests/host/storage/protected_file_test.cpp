/*
 * Follows a document from memory to disk and back. protectUserData and unprotectUserData encrypt
 * and decrypt behind a fixed header, and readProtectedJSON and atomicWriteProtectedJSON add the
 * JSON check and the file. atomicWriteStateFile also keeps the previous document in a .bak, to
 * which readValidStateFile falls back. Most tests damage, replace or move files between these
 * calls and then check both the answer and what is left in the folder. The last ones swap the user
 * key through an environment variable.
 */
#include "storage/protected_file.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <regex>
#include <thread>

#include "platform/data_protection.h"
#include "platform/durable_file.h"
#include "support/temp_folder.h"
#include "text.h"

namespace quorvel {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

std::filesystem::path bakOf(const std::filesystem::path& path) {
    auto copy = path;
    // Appends to the whole name, giving state.json.bak; replace_extension would give state.bak.
    copy += ".bak";
    return copy;
}

// Looks at one folder without going deeper, and by the .tmp ending alone, so it also finds files
// that no writer of ours made.
std::vector<std::string> temporaryFilesIn(const std::filesystem::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto name = entry.path().filename().string();
        if (name.ends_with(".tmp")) names.push_back(name);
    }
    return names;
}

TEST(ProtectedData, RoundTripsThroughTheHeaderAndHidesThePlainText) {
    const std::string plain = R"({"habits":["секрет"]})";
    auto body = protectUserData(plain);
    ASSERT_TRUE(body) << body.error().message();
    // The length is given because the header ends in a NUL: built from the pointer alone, the view
    // would stop after eight bytes and leave the ninth unchecked.
    EXPECT_TRUE(body->starts_with(std::string_view("QVDPAPI1\0", 9)));
    EXPECT_EQ(body->find("секрет"), std::string::npos);
    auto back = unprotectUserData(*body);
    ASSERT_TRUE(back) << back.error().message();
    EXPECT_EQ(*back, plain);

    // The same text is encrypted a second time; equal output would show that a nonce was used
    // twice.
    auto again = protectUserData(plain);
    ASSERT_TRUE(again);
    EXPECT_NE(*again, *body) << "every write must use a fresh nonce";
}

TEST(ProtectedData, PlainContentPassesThroughAndAnEmptyPayloadFails) {
    // These are the first five characters of the header. Content that does not carry the full
    // header is handed back unchanged, which is how plain files from before the encryption get
    // through.
    auto plain = unprotectUserData("QVDPA");
    ASSERT_TRUE(plain);
    EXPECT_EQ(*plain, "QVDPA");
    // With the full header and nothing behind it the content counts as protected, so it is an
    // error and not an empty document.
    auto empty = unprotectUserData(kProtectedHeader);
    ASSERT_FALSE(empty);
    EXPECT_EQ(empty.error().message(), "empty protected payload");
}

TEST(ValidJSONRule, OneCompleteValueFollowedOnlyByWhiteSpace) {
    const struct {
        std::string text;
        bool valid;
    } cases[] = {
        {R"({"a":1})", true}, {"{\"a\":1} \r\n\t", true}, {R"("text")", true}, {"12", true}, {"null", true},
        {"", false},          {"   ", false},            {R"({"a":1} x)", false}, {"{}{}", false}, {"[1,]", false},
        {R"({"a":1)", false}, {"\"\xff\"", false},       {"// c\n{}", false},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(isValidJSON(test.text), test.valid) << test.text;
        EXPECT_EQ(ValidJSON::parse(test.text).has_value(), test.valid) << test.text;
    }
}

// Each case puts bytes at the path and reads them back through readProtectedJSON.
TEST(ReadProtectedJSON, RefusesAnythingThatIsNotAnAuthenticDocument) {
    // A payload large enough that the middle of the blob lies in the encrypted bytes on every
    // platform, not in header fields a data-protection implementation may not check.
    auto genuine = protectUserData(R"({"ok":")" + std::string(4000, 'x') + R"("})");
    ASSERT_TRUE(genuine);
    std::string tampered = *genuine;
    // Flips the lowest bit of the middle byte. The length and the header stay right, so nothing
    // but the authentication can notice.
    tampered[tampered.size() / 2] ^= 0x01;
    std::string truncated = genuine->substr(0, genuine->size() - 1);

    // The rows fail at different stages, some on decryption and others on the JSON check after it,
    // yet all give the same message. A reader of the error cannot tell the stages apart.
    const struct {
        const char* label;
        std::string content;
    } cases[] = {
        {"plain text that is no JSON", "not json"},
        {"header only", std::string(kProtectedHeader)},
        {"short prefix of the header", "QVDPA"},
        {"header and garbage", std::string(kProtectedHeader) + "garbage"},
        {"one flipped bit", tampered},
        {"cut short", truncated},
        {"protected non-JSON", *protectUserData("not json")},
    };
    for (const auto& test : cases) {
        // A fresh folder for each row, so no row can find a file or a copy left by the one before.
        TempFolder folder;
        const auto path = folder.path() / "state.json";
        writeFile(path, test.content);
        auto read = readProtectedJSON(path);
        ASSERT_FALSE(read) << test.label;
        EXPECT_EQ(read.error().message(), "invalid protected JSON") << test.label;
        EXPECT_EQ(readFile(path), test.content) << test.label << ": a refused file is never rewritten";
    }
}

TEST(ReadProtectedJSON, ConvertsAPlainLegacyFileInPlace) {
    TempFolder folder;
    const auto path = folder.path() / "state.json";
    const std::string legacy = R"({"habits":[{"id":"a"}],"version":3})";
    writeFile(path, legacy);

    // The read has a side effect: it returns the plain text and replaces the file with an
    // encrypted one. Callers therefore need a folder they may write to for the conversion to take
    // hold.
    auto read = readProtectedJSON(path);
    ASSERT_TRUE(read) << read.error().message();
    EXPECT_EQ(*read, legacy);
    const std::string onDisk = readFile(path);
    EXPECT_TRUE(onDisk.starts_with(kProtectedHeader));
    EXPECT_EQ(*unprotectUserData(onDisk), legacy);
    EXPECT_TRUE(temporaryFilesIn(folder.path()).empty());
}

TEST(ReadProtectedJSON, AMissingFileIsNotFound) {
    TempFolder folder;
    auto read = readProtectedJSON(folder.path() / "absent.json");
    ASSERT_FALSE(read);
    // A missing file has to be distinguishable from a damaged one, which gives "invalid protected
    // JSON" and is not the same case for callers.
    EXPECT_TRUE(read.error().isNotFound()) << read.error().message();
}

TEST(ReadProtectedJSON, SeesAFileReplacedBehindItsBack) {
    TempFolder folder;
    const auto path = folder.path() / "doc.json";
    ASSERT_TRUE(atomicWriteProtectedJSON(path, R"({"n":1})", kPrivateFile));
    ASSERT_EQ(*readProtectedJSON(path), R"({"n":1})");
    // Replaces the file without going through the writer. An answer remembered from the write or
    // the first read would still say 1, so the content on disk has to decide each time.
    writeFile(path, *protectUserData(R"({"n":2})"));
    EXPECT_EQ(*readProtectedJSON(path), R"({"n":2})");
    writeFile(path, "garbage");
    EXPECT_FALSE(readProtectedJSON(path));
}

TEST(AtomicWriteProtectedJSON, RefusesInvalidJSONAndWritesNothing) {
    TempFolder folder;
    const auto path = folder.path() / "doc.json";
    // The text is cut after the colon. It is checked before the disk is touched, which is why
    // neither the target nor a temporary file appears.
    auto written = atomicWriteProtectedJSON(path, R"({"a":)", kPrivateFile);
    ASSERT_FALSE(written);
    EXPECT_EQ(written.error().message(), "invalid JSON");
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_TRUE(temporaryFilesIn(folder.path()).empty());
}

TEST(AtomicWriteFile, CreatesTheFolderChainAndLeavesNoTemporaryFile) {
    TempFolder folder;
    const auto path = folder.path() / "a" / "b" / "c" / "file.json";
    // None of the folders a, b and c exists yet; the first write makes them, and the second
    // replaces a file that is already there.
    ASSERT_TRUE(atomicWriteFile(path, "first", kSharedFile));
    ASSERT_TRUE(atomicWriteFile(path, "second", kSharedFile));
    EXPECT_EQ(readFile(path), "second");
    EXPECT_TRUE(temporaryFilesIn(path.parent_path()).empty());
}

TEST(AtomicWriteFile, AFailedMoveLeavesTheTargetAndNoTemporaryFile) {
    TempFolder folder;
    // A folder that is not empty can never be replaced by a file, on any platform.
    const auto target = folder.path() / "state.json";
    // Makes state.json a folder with a file in it, so the write gets as far as its final move and
    // fails there.
    writeFile(target / "inside.txt", "keep");
    auto written = atomicWriteFile(target, "new", kSharedFile);
    ASSERT_FALSE(written);
    // The prefix is the same on all platforms, whichever system call does the move.
    EXPECT_TRUE(written.error().message().starts_with("MoveFileEx: ")) << written.error().message();
    EXPECT_TRUE(temporaryFilesIn(folder.path()).empty());
    EXPECT_EQ(readFile(target / "inside.txt"), "keep");
}

TEST(AtomicWriteFile, ConcurrentWritersNeverLeaveAMixedFile) {
    TempFolder folder;
    const auto path = folder.path() / "shared.txt";
    // The two contents differ in letter and in length, so a cut file, or one text laid over the
    // other, equals neither of them.
    const std::string a(200'000, 'a');
    const std::string b(150'000, 'b');
    std::atomic<bool> failed{false};
    std::vector<std::thread> writers;
    for (const std::string* content : {&a, &b, &a, &b}) {
        // The pointer is captured by value since the loop variable changes; the rest is shared by
        // reference and lives until the joins below. Four writers with 25 rounds each make 100
        // replacements of one file.
        writers.emplace_back([&, content] {
            for (int round = 0; round < 25; ++round) {
                if (!atomicWriteFile(path, *content, kSharedFile)) failed = true;
            }
        });
    }
    std::atomic<bool> mixed{false};
    // Read as the host reads (on Windows with full sharing, so the reader never blocks a replace).
    std::thread reader([&] {
        for (int round = 0; round < 200; ++round) {
            const auto seen = platform::readWholeFile(path);
            // A read that fails or comes back empty is not counted, as the reader may run before
            // the first write has put the file in place.
            if (seen && !seen->empty() && *seen != a && *seen != b) mixed = true;
        }
    });
    // Writers and reader must be joined before the flags and the folder are checked, or a write
    // still under way could show its temporary file.
    for (auto& writer : writers) writer.join();
    reader.join();
    EXPECT_FALSE(failed);
    EXPECT_FALSE(mixed);
    EXPECT_TRUE(temporaryFilesIn(folder.path()).empty());
}

TEST(StateFile, KeepsThePreviousDocumentAsTheCopy) {
    TempFolder folder;
    const auto path = folder.path() / "Data" / "state.json";
    ASSERT_TRUE(atomicWriteStateFile(path, R"({"n":"A"})", kSharedFile));
    EXPECT_FALSE(std::filesystem::exists(bakOf(path))) << "a first write has nothing to copy";
    // The second save moves the documents along by one: B becomes the main file and A the copy.
    ASSERT_TRUE(atomicWriteStateFile(path, R"({"n":"B"})", kSharedFile));
    EXPECT_EQ(*readProtectedJSON(path), R"({"n":"B"})");
    EXPECT_EQ(*readProtectedJSON(bakOf(path)), R"({"n":"A"})");
    EXPECT_TRUE(readFile(bakOf(path)).starts_with(kProtectedHeader));

    // A refused save must not move anything along. If the copy were taken before the check, B
    // would land in the .bak and A would be lost.
    auto refused = atomicWriteStateFile(path, "{oops", kSharedFile);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "некорректный JSON");
    EXPECT_EQ(*readProtectedJSON(path), R"({"n":"B"})");
    EXPECT_EQ(*readProtectedJSON(bakOf(path)), R"({"n":"A"})");

    // The copy is the main file's own bytes, not a new encryption of its document, and it stays
    // apart from the new main file (changing one never changes the other).
    const std::string mainBefore = readFile(path);
    // Encrypting B again would give other bytes because of the fresh nonce, so equality with the
    // old main file proves a plain copy.
    ASSERT_TRUE(atomicWriteStateFile(path, R"({"n":"C"})", kSharedFile));
    EXPECT_EQ(readFile(bakOf(path)), mainBefore);
    writeFile(path, "garbage");
    EXPECT_EQ(readFile(bakOf(path)), mainBefore);
    EXPECT_TRUE(temporaryFilesIn(path.parent_path()).empty());
}

// A save cut off after the copy was taken and before the new main file was in place leaves the
// .bak as a second name of the main file; the next save must leave no spare name behind.
TEST(StateFile, ACopyThatIsTheMainFileItselfLeavesNoTemporaryFile) {
    TempFolder folder;
    const auto path = folder.path() / "state.json";
    ASSERT_TRUE(atomicWriteStateFile(path, R"({"n":"A"})", kSharedFile));
    // Both names now belong to one file. On POSIX, renaming one hard link onto another of the same
    // file succeeds but does nothing and leaves both names, so a temporary link renamed over the
    // .bak would stay behind in this state.
    std::filesystem::create_hard_link(path, bakOf(path));
    const std::string mainBefore = readFile(path);
    ASSERT_TRUE(atomicWriteStateFile(path, R"({"n":"B"})", kSharedFile));
    EXPECT_EQ(readFile(bakOf(path)), mainBefore);
    EXPECT_EQ(*readProtectedJSON(path), R"({"n":"B"})");
    EXPECT_TRUE(temporaryFilesIn(folder.path()).empty());
}

TEST(StateFile, APlainLegacyMainFileBecomesAProtectedCopy) {
    TempFolder folder;
    const auto path = folder.path() / "state.json";
    writeFile(path, R"({"n":"legacy"})");
    ASSERT_TRUE(atomicWriteStateFile(path, R"({"n":"new"})", kSharedFile));
    // Here the copy cannot be the main file's own bytes, since those are plain text; it has to be
    // encrypted on the way.
    EXPECT_TRUE(readFile(bakOf(path)).starts_with(kProtectedHeader));
    EXPECT_EQ(*readProtectedJSON(bakOf(path)), R"({"n":"legacy"})");
    EXPECT_EQ(*readProtectedJSON(path), R"({"n":"new"})");
}

TEST(StateFile, ServesAndCarriesTheCopyWhenTheMainFileIsDamaged) {
    TempFolder folder;
    const auto path = folder.path() / "state.json";
    ASSERT_TRUE(atomicWriteStateFile(path, R"({"n":"A"})", kSharedFile));
    ASSERT_TRUE(atomicWriteStateFile(path, R"({"n":"B"})", kSharedFile));
    writeFile(path, "garbage");
    // The main file is garbage, so the document comes from the .bak. It is one save old: B is gone
    // and A is served.
    EXPECT_EQ(*readValidStateFile(path), R"({"n":"A"})");

    ASSERT_TRUE(atomicWriteStateFile(path, R"({"n":"C"})", kSharedFile));
    EXPECT_EQ(*readProtectedJSON(path), R"({"n":"C"})");
    // The damaged main file must not be taken as the new copy. A stays in the .bak, which keeps
    // one readable earlier document beside C.
    EXPECT_EQ(*readProtectedJSON(bakOf(path)), R"({"n":"A"})");

    writeFile(path, "garbage");
    writeFile(bakOf(path), "garbage");
    auto none = readValidStateFile(path);
    ASSERT_FALSE(none);
    // With both files damaged the answer is the same as for no file at all, so callers take one
    // path for a fresh start and for a total loss.
    EXPECT_TRUE(none.error().isNotFound());
}

TEST(SweepStaleTemporaryFiles, RemovesOnlyLeftoversOfEarlierProcesses) {
    TempFolder folder;
    // The number in a temporary name is a time in nanoseconds since the epoch. Adding
    // 3,600,000,000,000 puts this one an hour ahead, so it cannot pass for a leftover of an
    // earlier process.
    const auto future = std::to_string(std::chrono::duration_cast<std::chrono::nanoseconds>(
                                           std::chrono::system_clock::now().time_since_epoch())
                                           .count() +
                                       3'600'000'000'000LL);
    writeFile(folder.path() / ".state.json.1734000000000000000.tmp", "left by a killed process");
    writeFile(folder.path() / (".state.json." + future + ".tmp"), "in flight");
    writeFile(folder.path() / "notes.tmp", "not ours");
    writeFile(folder.path() / ".state.json.12x.tmp", "not ours");
    // Of the four files just the first goes: its number lies in the past. The second is too new,
    // the third lacks the pattern, and 12x is no number.
    sweepStaleTemporaryFiles(folder.path());
    auto left = temporaryFilesIn(folder.path());
    // A directory is listed in no fixed order, so the names are sorted before the comparison.
    std::ranges::sort(left);
    EXPECT_EQ(left, (std::vector<std::string>{".state.json.12x.tmp", ".state.json." + future + ".tmp", "notes.tmp"}));
}

// Sets an environment variable for the life of the object (putenv exists on every platform we build).
class ScopedVariable {
public:
    ScopedVariable(const std::string& name, const std::string& value) : name_(name) {
        const char* old = std::getenv(name.c_str());
        // Copied into a string before the change, because the pointer from getenv may no longer be
        // valid once the variable is set.
        if (old != nullptr) old_ = old;
        set(name_ + "=" + value);
    }
    // A variable that was not set before gets an empty value, which on Windows removes it and on
    // POSIX leaves it present but empty.
    ~ScopedVariable() { set(name_ + "=" + old_.value_or("")); }

private:
    static void set(std::string assignment) {
        // putenv keeps the pointer; these few strings live for the rest of the test run.
        ::putenv((new std::string(std::move(assignment)))->data());
    }
    std::string name_;
    // Without a value when the variable did not exist at the start.
    std::optional<std::string> old_;
};

TEST(UserKey, IsPrivateOutsideTheDataAndACopiedFileCannotBeReadWithAnotherKey) {
    TempFolder folder;
    const auto data = folder.path() / "data";
    {
        // Points the key folder into the temporary folder, so the real key of the user running the
        // tests is not used. The setting ends with the block.
        ScopedVariable config("XDG_CONFIG_HOME", pathToUtf8(folder.path() / "config-one"));
        auto keyFile = platform::userKeyFile();
        // Where the system holds the key there is no file to swap, and the rest of the test would
        // prove nothing.
        if (!keyFile) GTEST_SKIP() << "the system keeps this platform's user key";
        EXPECT_EQ(*keyFile, folder.path() / "config-one" / "quorvel" / "user.key");
        // After this write the key file has to exist, with its 32 bytes readable and writable by
        // the owner alone and its folder closed to others.
        ASSERT_TRUE(atomicWriteProtectedJSON(data / "backup-x.json", R"({"secret":1})", kPrivateFile));
        namespace fs = std::filesystem;
        EXPECT_EQ(fs::file_size(*keyFile), 32u);
        EXPECT_EQ(fs::status(*keyFile).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
        EXPECT_EQ(fs::status(keyFile->parent_path()).permissions() & fs::perms::all, fs::perms::owner_all);
        EXPECT_EQ(*readProtectedJSON(data / "backup-x.json"), R"({"secret":1})");
        // Takes the encrypted file out while the first key is in force; it is read again under the
        // second one.
        std::filesystem::copy_file(data / "backup-x.json", folder.path() / "copied.json");
    }
    {
        ScopedVariable config("XDG_CONFIG_HOME", pathToUtf8(folder.path() / "config-two"));
        // Makes sure a second key works before the copied file is tried, so the refusal below
        // means a wrong key and not a missing one.
        ASSERT_TRUE(protectUserData("{}")) << "a second user gets a key of its own";
        auto read = readProtectedJSON(folder.path() / "copied.json");
        ASSERT_FALSE(read);
        EXPECT_EQ(read.error().message(), "invalid protected JSON");
    }
}

// The key moved away (or a disk that cannot give the bytes back): a save must not destroy what it
// could not read. Put the key back, and the document kept aside reads again.
TEST(UserKey, ADocumentOfAMovedKeyIsKeptAsideAndReadsAgainWithIt) {
    TempFolder folder;
    // The Data folder matters here: the log checked at the end is expected in Logs beside it.
    const auto path = folder.path() / "Data" / "state.json";
    const std::string old = R"({"revision":3,"habits":["a"]})";
    {
        ScopedVariable config("XDG_CONFIG_HOME", pathToUtf8(folder.path() / "key-one"));
        if (!platform::userKeyFile()) GTEST_SKIP() << "the system keeps this platform's user key";
        // Written behind the process's back, as by an earlier run, so no memory of it is kept.
        writeFile(path, *protectUserData(old));
    }
    std::filesystem::path aside;
    {
        ScopedVariable config("XDG_CONFIG_HOME", pathToUtf8(folder.path() / "key-two"));
        // The first document is on disk but cannot be decrypted with this key, and there is no
        // .bak to fall back on.
        ASSERT_FALSE(readValidStateFile(path));
        // The save has to succeed all the same. It puts the old file aside under a new name
        // instead of overwriting it or taking it as the .bak.
        ASSERT_TRUE(atomicWriteStateFile(path, R"({"revision":1})", kSharedFile));
        EXPECT_EQ(*readValidStateFile(path), R"({"revision":1})");
        for (const auto& entry : std::filesystem::directory_iterator(path.parent_path())) {
            if (entry.path().filename().string().starts_with("state.json.unreadable-")) aside = entry.path();
        }
    }
    ASSERT_FALSE(aside.empty());
    // The name ends in a time stamp of the form 20261214T091523Z, eight digits for the date and
    // six for the time.
    EXPECT_TRUE(std::regex_match(aside.filename().string(), std::regex(R"(state\.json\.unreadable-\d{8}T\d{6}Z)")))
        << aside;
    // Brings the first key back for the rest of the test; the file set aside must still hold the
    // original bytes to be readable with it.
    ScopedVariable config("XDG_CONFIG_HOME", pathToUtf8(folder.path() / "key-one"));
    EXPECT_EQ(*readProtectedJSON(aside), old);
    const std::string log = readFile(folder.path() / "Logs" / "startup.log");
    // The log line names the original path, the new name and the reason for the failed read, which
    // is what someone needs to find the document again.
    EXPECT_NE(log.find("unreadable file kept aside: " + pathToUtf8(path) + " as " + aside.filename().string() +
                       " (invalid protected JSON)"),
              std::string::npos)
        << log;
}

} // namespace
} // namespace quorvel
