// The request guard and the launch-secret checks, spoken over real HTTP to a running server.
#include <gtest/gtest.h>

#include "support/test_server.h"

namespace quorvel {
namespace {

using testing::TestServer;

struct GuardCase {
    // Also becomes the last part of the test's name, so it must be unique in the table and hold
    // only characters googletest accepts there.
    const char* name;
    const char* method;
    const char* path;
    // Placeholders: "{host}" → the server's Host, "{base}" → BaseURL, "{token}" → the API token.
    std::vector<std::pair<std::string, std::string>> headers;
    // Matters only to requests that carry a body; send() ignores it for GET, HEAD, OPTIONS and
    // DELETE.
    const char* contentType;  // nullptr: no body at all
    int status;
    const char* body;         // nullptr: not checked
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// GuardCase. Failures then show the case name instead of raw bytes.
void PrintTo(const GuardCase& c, std::ostream* out) { *out << c.name; }

std::string expand(std::string text, const LocalAPI& api) {
    for (const auto& [key, value] : {std::pair<std::string, std::string>{"{host}", api.Host},
                                     {"{base}", api.BaseURL},
                                     {"{token}", api.Token}}) {
        // The search starts again from the beginning after each replacement, so a value must not
        // contain its own placeholder or the loop would not end.
        for (auto at = text.find(key); at != std::string::npos; at = text.find(key)) text.replace(at, key.size(), value);
    }
    return text;
}

httplib::Result send(httplib::Client& client, const std::string& method, const std::string& path,
                     const httplib::Headers& headers, const char* contentType) {
    if (method == "GET") return client.Get(path, headers);
    if (method == "HEAD") return client.Head(path, headers);
    if (method == "OPTIONS") return client.Options(path, headers);
    if (method == "DELETE") return client.Delete(path, headers);
    if (method == "PUT") return client.Put(path, headers, "{}", contentType ? contentType : "application/json");
    // POST is also the fallback for a method not listed above. Without a content type it is sent
    // with no body, which is how the heartbeat rows work.
    return contentType ? client.Post(path, headers, "{}", contentType) : client.Post(path, headers);
}

class GuardTest : public ::testing::TestWithParam<GuardCase> {
protected:
    // One server serves the whole table, so the cases share its heartbeat record. Checks on that
    // record therefore live in GuardEffects, which starts a server of its own.
    static void SetUpTestSuite() { server = new TestServer(); }
    static void TearDownTestSuite() { delete server; }
    static TestServer* server;
};
TestServer* GuardTest::server = nullptr;

TEST_P(GuardTest, AnswersInGuardOrder) {
    const GuardCase& c = GetParam();
    httplib::Headers headers;
    // Expansion has to wait until here: the table is written before the server has picked its port
    // and token.
    for (const auto& [name, value] : c.headers) headers.emplace(name, expand(value, server->api()));
    auto client = server->client();
    auto result = send(*client, c.method, expand(c.path, server->api()), headers, c.contentType);
    ASSERT_TRUE(result) << httplib::to_string(result.error());
    EXPECT_EQ(result->status, c.status);
    // An empty string is still checked, as the HEAD row needs; only a null pointer skips the
    // comparison.
    if (c.body != nullptr) EXPECT_EQ(result->body, c.body);
    // The health route is left out because it answers without a token and for a foreign Host, so
    // it does not pass the guard. A path with a query still matches the prefix.
    if (std::string(c.path).starts_with("/api/") && std::string(c.path) != "/api/health") {
        EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store") << "every guarded answer forbids caching";
    }
    EXPECT_EQ(result->get_header_value("X-Frame-Options"), "DENY") << "security headers on every answer";
}

const std::vector<std::pair<std::string, std::string>> kToken{{"X-Quorvel-Token", "{token}"}};

// Rows with two faults fix the order of the checks. OPTIONS without a token is 401 and not 405, so
// the token comes before the method; the bridge likewise checks its cookie first. Type and method
// differ by route: GET on /api/system lacks the JSON type and gets 415, while OPTIONS on
// /api/state lacks it too and gets 405. A wrong header token is not rescued by a right one in the
// query.
INSTANTIATE_TEST_SUITE_P(
    RouteTable, GuardTest,
    ::testing::Values(
        GuardCase{"HeartbeatWithToken", "POST", "/api/heartbeat", kToken, nullptr, 200, "{\"ok\":true}\n"},
        GuardCase{"LocalhostHostRefused", "POST", "/api/heartbeat",
                  {{"X-Quorvel-Token", "{token}"}, {"Host", "localhost:1"}}, nullptr, 403, "forbidden host\n"},
        GuardCase{"OriginWithTrailingSlashPasses", "POST", "/api/heartbeat",
                  {{"X-Quorvel-Token", "{token}"}, {"Origin", "{base}//"}}, nullptr, 200, nullptr},
        GuardCase{"NullOriginRefused", "POST", "/api/heartbeat",
                  {{"X-Quorvel-Token", "{token}"}, {"Origin", "null"}}, nullptr, 403, "forbidden origin\n"},
        GuardCase{"OtherSiteOriginRefused", "POST", "/api/heartbeat",
                  {{"X-Quorvel-Token", "{token}"}, {"Origin", "http://evil.example"}}, nullptr, 403,
                  "forbidden origin\n"},
        GuardCase{"QueryTokenWhenNoHeader", "POST", "/api/heartbeat?qv_token={token}", {}, nullptr, 200, nullptr},
        GuardCase{"HeaderTokenWinsOverQuery", "POST", "/api/heartbeat?qv_token={token}",
                  {{"X-Quorvel-Token", "wrong"}}, nullptr, 401, "unauthorized\n"},
        GuardCase{"NoTokenRefused", "POST", "/api/heartbeat", {}, nullptr, 401, "unauthorized\n"},
        GuardCase{"OptionsWithToken", "OPTIONS", "/api/state", kToken, nullptr, 405, "method not allowed\n"},
        GuardCase{"OptionsWithoutToken", "OPTIONS", "/api/state", {}, nullptr, 401, "unauthorized\n"},
        GuardCase{"StateNeedsJsonType", "POST", "/api/state", kToken, "text/plain", 415,
                  "content type must be application/json\n"},
        GuardCase{"SystemChecksTypeBeforeMethod", "GET", "/api/system", kToken, nullptr, 415,
                  "content type must be application/json\n"},
        GuardCase{"HeartbeatRefusesGet", "GET", "/api/heartbeat", kToken, nullptr, 405, "method not allowed\n"},
        GuardCase{"ClosingNeedsJsonType", "POST", "/api/window-closing", kToken, "text/plain", 415, nullptr},
        GuardCase{"ClosingAcceptsJsonWithCharset", "POST", "/api/window-closing", kToken,
                  "Application/JSON; charset=utf-8", 200, "{\"ok\":true}\n"},
        GuardCase{"HealthAnyMethodAnyHost", "POST", "/api/health", {{"Host", "example.com"}}, nullptr, 200,
                  "{\"ok\":true,\"app\":\"Quorvel\"}"},
        GuardCase{"HealthGet", "GET", "/api/health", {}, nullptr, 200, "{\"ok\":true,\"app\":\"Quorvel\"}"},
        GuardCase{"HealthOptions", "OPTIONS", "/api/health", {}, nullptr, 200, nullptr},
        GuardCase{"HealthHeadHasNoBody", "HEAD", "/api/health", {}, nullptr, 200, ""},
        GuardCase{"BridgeWithoutCookieGet", "GET", "/bridge.js", {}, nullptr, 403, "forbidden\n"},
        GuardCase{"BridgeWithoutCookiePost", "POST", "/bridge.js", {}, "application/json", 403, "forbidden\n"},
        GuardCase{"BridgeWithWrongCookie", "GET", "/bridge.js", {{"Cookie", "qv_session=abc"}}, nullptr, 403,
                  "forbidden\n"}),
    [](const auto& info) { return std::string(info.param.name); });

// The record is read straight from the server object, since a refusal's status alone would not
// show whether the handler had already changed something.
TEST(GuardEffects, RefusedHeartbeatLeavesTheRecordUntouched) {
    TestServer server;
    auto client = server.client();
    auto refused = client->Post("/api/heartbeat", httplib::Headers{{"X-Quorvel-Token", "nope"}});
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 401);
    EXPECT_FALSE(server.api().Heartbeat->Snapshot().seen);

