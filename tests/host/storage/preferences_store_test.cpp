/*
 * Checks the preferences store from the request body down to the file. parsePreferenceChange turns
 * a body into a change, updatePreferences applies it to preferences.json in the data folder and
 * returns the refusals, and readPreferences gives the entries back. The store tests work on a
 * temporary folder and read the result from disk after each step, so they see what a later start
 * would see. The last test covers preferredLanguage, which works on entries in memory without a
 * file.
 */
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "storage/preferences_store.h"
#include "storage/protected_file.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

using testing::readFile;
using testing::TempFolder;
using testing::writeFile;
namespace fs = std::filesystem;

// Shortens the building of a change. An entry with a text sets that key, one with nullopt removes
// it, and a key left out is not touched; clear empties the store first.
PreferenceChange setting(std::map<std::string, std::optional<std::string>> entries, bool clear = false) {
    return {clear, std::move(entries)};
}

class PreferencesStore : public ::testing::Test {
protected:
    fs::path data() const { return folder.path(); }
    fs::path file() const { return folder.path() / "preferences.json"; }
    // Reads from disk on each call. A failed read is reported and then replaced by an empty map,
    // so the calling test goes on without touching a missing value.
    PreferenceEntries stored() const {
        auto entries = readPreferences(data());
        EXPECT_TRUE(entries) << entries.error().message();
        return entries.value_or(PreferenceEntries{});
    }
    TempFolder folder;
};

TEST(PreferenceChangeParsing, AcceptsSetRemoveAndClearAndRefusesEverythingElse) {
    // The prefix is 7 bytes, so 7 + (maximum - 7 + 1) makes a key exactly one byte too long. Cut
    // back to the maximum, the same text serves as the longest key that is accepted.
    const std::string longKey = "quorvel" + std::string(kMaximumPreferenceKeyBytes - 7 + 1, 'x');
    const struct {
        const char* name;
        std::string body;
        // The foreign keys are well-formed JSON and get a message of their own; a wrong shape,
        // such as a number as a value or an unknown member, counts as invalid json.
        const char* error;  // nullptr: accepted
    } cases[] = {
        {"set and remove", R"({"entries":{"quorvelA":"1","quorvelB":null}})", nullptr},
        {"clear alone", R"({"clear":true})", nullptr},
        {"an empty object changes nothing", "{}", nullptr},
        {"the bare prefix is a key", R"({"entries":{"quorvel":"x"}})", nullptr},
        {"the longest key", R"({"entries":{")" + longKey.substr(0, kMaximumPreferenceKeyBytes) + R"(":"x"}})", nullptr},
        {"not JSON", R"({"entries":)", "invalid json"},
        {"an array", R"([1])", "invalid json"},
        {"an unknown member", R"({"entries":{},"extra":1})", "invalid json"},
        {"entries not an object", R"({"entries":["quorvelA"]})", "invalid json"},
        {"a value that is no text", R"({"entries":{"quorvelA":1}})", "invalid json"},
        {"clear that is no boolean", R"({"clear":"yes"})", "invalid json"},
        {"a key outside the prefix", R"({"entries":{"theme":"dark"}})", "preference key not allowed"},
        {"a key in another case", R"({"entries":{"QuorvelA":"1"}})", "preference key not allowed"},
        {"an old document copy", R"({"entries":{"quorvel:lastState":"{}"}})", "preference key not allowed"},
        {"an old backup copy", R"({"entries":{"quorvel:backups:1":"{}"}})", "preference key not allowed"},
        {"a key one byte too long", R"({"entries":{")" + longKey + R"(":"x"}})", "preference key not allowed"},
    };
    for (const auto& c : cases) {
        const auto change = parsePreferenceChange(c.body);
        if (c.error == nullptr) {
            EXPECT_TRUE(change) << c.name << ": " << change.error().message();
        } else {
            // Has to stop the test on failure, since the next line reads the error, which an
            // accepted change does not have.
            ASSERT_FALSE(change) << c.name;
            EXPECT_EQ(change.error().message(), c.error) << c.name;
        }
    }
    const auto change = parsePreferenceChange(R"({"clear":true,"entries":{"quorvelA":"1","quorvelB":null}})");
    ASSERT_TRUE(change);
    EXPECT_TRUE(change->clear);
    EXPECT_EQ(change->entries.at("quorvelA"), "1");
    // A removal is a key that is present without a value. If the parser dropped the null instead,
    // at() would throw here and the removal would be lost.
    EXPECT_FALSE(change->entries.at("quorvelB").has_value());
}

