// The product-event log: accepted names, property filtering, the line format and /api/events.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>
#include <sstream>
#include <thread>

#include "feedback/product_events.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

namespace quorvel {
namespace {

using testing::readFile;
using testing::TestServer;
using testing::writeFile;

// Checks product events from filtering of names and properties, through the one-line JSON format,
// to the product-events.ndjson file in the data folder. The first tests call these steps directly;
// the later ones post to /api/events on a test server and read the log back from that server's
// data folder. This reader returns one value per line in file order. A line that is not JSON
// becomes a discarded value instead of throwing, so it still counts towards the number of events.
std::vector<nlohmann::json> loggedEvents(const std::filesystem::path& dataDir) {
    std::vector<nlohmann::json> events;
    std::istringstream lines(readFile(dataDir / "product-events.ndjson"));
    for (std::string line; std::getline(lines, line);) events.push_back(nlohmann::json::parse(line, nullptr, false));
    return events;
}

TEST(ProductEventNames, AreLoweredAndTrimmedAndMustBeKnown) {
    EXPECT_EQ(acceptedEventName("  APP_Open \n").value_or("-"), "app_open");
    EXPECT_EQ(acceptedEventName("feedback_submitted").value_or("-"), "feedback_submitted");
    // Only case and surrounding whitespace are forgiven: a hyphen or space does not stand in for
    // the underscore, and "app_opened" shows that a known name as a prefix is not enough.
    for (const char* name : {"", "app-open", "app_opened", "page_view", "app open"}) {
        EXPECT_FALSE(acceptedEventName(name).has_value()) << name;
    }
}

TEST(ProductEventProperties, KeepOnlySmallFlatValuesUnderGoodNames) {
    // Lists, objects and null are dropped, and so are the names "Upper" and "x". Text may have 64
    // characters, counted as characters and not bytes: 64 letters "ж" take 128 bytes and stay,
    // while 65 letters "x" go. A value over the limit is removed whole, not shortened.
    const auto properties = nlohmann::json::parse(R"({
        "done": true, "count": 3, "list": [1], "nested": {"a": 1},
        "long_text": ")" + std::string(65, 'x') + R"(", "Upper": 1, "x": 2, "none": null,
        "ratio": 0.5, "label": ")" + std::string(64, 'y') + R"(", "cyrillic": ")" + [] {
        std::string text;
        for (int index = 0; index < 64; ++index) text += "ж";
        return text;
    }() + R"("})");
    const auto kept = sanitizeEventProperties(properties);
    EXPECT_EQ(kept, nlohmann::json::parse(R"({"done":true,"count":3,"ratio":0.5,"label":")" + std::string(64, 'y') +
                                          R"(","cyrillic":)" + properties["cyrillic"].dump() + "}"));
}

TEST(ProductEventProperties, NothingGivesNullAndOnlyEightSurvive) {
    EXPECT_TRUE(sanitizeEventProperties(nullptr).is_null());
    EXPECT_TRUE(sanitizeEventProperties(nlohmann::json::object()).is_null());
    // Null or empty input gives null, but input whose members are all rejected gives an empty
    // object, so the two remain distinct.
    EXPECT_EQ(sanitizeEventProperties({{"bad name", 1}}), nlohmann::json::object());
    nlohmann::json ten = nlohmann::json::object();
    // The names p0 to p9 and their number values are all acceptable, so only the limit of eight
    // can remove any.
    for (int index = 0; index < 10; ++index) ten["p" + std::to_string(index)] = index;
    EXPECT_EQ(sanitizeEventProperties(ten).size(), 8u);
}

TEST(ProductEventLine, HasItsMembersInOrder) {
    // The fraction is there to be cut: 23.75 seconds must be logged as 23.
    const Instant at = *parseRFC3339("2026-12-14T09:15:23.75Z");
    // Without properties the member is still written, as null, so each line has the same four
    // members.
    EXPECT_EQ(productEventLine("app_open", nullptr, at),
              R"({"at":"2026-12-14T09:15:23Z","name":"app_open","properties":null,"version":"1.0.4"})");
    EXPECT_EQ(productEventLine("template_selected", {{"template", "morning"}}, at),
              R"({"at":"2026-12-14T09:15:23Z","name":"template_selected","properties":{"template":"morning"},"version":"1.0.4"})");
}

