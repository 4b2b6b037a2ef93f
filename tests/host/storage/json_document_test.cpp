/*
 * Feeds JSON texts to the two entry points of the checker and compares the verdicts with fixed
 * tables. isValidJSON answers yes or no on the bytes as they stand, while ValidJSON::parse returns
 * a document with its bytes and a summary of a few members. The early tests settle what counts as
 * valid, also with faults shifted along long strings so that block-wise checking meets them at
 * different offsets. The later ones cover what parse adds: dropping a leading mark and filling the
 * summary.
 */
#include "storage/json_document.h"

#include <gtest/gtest.h>

#include <string>

namespace quorvel {
namespace {

using namespace std::string_literals;

// Gives equal numbers of opening and closing brackets, so nested(2) is [[]] and the text is
// well-formed at any depth from one up. The refusal of 100,000 levels in the table is therefore a
// depth limit, and 1000 levels must stay below it.
std::string nested(std::size_t depth) { return std::string(depth, '[') + std::string(depth, ']'); }

// The grammar of RFC 8259 and nothing else: what a browser's JSON.stringify may write is valid
// (lone surrogate escapes, numbers beyond double range), and everything the grammar forbids is not.
TEST(JSONGrammar, AcceptsExactlyTheGrammar) {
    const struct {
        const char* label;
        // A std::string rather than a pointer, because some rows hold a NUL: "{}\0"s is three
        // bytes, while without the s suffix the text would end at the NUL and become the valid {}.
        std::string text;
        bool valid;
    } cases[] = {
        {"lone high surrogate", R"("cut \ud83d")", true},
        {"lone low surrogate", R"(["\uDC00 tail"])", true},
        {"surrogate pair", R"("\ud83d\ude00")", true},
        {"number beyond double range", "1e400", true},
        {"tiny number", "[-1E-400, 0.5e+3]", true},
        {"negative zero", "-0", true},
        {"every escape", R"("\"\\\/\b\f\n\r\t\u0000")", true},
        {"four-byte character", "\"\xF0\x9F\x98\x80\"", true},
        {"white space around", " \t\r\n{\"a\" : [ 1 , true , null ] } \n", true},
        {"1000 nested arrays", nested(1000), true},
        {"100,000 nested arrays", nested(100'000), false},
        {"trailing garbage", R"({"a":1} x)", false},
        {"two values", "{}{}", false},
        {"NUL after the value", "{}\0"s, false},
        {"raw NUL in a string", "\"a\0b\""s, false},
        {"raw control character in a string", "\"a\tb\"", false},
        {"invalid UTF-8 byte", "\"\xFF\"", false},
        {"overlong UTF-8", "\"\xC0\xAF\"", false},
        {"UTF-8 encoded surrogate", "\"\xED\xA0\xBD\"", false},
        {"beyond U+10FFFF", "\"\xF4\x90\x80\x80\"", false},
        {"cut UTF-8 sequence", "\"\xD0\"", false},
        // Runs of two-byte characters are checked eight bytes at a time: faults at every place in
        // such a run, and the edges of the two-byte range.
        {"long Cyrillic run", "\"Продукты и магазин у дома\"", true},
        {"two-byte range edges", "\"\xC2\x80\xDF\xBF\xC2\x80\xDF\xBF\xDF\xBF\"", true},
        {"overlong lead inside a run", "\"абв\xC1\xBFгдеж\"", false},
        {"overlong lead at a run's start", "\"\xC0\x80абвгдеж\"", false},
        {"ASCII after a lead inside a run", "\"абвг\xD0" "Aдеж\"", false},
        {"continuation as a lead inside a run", "\"аб\x80\xB0вгде\"", false},
        {"three-byte lead inside a run", "\"абв\xE2\x82\xACгд\"", true},
        {"cut three-byte sequence inside a run", "\"абв\xE2\x82гдеж\"", false},
        {"empty", "", false},
        {"white space only", "  ", false},
        {"unknown escape", R"("\x")", false},
        {"short unicode escape", R"("\u12G4")", false},
        {"leading zero", "01", false},
        {"plus sign", "+1", false},
        {"bare fraction", ".5", false},
        {"dot without digits", "1.", false},
        {"exponent without digits", "1e+", false},
        {"trailing comma", "[1,]", false},
        {"member without value", R"({"a"})", false},
        {"unquoted name", "{a:1}", false},
        {"cut literal", "tru", false},
        {"unclosed", R"({"a":[1)", false},
        {"comment", "// c\n{}", false},
        {"single quotes", "'a'", false},
    };
    for (const auto& test : cases) {
        // Both entry points must agree on each row; a leading byte order mark is where they
        // differ, and it has its own test below.
        EXPECT_EQ(isValidJSON(test.text), test.valid) << test.label;
        EXPECT_EQ(ValidJSON::parse(test.text).has_value(), test.valid) << test.label;
    }
}

// Strings are checked sixteen and eight bytes at a time: a fault or an escape at every place of a
// long run, ASCII or two-byte, is found as a byte-by-byte check finds it.
TEST(JSONGrammar, FaultsAtEveryPlaceOfALongRun) {
    const struct {
        const char* label;
        std::string inserted;
        bool valid;
    } inserts[] = {
        {"quote inside", "\"", false},          {"control character", "\x01", false},
        {"DEL", "\x7F", true},                   {"escape", "\\n", true},
        {"cut escape", "\\", false},            {"two-byte character", "\xD0\xB0", true},
        {"invalid byte", "\xFF", false},         {"overlong lead", "\xC1\xBF", false},
        {"lone continuation", "\x80", false},    {"three-byte character", "\xE2\x82\xAC", true},
    };
    // The cut escape relies on this letter: \a is no JSON escape, whereas in a run of b or n the
    // lone backslash would form a valid one. Both runs are 40 bytes long, enough for two steps of
    // sixteen and one of eight.
    const std::string ascii(40, 'a');
    std::string cyrillic;
    for (int index = 0; index < 20; ++index) cyrillic += "\xD0\xB0";
    for (const auto& run : {ascii, cyrillic}) {
        // The end is included, which puts the insert right before the closing quote. The two-byte
        // run is walked in steps of 2, since an odd place would split D0 B0 and make even a valid
        // insert fail.
        for (std::size_t place = 0; place <= run.size(); place += run == ascii ? 1 : 2) {
            for (const auto& insert : inserts) {
                const std::string text = "\"" + run.substr(0, place) + insert.inserted + run.substr(place) + "\"";
                EXPECT_EQ(isValidJSON(text), insert.valid) << insert.label << " at " << place << (run == ascii ? " (ASCII)" : " (two-byte)");
            }
        }
    }
    // One byte of a two-byte run replaced: the lead or the continuation.
    for (std::size_t place = 0; place < cyrillic.size(); ++place) {
        // An even place is a lead byte, an odd one a continuation. 0x80 at an odd place makes the
        // pair D0 80, which is U+0400 and valid; at an even place it stands where a lead is due.
        // 0xC0 is valid nowhere in UTF-8, and 0xE0 would need two continuations after it.
        for (const char replacement : {'A', '\x80', '\xC0', '\xE0'}) {
            std::string run = cyrillic;
            run[place] = replacement;
            // Only a continuation replaced by another continuation stays a character.
            const bool valid = place % 2 == 1 && replacement == '\x80';
            EXPECT_EQ(isValidJSON("\"" + run + "\""), valid) << "byte " << place << " replaced";
        }
    }
}

TEST(JSONGrammar, ALeadingByteOrderMarkIsDroppedFromAKeptDocument) {
    EXPECT_FALSE(isValidJSON("\xEF\xBB\xBF{}")) << "the mark is no part of the grammar";
    // The three bytes of the mark go before the check, so 17 bytes come in and bytes() holds 14.
    auto document = ValidJSON::parse("\xEF\xBB\xBF{\"revision\":3}");
    ASSERT_TRUE(document);
    EXPECT_EQ(document->bytes(), R"({"revision":3})");
    EXPECT_EQ(document->summary().meta.revision, 3);
    EXPECT_FALSE(ValidJSON::parse("\xEF\xBB\xBF\xEF\xBB\xBF{}")) << "only one mark is dropped";
}

// The members the host reads come from the same pass and never refuse what the grammar allows.
TEST(JSONGrammar, StateMembersAreReadFromAnyValidDocument) {
    const struct {
        const char* label;
        std::string text;
        // Expected summary values, zero where a member is absent. Numbers are cut toward zero
        // after the exponent is applied: 12.9e1 gives 129, -12.9 gives -12. 9007199254740993 is
        // 2^53+1, which a double cannot hold, so a detour through double would show. savedAt is in
        // milliseconds since the Unix epoch, and habits counts the elements of the outer array.
        std::int64_t revision, savedAt, version, habits;
    } cases[] = {
        {"lone surrogates beside the members", R"({"title":"cut \ud83d","revision":7,"habits":["\udc00",2]})", 7, 0, 0, 2},
        {"revision beyond double range", R"({"revision":1e400,"version":-1e400})", INT64_MAX, 0, INT64_MIN, 0},
        {"exact truncation, no double rounding", R"({"revision":9007199254740993.9,"version":12.9e1})",
         9007199254740993, 0, 129, 0},
        {"fractions and small exponents", R"({"revision":0.999,"version":-12.9,"__saveRev":1E-400})", 0, 0, -12, 0},
        {"escaped member names", R"({"revi\u0073ion":8,"\u0076ersion":"4 "})", 8, 0, 4, 0},
        {"a later duplicate wins", R"({"revision":9,"revision":2,"habits":[1],"habits":[1,2,3]})", 2, 0, 0, 3},
        {"nested members are not read", R"({"x":{"revision":99,"habits":[1]},"habits":[[1,2],{"a":[3]}]})", 0, 0, 0, 2},
        {"times from strings only", R"({"savedAt":"2026-12-14T09:15:23.045Z","updatedAt":1e400})", 0,
         1797239723045, 0, 0},
        {"escaped time text", R"({"savedAt":"2026-12-14T09:15:23.045\u005A"})", 0, 1797239723045, 0, 0},
        {"a top-level array", R"([{"revision":5}])", 0, 0, 0, 0},
    };
    for (const auto& test : cases) {
        auto document = ValidJSON::parse(test.text);
        ASSERT_TRUE(document) << test.label;
        const auto& summary = document->summary();
        // A revision is expected not to fall below zero, while version has no such floor: -1e400
        // is held at INT64_MIN.
        EXPECT_EQ(summary.meta.revision, std::max<std::int64_t>(0, test.revision)) << test.label;
        EXPECT_EQ(summary.meta.savedAt, test.savedAt) << test.label;
        EXPECT_EQ(summary.version, test.version) << test.label;
        EXPECT_EQ(summary.counts.habits, test.habits) << test.label;
    }
}

} // namespace
} // namespace quorvel