TEST_F(PreferencesStore, SetsRemovesAndClearsInOneProtectedFile) {
    EXPECT_TRUE(stored().empty()) << "nothing stored yet";
    ASSERT_TRUE(updatePreferences(data(), setting({{"quorvelA", "1"}, {"quorvelB", "два"}})));
    EXPECT_EQ(stored(), (PreferenceEntries{{"quorvelA", "1"}, {"quorvelB", "два"}}));
    EXPECT_TRUE(readFile(file()).starts_with(kProtectedHeader)) << "encrypted like the other data files";

    // One change may remove and set at once; quorvelB is not named in it and stays.
    ASSERT_TRUE(updatePreferences(data(), setting({{"quorvelA", std::nullopt}, {"quorvelC", "3"}})));
    EXPECT_EQ(stored(), (PreferenceEntries{{"quorvelB", "два"}, {"quorvelC", "3"}}));

    // The clear comes before the entries of the same change: B and C go, and D, sent along with
    // the clear, remains.
    ASSERT_TRUE(updatePreferences(data(), setting({{"quorvelD", "4"}}, true)));
    EXPECT_EQ(stored(), (PreferenceEntries{{"quorvelD", "4"}}));

    ASSERT_TRUE(updatePreferences(data(), setting({{"quorvelD", std::nullopt}})));
    EXPECT_TRUE(stored().empty());
    EXPECT_FALSE(fs::exists(file())) << "no entries, no file";
}

// A value that breaks a limit is refused alone; the valid ones sent with it are stored.
TEST_F(PreferencesStore, OverALimitOnlyThatValueIsRefused) {
    const std::string value(kMaximumPreferenceValueBytes, 'v');
    // Fills the store to the limit on the number of entries with one-byte values, so the rows
    // after it start from a full store.
    PreferenceChange full;
    for (std::size_t i = 0; i < kMaximumPreferenceEntries; ++i) full.entries["quorvel" + std::to_string(i)] = "x";
    // Four values of 64 KiB are 262144 bytes, which is 256 KiB before a single key is counted. The
    // fourth is refused, while the small entry, whose key sorts after it, still fits.
    PreferenceChange overTotal;
    overTotal.clear = true;
    for (int i = 0; i < 4; ++i) overTotal.entries["quorvelBig" + std::to_string(i)] = value;
    overTotal.entries["quorvelSmall"] = "1";

    // The rows run in order on one store and build on each other, so they cannot be reordered.
    // With 64 entries stored, quorvelOneMore would be the 65th, but quorvel5 overwrites a key that
    // exists and passes. The next two rows change existing keys as well, and the last clears the
    // set first.
    const struct {
        const char* name;
        PreferenceChange change;
        PreferenceRefusals refused;
    } cases[] = {
        {"64 entries", full, {}},
        {"a 65th entry", setting({{"quorvelOneMore", "x"}, {"quorvel5", "y"}}), {{"quorvelOneMore", "too many preferences"}}},
        {"a value of exactly 64 KiB", setting({{"quorvel0", value}}), {}},
        {"a value one byte longer", setting({{"quorvel1", value + "v"}, {"quorvel2", "kept"}}),
         {{"quorvel1", "preference value too large"}}},
        {"over 256 KiB in all", overTotal, {{"quorvelBig3", "preferences too large"}}},
    };
    for (const auto& c : cases) {
        // A refused value is no failure of the call: the result is a success that holds the
        // refused keys with their reasons, or an empty map when everything was stored.
        const auto result = updatePreferences(data(), c.change);
        ASSERT_TRUE(result) << c.name << ": " << result.error().message();
        EXPECT_EQ(*result, c.refused) << c.name;
    }
    const auto entries = stored();
    EXPECT_EQ(entries.size(), 4u) << "the cleared set holds the three big values that fit and the small one";
    EXPECT_EQ(entries.at("quorvelSmall"), "1");
    EXPECT_FALSE(entries.contains("quorvelBig3"));
}

