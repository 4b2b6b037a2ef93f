/*
 * Checks the functions that read save information out of a state document and the two decisions
 * built on it, without a server or files. Members are first turned into numbers and times, with
 * zero for what cannot be read; these give a document's revision, save time, content counts and
 * version. The first two decide whether an incoming save is new enough, the counts whether it
 * would remove too much. Most tests are tables whose label or value is printed when a case fails.
 */
#include "storage/state_meta.h"

#include <gtest/gtest.h>

#include <limits>

namespace quorvel {
namespace {

using nlohmann::json;

// Fractions are cut towards zero, so -3.7 gives -3. Text may have spaces around it and is read up
// to the first character that does not fit: "-4x" gives -4 and "x5" gives 0. Booleans, null,
// arrays and objects count as 0, and values too large for the type stop at its maximum instead of
// wrapping round.
TEST(StateMembers, IntegersAreReadLeniently) {
    const struct {
        json value;
        std::int64_t expected;
    } cases[] = {
        {12, 12},
        {json(8.9), 8},
        {json(-3.7), -3},
        {"12", 12},
        {" 8 ", 8},
        {"\t12.9\n", 12},
        {"+5", 5},
        {"-4x", -4},
        {"x5", 0},
        {"", 0},
        {true, 0},
        {nullptr, 0},
        {json::array({7}), 0},
        {json::object({{"a", 7}}), 0},
        {json(1e30), std::numeric_limits<std::int64_t>::max()},
        {json(18446744073709551615ULL), std::numeric_limits<std::int64_t>::max()},
        {"99999999999999999999999", std::numeric_limits<std::int64_t>::max()},
    };
    for (const auto& test : cases) EXPECT_EQ(jsonInt64(test.value), test.expected) << test.value.dump();
}

// Digits beyond milliseconds are cut, not rounded, so .0459999 gives 45. Offsets are taken into
// account: 12:35:23+03:00 is 09:35:23Z. Anything else, such as a space at either end, no zone, 30
// February, hour 24 or a plain number, gives 0, the same as having no time.
TEST(StateMembers, TimesAreStrictRFC3339AsWritten) {
    const std::int64_t base = 1'797'240'923'000;  // 2026-12-14T09:35:23Z
    const struct {
        json value;
        std::int64_t expected;
    } cases[] = {
        {"2026-12-14T09:35:23Z", base},
        {"2026-12-14T09:35:23.045Z", base + 45},
        {"2026-12-14T09:35:23.0459999Z", base + 45},
        {"2026-12-14T09:35:23.5Z", base + 500},
        {"2026-12-14T12:35:23+03:00", base},
        {"2026-12-14T04:35:23-05:00", base},
        {"1970-01-01T00:00:00.001Z", 1},
        {" 2026-12-14T09:35:23Z", 0},
        {"2026-12-14T09:35:23Z ", 0},
        {"2026-12-14 09:35:23Z", 0},
        {"2026-12-14T09:35:23", 0},
        {"2026-02-30T09:35:23Z", 0},
        {"2026-12-14T24:00:00Z", 0},
        {"2026-12-14T09:35:23.Z", 0},
        {"2026-12-14", 0},
        {"   ", 0},
        {json(1'797'240'923'000LL), 0},
        {nullptr, 0},
    };
    for (const auto& test : cases) EXPECT_EQ(jsonTimeMillis(test.value), test.expected) << test.value.dump();
}

TEST(StateMembers, SaveMetaTakesTheLargestMembers) {
    // The text "9" beats 3 and 4.5, so members of different types are compared only after
    // conversion.
    EXPECT_EQ(stateSaveMeta(R"({"revision":3,"__qvRevision":"9","saveRevision":4.5})").revision, 9);
    // A negative revision cannot pull the result below zero, which is also the value for a
    // document without one.
    EXPECT_EQ(stateSaveMeta(R"({"__qvActionRevision":-5})").revision, 0);
    EXPECT_EQ(stateSaveMeta(R"({"revision":9,"revision":2})").revision, 2) << "a repeated member: the last counts";
    // The two times are one second apart and the later one is taken, whichever member holds it.
    const auto meta = stateSaveMeta(R"({"savedAt":"2026-12-14T09:35:23Z","updatedAt":"2026-12-14T09:35:24Z"})");
    EXPECT_EQ(meta.savedAt, 1'797'240'924'000);
    for (const char* notAnObject : {"[1,2]", "\"text\"", "7", "null", "not json"}) {
        EXPECT_EQ(stateSaveMeta(notAnObject).revision, 0) << notAnObject;
        EXPECT_EQ(stateSaveMeta(notAnObject).savedAt, 0) << notAnObject;
    }
}

TEST(StateMembers, ContentCountsAndVersion) {
    // Only the outer elements count, so habits is 3 although two of its elements hold more inside.
    // A null list is simply empty and leaves the other counts alone.
    const auto counts = stateContentCounts(
        R"({"habits":[[1,2],{"a":[1,2,3]},3],"goals":[],"money":null,"notes":[1],"actionHistory":[1,2],"x":[1,2,3,4]})");
    EXPECT_EQ(counts.habits, 3);
    EXPECT_EQ(counts.goals, 0);
    EXPECT_EQ(counts.money, 0);
    EXPECT_EQ(counts.notes, 1);
    EXPECT_EQ(counts.actionHistory, 2);

    // An object in place of a list is treated differently from null: the three habits are not
    // counted either.
    const auto oddShape = stateContentCounts(R"({"habits":[1,2,3],"goals":{"a":1}})");
    EXPECT_EQ(oddShape.habits, 0) << "one member of the wrong shape zeroes every count";
    EXPECT_EQ(stateContentCounts("[[1],[2]]").habits, 0);

    EXPECT_EQ(stateVersion(R"({"version":188})"), 188);
    // Versions are read as leniently as revisions, so spaced text works; a document that is not an
    // object has version 0.
    EXPECT_EQ(stateVersion(R"({"version":" 4 "})"), 4);
    EXPECT_EQ(stateVersion(R"({})"), 0);
    EXPECT_EQ(stateVersion(R"([{"version":3}])"), 0);
}

// The revision decides first, and times matter only when revisions are equal, with an unreadable
// or absent time counting as 0. So revision 6 loses to 7 despite a later date, " 8 " beats 7
// without any time, and 8.9 becomes 8, ties, and then loses because it has no time. A complete tie
// is accepted, which lets the same document be sent twice.
TEST(SaveArbitration, NewerOrEqual) {
    const struct {
        const char* label;
        const char* stored;
        const char* incoming;
        bool accepted;
    } cases[] = {
        {"lower revision, later time", R"({"revision":7,"savedAt":"2026-12-14T09:00:00Z"})",
         R"({"revision":6,"savedAt":"2026-12-15T09:00:00Z"})", false},
        {"equal revision and time", R"({"revision":7,"__qvSavedAt":"2026-12-14T09:00:00.123Z"})",
         R"({"revision":7,"__qvSavedAt":"2026-12-14T09:00:00.123Z"})", true},
        {"equal revision, no time against a time", R"({"revision":7,"savedAt":"2026-12-14T09:00:00Z"})",
         R"({"revision":7})", false},
        {"equal revision, neither has a time", R"({"revision":7})", R"({"__saveRev":"7"})", true},
        {"equal revision, earlier time", R"({"revision":7,"savedAt":"2026-12-14T09:00:01Z"})",
         R"({"revision":7,"savedAt":"2026-12-14T09:00:00Z"})", false},
        {"revision as spaced text", R"({"revision":7,"savedAt":"2026-12-14T09:00:00Z"})", R"({"revision":" 8 "})", true},
        {"8.9 counts as 8", R"({"revision":8,"savedAt":"2026-12-14T09:00:00Z"})", R"({"revision":8.9})", false},
        {"true counts as 0", R"({"revision":1})", R"({"revision":true})", false},
        {"time as a number counts as 0", R"({"revision":7,"savedAt":"2026-12-14T09:00:00Z"})",
         R"({"revision":7,"savedAt":1797240923000})", false},
        {"time with a leading space counts as 0", R"({"revision":7,"savedAt":"2026-12-14T09:00:00Z"})",
         R"({"revision":7,"savedAt":" 2026-12-15T09:00:00Z"})", false},
        {"not an object against nothing", R"({})", R"([])", true},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(incomingStateIsNewerOrEqual(test.stored, test.incoming), test.accepted) << test.label;
    }
}

// An empty reason means the save may go ahead. Five habits may not drop to none, whether the list
// is empty or left out, and added goals do not make up for it; four may. Separately, ten items
// over habits, goals, money and notes may shrink to two but not to one. Action history is left out
// of that total, so losing eleven entries passes.
TEST(SaveArbitration, DestructiveSaves) {
    const std::string fiveHabits = R"({"habits":[1,2,3,4,5],"goals":[1]})";
    const struct {
        const char* label;
        std::string stored;
        std::string incoming;
        std::string reason;
    } cases[] = {
        {"five tasks emptied", fiveHabits, R"({"habits":[],"goals":[1,2,3]})",
         "filled task list cannot be replaced by an empty state"},
        {"five tasks, member missing", fiveHabits, R"({"goals":[1]})",
         "filled task list cannot be replaced by an empty state"},
        {"four tasks emptied", R"({"habits":[1,2,3,4]})", R"({"habits":[]})", ""},
        {"ten items to one", R"({"habits":[1,2,3,4],"goals":[1,2,3,4,5,6]})", R"({"goals":[1]})",
         "most user content disappeared in one save"},
        {"ten items to two", R"({"habits":[1,2,3,4],"goals":[1,2,3,4,5,6]})", R"({"goals":[1,2]})", ""},
        {"history does not count", R"({"actionHistory":[1,2,3,4,5,6,7,8,9,10,11]})", R"({})", ""},
        {"notes and money count", R"({"notes":[1,2,3,4,5],"money":[1,2,3,4,5]})", R"({"notes":[1]})",
         "most user content disappeared in one save"},
    };
    for (const auto& test : cases) {
        EXPECT_EQ(destructiveStateReason(test.stored, test.incoming), test.reason) << test.label;
    }
}

} // namespace
} // namespace quorvel
