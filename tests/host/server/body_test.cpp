// Reading JSON bodies and writing JSON answers.
#include <gtest/gtest.h>

#include "server/http.h"

namespace quorvel {
namespace {

// Runs the reader on a hand-made request, so no server or connection is involved and the limit can
// be chosen per call.
Result<std::string> readFrom(const std::string& body, std::size_t limit) {
    httplib::Request request;
    request.body = body;
    httplib::Response response;
    Exchange exchange(request, response, nullptr);
    return readJSONBody(exchange, limit);
}

TEST(ReadJSONBody, LimitIsInclusive) {
    // Two quotes and limit - 2 letters make a valid JSON string of exactly 20,971,520 bytes.
    std::string exact = "\"" + std::string(kStateBodyLimit - 2, 'a') + "\"";
    ASSERT_EQ(exact.size(), 20'971'520u);
    auto accepted = readFrom(exact, kStateBodyLimit);
    ASSERT_TRUE(accepted) << accepted.error().message();
    EXPECT_EQ(accepted->size(), exact.size());

    // A trailing space is still valid JSON, so the one extra byte can only be refused for its
    // size.
    auto refused = readFrom(exact + " ", kStateBodyLimit);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error().message(), "JSON слишком большой");
}

// White space around the value is allowed, but a second value, trailing text or a trailing comma
// is not. An empty body is refused too.
TEST(ReadJSONBody, OneCompleteValueOnly) {
    const std::pair<const char*, bool> cases[] = {
        {"{}", true}, {" [1,2] \n", true}, {"\"text\"", true}, {"42", true}, {"null", true},
        {"", false}, {"{", false}, {"{} {}", false}, {"{}x", false}, {"{\"a\":1,}", false},
    };
    for (const auto& [body, valid] : cases) {
        auto result = readFrom(body, 1024);
        EXPECT_EQ(result.has_value(), valid) << body;
        // The reader checks the text without rewriting it: " [1,2] \n" keeps its spaces and line
        // feed.
        if (valid && result) EXPECT_EQ(*result, body) << "bytes come back unchanged";
        if (!valid && !result) EXPECT_EQ(result.error().message(), "некорректный JSON");
    }
}

// nlohmann::json keeps object members sorted by key, so the order given here does not reach the
// wire. A response with no status yet gets 200.
TEST(WriteJSON, MembersInNameOrderAndLineFeed) {
    httplib::Response response;
    writeJSON(response, nlohmann::json{{"zeta", 1}, {"alpha", "x"}, {"ok", true}});
    EXPECT_EQ(response.status, 200);
    EXPECT_EQ(response.body, "{\"alpha\":\"x\",\"ok\":true,\"zeta\":1}\n");
    EXPECT_EQ(response.get_header_value("Content-Type"), "application/json; charset=utf-8");

    httplib::Response refused;
    refused.status = 409;
    writeJSON(refused, nlohmann::json{{"ok", false}});
    EXPECT_EQ(refused.status, 409) << "a status set before is kept";
}

TEST(WriteError, PlainTextWithLineFeed) {
    httplib::Response response;
    writeError(response, 403, "forbidden host");
    EXPECT_EQ(response.status, 403);
    EXPECT_EQ(response.body, "forbidden host\n");
    EXPECT_EQ(response.get_header_value("Content-Type"), "text/plain; charset=utf-8");
}

} // namespace
} // namespace quorvel