TEST_F(PreferencesStore, ARefusedValueKeepsTheStoredOneAndTheOthersAreStored) {
    ASSERT_TRUE(updatePreferences(data(), setting({{"quorvelA", "old"}})));
    const std::string tooLarge(kMaximumPreferenceValueBytes + 1, 'z');
    // The refusal neither removes the key nor cuts the value to fit; what was stored before stays.
    const auto result = updatePreferences(data(), setting({{"quorvelA", tooLarge}, {"quorvelB", "новое"}}));
    ASSERT_TRUE(result);
    EXPECT_EQ(*result, (PreferenceRefusals{{"quorvelA", "preference value too large"}}));
    EXPECT_EQ(stored().at("quorvelA"), "old");
    EXPECT_EQ(stored().at("quorvelB"), "новое");
}

TEST_F(PreferencesStore, ADamagedFileCountsAsEmptyButAnUnreadableOneIsNeverOverwritten) {
    // The header marks the file as protected, but what follows cannot be decrypted. Such a file
    // reads as empty without an error, and the next update may replace it.
    writeFile(file(), std::string(kProtectedHeader) + "garbage");
    EXPECT_TRUE(stored().empty());
    ASSERT_TRUE(updatePreferences(data(), setting({{"quorvelA", "1"}})));
    EXPECT_EQ(stored(), (PreferenceEntries{{"quorvelA", "1"}}));

    // A file that cannot be read at all (here a folder in its place) may still hold entries.
    fs::remove(file());
    // A folder with something inside can neither be read as a file nor be replaced by one. Here
    // both calls must fail, because treating the store as empty would let an update wipe entries
    // that are merely out of reach.
    fs::create_directories(file() / "inside");
    EXPECT_FALSE(readPreferences(data()));
    EXPECT_FALSE(updatePreferences(data(), setting({{"quorvelA", "2"}})));
    EXPECT_TRUE(fs::is_directory(file() / "inside"));
}

TEST_F(PreferencesStore, StoredKeysOfAnotherFormAreDroppedOnRead) {
    // Writes the file directly, past the key check of the parser. Three entries are dropped, one
    // for the colon, one for the missing prefix and one for a value that is no text, and the good
    // one beside them survives.
    ASSERT_TRUE(atomicWriteProtectedJSON(
        file(), R"({"version":1,"entries":{"quorvelA":"1","quorvel:lastState":"{}","other":"x","quorvelB":2}})", kPrivateFile));
    EXPECT_EQ(stored(), (PreferenceEntries{{"quorvelA", "1"}}));
}

// Each update reads the whole set, changes it and writes it back. Two updates working from the
// same old set would lose one key, so fewer than 8 entries means they were not serialised.
TEST_F(PreferencesStore, ParallelChangesAllSurvive) {
    std::vector<std::thread> writers;
    for (int i = 0; i < 8; ++i) {
        // The index is captured by value because the loop changes it while the threads run.
        writers.emplace_back([this, i] {
            EXPECT_TRUE(updatePreferences(data(), setting({{"quorvelKey" + std::to_string(i), std::to_string(i)}})));
        });
    }
    for (auto& writer : writers) writer.join();
    EXPECT_EQ(stored().size(), 8u);
}

TEST_F(PreferencesStore, ClearRemovesTheFileAndAMissingOneIsFine) {
    ASSERT_TRUE(updatePreferences(data(), setting({{"quorvelA", "1"}})));
    // The file itself goes, and a second clear succeeds, so callers need not check whether it
    // exists.
    ASSERT_TRUE(clearPreferences(data()));
    EXPECT_FALSE(fs::exists(file()));
    EXPECT_TRUE(clearPreferences(data()));
}

// V129 is looked at first and V128 serves when it is absent. The accepted words in the table are
// en, ru and system; other text gives no language, which matters because the result is written
// into the bridge script.
TEST(PreferredLanguage, ReadsTheNewKeyElseTheOldOneAndOnlyKnownWords) {
    const struct {
        PreferenceEntries entries;
        std::optional<std::string> language;
    } cases[] = {
        {{{"quorvelPreferencesV129", R"({"language":"en","currency":"USD"})"}}, "en"},
        {{{"quorvelPreferencesV128", R"({"language":"ru"})"}}, "ru"},
        {{{"quorvelPreferencesV129", R"({"language":"system"})"}, {"quorvelPreferencesV128", R"({"language":"en"})"}},
         "system"},
        {{{"quorvelPreferencesV129", R"({"language":"</script><b>"})"}}, std::nullopt},
        {{{"quorvelPreferencesV129", "not json"}}, std::nullopt},
        {{{"quorvelPreferencesV129", R"({"theme":"dark"})"}}, std::nullopt},
        {{}, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(preferredLanguage(c.entries), c.language);
}

} // namespace
} // namespace quorvel