    // The token is right this time, so only the content type stands in the way, and the closing
    // time must still be unset.
    auto closing = client->Post("/api/window-closing", server.authorized(), "{}", "text/plain");
    ASSERT_TRUE(closing);
    EXPECT_EQ(closing->status, 415);
    EXPECT_FALSE(server.api().Heartbeat->Snapshot().closingAt.has_value());

    // The counterpart: the same call with a valid token does set the mark, which gives the earlier
    // negative checks their meaning.
    auto accepted = client->Post("/api/heartbeat", server.authorized());
    ASSERT_TRUE(accepted);
    EXPECT_TRUE(server.api().Heartbeat->Snapshot().seen);
}

TEST(LaunchExchange, RightSecretSetsTheCookieAndRedirects) {
    TestServer server;
    auto client = server.client();
    // The client does not follow redirects by default, so the 303 itself can be examined. Its
    // Location is a bare "/", which drops the secret and the other parameter from the address.
    auto result = client->Get("/?launch_token=" + server.api().LaunchSecret + "&launch=123");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 303);
    EXPECT_EQ(result->get_header_value("Location"), "/");
    // Compared as a whole string, so attribute order counts. The cookie value is the launch secret
    // itself, the same value the bridge script asks for.
    EXPECT_EQ(result->get_header_value("Set-Cookie"),
              "qv_session=" + server.api().LaunchSecret + "; Path=/; HttpOnly; SameSite=Strict");