TEST(ProductEventLog, ParallelAppendsNeverInterleave) {
    testing::TempFolder folder;
    // All threads append this same line, so text from two appends mixed together shows up as a
    // line that differs from it.
    const std::string line = productEventLine("app_open", {{"padding", std::string(60, 'p')}}, currentInstant());
    std::vector<std::thread> threads;
    for (int thread = 0; thread < 4; ++thread) {
        threads.emplace_back([&] {
            // A failed assertion returns from this thread's lambda only; the other threads carry
            // on and can still be joined.
            for (int index = 0; index < 200; ++index) ASSERT_TRUE(appendProductEvent(folder.path(), line).has_value());
        });
    }
    for (auto& thread : threads) thread.join();
    std::istringstream lines(readFile(folder.path() / "product-events.ndjson"));
    int count = 0;
    for (std::string read; std::getline(lines, read); ++count) ASSERT_EQ(read, line);
    // Four threads with 200 appends each give 800 lines; a lower count means appends were lost.
    EXPECT_EQ(count, 800);
}

class ProductEventAPI : public ::testing::Test {
protected:
    httplib::Result post(const std::string& body) {
        return server_.client()->Post("/api/events", server_.authorized(), body, "application/json");
    }
    std::filesystem::path dataDir() const { return server_.api().DataDir; }

    // GoogleTest builds a new fixture for each test, so each has its own server. The tests depend
    // on starting without a log: one expects exactly two events, another expects no file at all.
    TestServer server_;
};

TEST_F(ProductEventAPI, LogsAnAcceptedEvent) {
    // Unacceptable parts do not refuse the event: "Theme" is dropped for its capital letter,
    // "size" for being a list, and the unknown member "extra" is ignored, which leaves only
    // first_run.
    const auto result = post(R"({"name":"  APP_OPEN ","properties":{"first_run":true,"Theme":"dark","size":[1]},"extra":1})");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, "{\"ok\":true}\n");
    ASSERT_TRUE(post(R"({"name":"feedback_opened"})"));

    const auto events = loggedEvents(dataDir());
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0]["name"], "app_open");
    EXPECT_EQ(events[0]["properties"], (nlohmann::json{{"first_run", true}}));
    EXPECT_EQ(events[0]["version"], "1.0.4");
    EXPECT_TRUE(std::regex_match(events[0].value("at", ""), std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
    EXPECT_TRUE(events[1]["properties"].is_null());
}

struct EventRefusal {
    const char* name;
    std::string body;
    int status;
    const char* text;
};

TEST_F(ProductEventAPI, RefusalsAreShortPlainTexts) {
    // The first body is well-formed JSON with a 5000-character note, yet it gets the same answer
    // as broken JSON, not a separate size error. A missing name counts as an unsupported event,
    // while a name of the wrong type is invalid JSON.
    const EventRefusal cases[] = {
        {"cut_at_the_limit", R"({"name":"app_open","properties":{"note":")" + std::string(5000, 'n') + "\"}}", 400,
         "invalid json\n"},
        {"not_json", "name=app_open", 400, "invalid json\n"},
        {"name_not_a_string", R"({"name":1})", 400, "invalid json\n"},
        {"properties_not_an_object", R"({"name":"app_open","properties":[1]})", 400, "invalid json\n"},
        {"unknown_event", R"({"name":"page_view"})", 400, "unsupported event\n"},
        {"missing_name", R"({})", 400, "unsupported event\n"},
    };
    for (const auto& c : cases) {
        const auto result = post(c.body);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        EXPECT_EQ(result->body, c.text) << c.name;
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/plain; charset=utf-8") << c.name;
    }
    const auto get = server_.client()->Get("/api/events", server_.authorized());
    ASSERT_TRUE(get);
    EXPECT_EQ(get->status, 405);
    EXPECT_EQ(get->body, "method not allowed\n");
    // Checked after all the refusals, so none of them may have created the log.
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "product-events.ndjson"));
}

TEST_F(ProductEventAPI, AnUnwritableLogAnswersStorageFailed) {
    // A folder in place of the log file makes opening it for writing fail, which provokes the
    // storage error without changing permissions.
    std::filesystem::create_directories(dataDir() / "product-events.ndjson");
    const auto result = post(R"({"name":"app_open"})");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500);
    EXPECT_EQ(result->body, "event storage failed\n");
}

} // namespace
} // namespace quorvel
