// Decoding and validating a report, its envelope and ticket, and the time texts they use.
#include <gtest/gtest.h>

#include <functional>
#include <nlohmann/json.hpp>
#include <regex>

#include "feedback/feedback.h"

namespace quorvel {
namespace {

// Follows a feedback report through its stages: a JSON body is decoded into a request, the request
// is validated and trimmed in place, then joined with a ticket, a client id and a time into an
// envelope that is encoded and parsed back. Decoding and validation run from tables of named
// cases. Each validation case changes a fresh copy of the request built here, so this request must
// satisfy every rule itself; otherwise a case could report a message its change did not cause. The
// remaining tests cover ticket ids and the RFC 3339 parsing and formatting behind the envelope's
// time.
FeedbackRequest validRequest() {
    return FeedbackRequest{
        .category = "Ошибка",
        .subject = "Не сохраняется отметка",
        .steps = "Открыть Сегодня, отметить задачу, перезапустить",
        .expected = "Отметка остаётся",
        .actual = "Отметка пропала",
        .frequency = "Часто",
        .occurredAt = "2026-12-14T09:15",
        .name = "Анна",
        .contact = "@anna_tg",
    };
}

// The count is in pieces, not bytes: "ж" takes two bytes in UTF-8, so repeat("ж", 120) is 240
// bytes long but 120 characters.
std::string repeat(std::string_view piece, int count) {
    std::string text;
    for (int index = 0; index < count; ++index) text += piece;
    return text;
}

struct DecodeCase {
    const char* name;
    std::string body;
    bool readable;
};

// GoogleTest finds this overload by argument-dependent lookup when it prints a parameter; without
// it the struct would appear as a dump of its raw bytes.
void PrintTo(const DecodeCase& c, std::ostream* out) { *out << c.name; }

class DecodeFeedback : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(DecodeFeedback, AcceptsOnlyTheKnownStringMembers) {
    const auto& c = GetParam();
    // Only whether decoding gave a value is compared, not the decoded fields.
    EXPECT_EQ(decodeFeedbackRequest(c.body).has_value(), c.readable) << c.body;
}

// A missing or null member is accepted, so decoding leaves required fields to validation. Member
// names match by exact case, and one unknown name refuses the whole body. A complete object
// followed by more text is refused as well, as is text that is not UTF-8; that case needs an
// ordinary literal because raw strings do not process the \xff escape.
INSTANTIATE_TEST_SUITE_P(
    Bodies, DecodeFeedback,
    ::testing::Values(DecodeCase{"all_members", R"({"category":"Ошибка","subject":"a","steps":"b","expected":"c",
                                 "actual":"d","frequency":"Часто","occurredAt":"","name":"e","contact":"f"})",
                                 true},
                      DecodeCase{"empty_object", "{}", true},
                      DecodeCase{"null_member", R"({"occurredAt":null})", true},
                      DecodeCase{"extra_member", R"({"subject":"abcde","priority":"high"})", false},
                      DecodeCase{"member_in_other_case", R"({"Subject":"abcde"})", false},
                      DecodeCase{"number_member", R"({"subject":12345})", false},
                      DecodeCase{"array", R"(["subject"])", false},
                      DecodeCase{"cut_body", R"({"subject":"abc)", false},
                      DecodeCase{"trailing_garbage", R"({"subject":"abcde"} x)", false},
                      DecodeCase{"not_utf8", "{\"subject\":\"\xff\xfe\"}", false},
                      DecodeCase{"empty", "", false}),
    [](const auto& info) { return std::string(info.param.name); });

struct RuleCase {
    const char* name;
    // Receives the request by reference and edits it before validation; a case that does nothing
    // checks the valid request itself.
    std::function<void(FeedbackRequest&)> change;
    const char* message;  // nullptr: valid
};

void PrintTo(const RuleCase& c, std::ostream* out) { *out << c.name; }

class ValidateFeedback : public ::testing::TestWithParam<RuleCase> {};

TEST_P(ValidateFeedback, GivesTheFirstBrokenRulesMessage) {
    const auto& c = GetParam();
    FeedbackRequest request = validRequest();
    c.change(request);
    const auto message = validateFeedback(request);
    if (c.message == nullptr) {
        // The streamed dereference is evaluated only when the expectation fails, which is exactly
        // when a message exists.
        EXPECT_FALSE(message.has_value()) << *message;
    } else {
        // The fallback text turns a wrongly accepted request into a readable mismatch instead of a
        // dereference of an empty optional.
        EXPECT_EQ(message.value_or("(valid)"), c.message);
    }
}