    auto again = client->Post("/?launch_token=" + server.api().LaunchSecret, "", "text/plain");
    ASSERT_TRUE(again);
    EXPECT_EQ(again->status, 303) << "the secret works for any method and any number of times";
}

TEST(LaunchExchange, WrongOrMissingSecretServesThePageWithoutCookie) {
    TestServer server;
    auto client = server.client();
    std::string wrong = server.api().LaunchSecret;
    // Changes just the last digit, to "1" if it was "0" and to "0" otherwise. The wrong secret
    // keeps its length and alphabet, so nothing but the comparison can reject it.
    wrong.back() = wrong.back() == '0' ? '1' : '0';
    // A wrong, an empty and an absent secret are treated alike: the page is served as usual, just
    // without a cookie.
    for (const std::string& path : {"/?launch_token=" + wrong, std::string("/?launch_token="), std::string("/")}) {
        auto result = client->Get(path);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200) << path;
        EXPECT_FALSE(result->has_header("Set-Cookie")) << path;
        EXPECT_NE(result->body.find("id=\"app\""), std::string::npos);
    }
}

// 64 hex digits of 4 bits each make a 256-bit token. Two servers are started so that a token fixed
// in the program, or one shared between runs, would show up as equal.
TEST(LaunchExchange, TokensAreFreshHexSecrets) {
    TestServer first;
    TestServer second;
    for (const auto* api : {&first.api(), &second.api()}) {
        EXPECT_EQ(api->Token.size(), 64u);
        EXPECT_EQ(api->Token.find_first_not_of("0123456789abcdef"), std::string::npos);
        EXPECT_NE(api->Token, api->LaunchSecret);
    }
    EXPECT_NE(first.api().Token, second.api().Token);
    EXPECT_EQ(first.api().BaseURL, "http://" + first.api().Host);
    EXPECT_TRUE(first.api().Host.starts_with("127.0.0.1:"));
}

// The server does not answer an unclean path itself, even when its clean form exists:
// "//api//health" gets a 301 to "/api/health". The query is put back unchanged behind the cleaned
// path.
TEST(PathCleaning, UncleanPathsRedirectPermanentlyKeepingTheQuery) {
    TestServer server;
    auto client = server.client();
    const std::pair<const char*, const char*> cases[] = {
        {"//api//health", "/api/health"},
        {"/static/./app.js?v=1", "/static/app.js?v=1"},
        {"/static/../index.html", "/index.html"},
        {"/a/b/../../", "/"},
    };
    for (const auto& [path, location] : cases) {
        auto result = client->Get(path);
        ASSERT_TRUE(result) << path;
        EXPECT_EQ(result->status, 301) << path;
        EXPECT_EQ(result->get_header_value("Location"), location) << path;
    }
}

// A ".." at the root is dropped, so "/../x" becomes "/x", whereas embeddedAssetPath refuses such a
// path outright. A trailing slash survives cleaning, and an empty path becomes "/".
TEST(PathCleaning, CleanForms) {
    const std::pair<const char*, const char*> cases[] = {
        {"/", "/"}, {"", "/"}, {"/a//b", "/a/b"}, {"/a/./b/", "/a/b/"}, {"/../x", "/x"}, {"/a/..", "/"},
    };
    for (const auto& [path, clean] : cases) EXPECT_EQ(cleanRequestPath(path), clean) << path;
}

} // namespace
} // namespace quorvel