// Lengths are counted in characters after trimming: "   Сбой   " shrinks to 4 characters, below
// the minimum of 5 although it is 8 bytes, while 120 two-byte letters still fit the limit of 120.
// A blank occurredAt passes because the field is optional, but a filled one must stop at the
// minutes and use "T". The last three cases break two rules each, which pins the order of the
// checks: category before subject, frequency before name, contact before occurredAt.
INSTANTIATE_TEST_SUITE_P(
    Rules, ValidateFeedback,
    ::testing::Values(
        RuleCase{"valid", [](FeedbackRequest&) {}, nullptr},
        RuleCase{"unknown_category", [](auto& r) { r.category = "Жалоба"; }, "Выберите тип обращения."},
        RuleCase{"category_with_spaces", [](auto& r) { r.category = "  Другое\n"; }, nullptr},
        RuleCase{"subject_of_four_in_spaces", [](auto& r) { r.subject = "   Сбой   "; },
                 "Кратко опишите проблему: от 5 до 120 символов."},
        RuleCase{"subject_of_120_cyrillic", [](auto& r) { r.subject = repeat("ж", 120); }, nullptr},
        RuleCase{"subject_of_121_cyrillic", [](auto& r) { r.subject = repeat("ж", 121); },
                 "Кратко опишите проблему: от 5 до 120 символов."},
        RuleCase{"short_steps", [](auto& r) { r.steps = repeat("ш", 14); },
                 "Опишите шаги воспроизведения: от 15 до 2500 символов."},
        RuleCase{"long_steps", [](auto& r) { r.steps = repeat("ш", 2501); },
                 "Опишите шаги воспроизведения: от 15 до 2500 символов."},
        RuleCase{"short_expected", [](auto& r) { r.expected = "ok"; },
                 "Опишите ожидаемый результат: от 5 до 1200 символов."},
        RuleCase{"long_actual", [](auto& r) { r.actual = repeat("a", 2001); },
                 "Опишите фактический результат: от 5 до 2000 символов."},
        RuleCase{"unknown_frequency", [](auto& r) { r.frequency = "Редко"; }, "Укажите, как часто возникает проблема."},
        RuleCase{"one_letter_name", [](auto& r) { r.name = " А "; }, "Укажите имя: от 2 до 80 символов."},
        RuleCase{"short_contact", [](auto& r) { r.contact = "@an"; },
                 "Укажите email или Telegram для уточняющих вопросов."},
        RuleCase{"occurred_at_with_seconds", [](auto& r) { r.occurredAt = "2026-12-14T09:15:30"; },
                 "Проверьте дату и время возникновения проблемы."},
        RuleCase{"occurred_at_with_space", [](auto& r) { r.occurredAt = "2026-12-14 09:15"; },
                 "Проверьте дату и время возникновения проблемы."},
        RuleCase{"occurred_at_empty", [](auto& r) { r.occurredAt = "  "; }, nullptr},
        RuleCase{"category_before_subject", [](auto& r) { r.category = ""; r.subject = ""; },
                 "Выберите тип обращения."},
        RuleCase{"frequency_before_name", [](auto& r) { r.frequency = ""; r.name = ""; },
                 "Укажите, как часто возникает проблема."},
        RuleCase{"contact_before_occurred_at", [](auto& r) { r.contact = ""; r.occurredAt = "yesterday"; },
                 "Укажите email или Telegram для уточняющих вопросов."}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ValidateFeedbackValues, KeepsTheTrimmedValues) {
    FeedbackRequest request = validRequest();
    // The leading U+00A0 shows that trimming covers the no-break space as well as ASCII spaces and
    // newlines.
    request.subject = "\u00a0 Не сохраняется отметка \n";
    request.occurredAt = " 2026-12-14T09:15 ";
    // This call does the trimming: validation writes the shortened values back into the request,
    // so the checks below read the same object.
    ASSERT_FALSE(validateFeedback(request).has_value());
    EXPECT_EQ(request.subject, "Не сохраняется отметка");
    EXPECT_EQ(request.occurredAt, "2026-12-14T09:15");
}

TEST(FeedbackEnvelope, HasItsMembersInOrderAndLeavesOutAnEmptyOccurredAt) {
    // The half second must disappear: createdAt is written in whole seconds, as 06:15:23Z.
    const Instant now = *parseRFC3339("2026-12-14T06:15:23.5Z");
    FeedbackRequest request = validRequest();
    const auto envelope = feedbackEnvelope(request, "QV-1A2B3C4D5E6F", "0123456789abcdef0123456789abcdef", now);
    // Compared as text because parsed JSON objects would be equal whatever the order of their
    // members. The compact layout also ends without a newline, unlike the indented one below.
    EXPECT_EQ(encodeFeedbackEnvelope(envelope, JsonLayout::Compact),
              R"({"ticket":"QV-1A2B3C4D5E6F","clientId":"0123456789abcdef0123456789abcdef",)"
              R"("createdAt":"2026-12-14T06:15:23Z","product":"Quorvel","version":"1.0.4","category":"Ошибка",)"
              R"("subject":"Не сохраняется отметка","steps":"Открыть Сегодня, отметить задачу, перезапустить",)"
              R"("expected":"Отметка остаётся","actual":"Отметка пропала","frequency":"Часто",)"
              R"("occurredAt":"2026-12-14T09:15","name":"Анна","contact":"@anna_tg"})");

    // An empty occurredAt must drop the member altogether rather than write an empty string.
    request.occurredAt.clear();
    const auto withoutTime = feedbackEnvelope(request, "QV-1", "id", now);
    const std::string indented = encodeFeedbackEnvelope(withoutTime, JsonLayout::Indented);
    EXPECT_EQ(indented.find("occurredAt"), std::string::npos);
    EXPECT_TRUE(indented.starts_with("{\n  \"ticket\": \"QV-1\",\n  \"clientId\""));
    EXPECT_TRUE(indented.ends_with("}\n"));

    // Parsing and encoding again must give identical bytes, so nothing is lost on the way and the
    // absent occurredAt stays absent.
    const auto parsed = parseFeedbackEnvelope(indented);
    ASSERT_TRUE(parsed.has_value());
    EXPECT_EQ(encodeFeedbackEnvelope(*parsed, JsonLayout::Indented), indented);
}

TEST(FeedbackEnvelope, ParsingRefusesMembersOfTheWrongKind) {
    EXPECT_FALSE(parseFeedbackEnvelope(R"({"ticket":42})").has_value());
    EXPECT_FALSE(parseFeedbackEnvelope("[]").has_value());
    // Unlike request decoding, which refuses unknown members, envelope parsing accepts them and
    // still reads the known ones.
    const auto extra = parseFeedbackEnvelope(R"({"ticket":"QV-1","note":"kept aside"})");
    ASSERT_TRUE(extra.has_value());
    EXPECT_EQ(extra->ticket, "QV-1");
}

TEST(FeedbackTicket, IsTwelveUpperCaseHexDigitsAndDiffersEachTime) {
    // Both tickets use the same instant, so the difference between them cannot come from the time
    // alone.
    const Instant now = currentInstant();
    const std::string first = newTicketID(now);
    EXPECT_TRUE(std::regex_match(first, std::regex("QV-[0-9A-F]{12}"))) << first;
    EXPECT_NE(first, newTicketID(now));
}

struct TimeCase {
    const char* text;
    const char* normalised;  // nullptr: refused
};

TEST(FeedbackTimes, ParseAndFormatRFC3339) {
    // Offsets are converted to UTC: 23:30 at -01:00 on 31 December is one hour later in UTC, 00:30
    // on 1 January of the next year. A fraction needs one to nine digits, so a bare point and ten
    // digits are both refused, and formatting drops trailing zeros (.120000000 becomes .12). 29
    // February is valid in 2024 but not in 2026. Seconds and a zone are required, and nothing may
    // follow the zone, not even a space.
    const TimeCase cases[] = {
        {"2026-12-14T09:15:23Z", "2026-12-14T09:15:23Z"},
        {"2026-12-14T09:15:23.120000000Z", "2026-12-14T09:15:23.12Z"},
        {"2026-12-14T09:15:23.123456789Z", "2026-12-14T09:15:23.123456789Z"},
        {"2026-12-14T12:15:23+03:00", "2026-12-14T09:15:23Z"},
        {"2026-12-31T23:30:00-01:00", "2027-01-01T00:30:00Z"},
        {"2024-02-29T00:00:00Z", "2024-02-29T00:00:00Z"},
        {"2026-02-29T00:00:00Z", nullptr},
        {"2026-12-14T09:15:23", nullptr},
        {"2026-12-14T09:15Z", nullptr},
        {"2026-12-14T24:00:00Z", nullptr},
        {"2026-12-14T09:15:23.Z", nullptr},
        {"2026-12-14T09:15:23.1234567891Z", nullptr},
        {"2026-12-14T09:15:23Z ", nullptr},
    };
    for (const auto& c : cases) {
        const auto instant = parseRFC3339(c.text);
        if (c.normalised == nullptr) {
            EXPECT_FALSE(instant.has_value()) << c.text;
        } else {
            // Must be fatal, since the next line dereferences the instant; a failure here also
            // skips the remaining cases.
            ASSERT_TRUE(instant.has_value()) << c.text;
            EXPECT_EQ(formatRFC3339Nano(*instant), c.normalised) << c.text;
        }
    }
    // The fraction is cut off, not rounded: 23.999 stays 23 instead of becoming 24.
    EXPECT_EQ(formatRFC3339Seconds(*parseRFC3339("2026-12-14T09:15:23.999Z")), "2026-12-14T09:15:23Z");
}

} // namespace
} // namespace quorvel
