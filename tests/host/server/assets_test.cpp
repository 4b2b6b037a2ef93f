// The embedded client files: path mapping, content types, methods, and the bridge script.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "server/assets.h"
#include "server/embedded_files.h"
#include "support/test_server.h"

namespace quorvel {
namespace {

using testing::TestServer;

// The result is only a name in the tree, not proof that such a file exists: "/static/" maps to
// "web/static", which no lookup finds. Empty and "." segments are dropped, while ".." or a
// backslash path gives nullopt, which a caller can tell apart from every string.
TEST(EmbeddedAssetPath, MapsRequestPathsOntoTheTree) {
    const std::pair<const char*, std::optional<std::string>> cases[] = {
        {"/", "web/index.html"},
        {"", "web/index.html"},
        {"/index.html", "web/index.html"},
        {"/static/app.js", "web/static/app.js"},
        {"/static//app.js", "web/static/app.js"},
        {"/static/./app.js", "web/static/app.js"},
        {"/static/", "web/static"},
        {"/bridge.js/", "web/bridge.js"},
        {"/static/..\\index.html", std::nullopt},
        {"/../index.html", std::nullopt},
        {"\\..\\secret", std::nullopt},
    };
    for (const auto& [path, expected] : cases) EXPECT_EQ(embeddedAssetPath(path), expected) << path;
}

// The type hangs on what follows the last dot of the file name, whatever its case. The dot in the
// folder "static.d" must not count, and an unknown or absent extension gives an empty string
// instead of a default type.
TEST(EmbeddedAssetPath, ContentTypesByExtension) {
    const std::pair<const char*, const char*> cases[] = {
        {"web/index.html", "text/html; charset=utf-8"},
        {"web/static/style.css", "text/css; charset=utf-8"},
        {"web/static/app.js", "text/javascript; charset=utf-8"},
        {"web/static/icon.svg", "image/svg+xml"},
        {"web/static/APP.JS", "text/javascript; charset=utf-8"},
        {"web/static.d/noextension", ""},
        {"web/archive.tar.unknownext", ""},
    };
    for (const auto& [name, type] : cases) EXPECT_EQ(contentTypeFor(name), type) << name;
}

TEST(EmbeddedFiles, CarryThePageAndEveryScriptItLoads) {
    const EmbeddedFile* page = findEmbeddedFile("web/index.html");
    ASSERT_NE(page, nullptr);
    EXPECT_NE(page->bytes.find("id=\"app\""), std::string_view::npos);
    // Every local asset the page links to must be embedded, or the page would load with a 404.
    std::string_view html = page->bytes;
    // Each round cuts one link out of the page: `static/app.js?v=1"` ends at the "?", so the
    // lookup asks for "web/static/app.js" without the query. If neither "?" nor a quote follows,
    // end is npos, the rest of the page is taken as the name and the next find ends the loop.
    for (std::size_t at = 0; (at = html.find("static/", at)) != std::string_view::npos;) {
        const std::size_t end = html.find_first_of("?\"", at);
        const std::string asset = "web/" + std::string(html.substr(at, end - at));
        EXPECT_NE(findEmbeddedFile(asset), nullptr) << asset;
        at = end;
    }
    EXPECT_EQ(findEmbeddedFile("web/static"), nullptr) << "folders are not files";
    EXPECT_NE(findEmbeddedFile("web/bridge.js"), nullptr);
}

// googletest builds a new fixture object for each test, so every test here talks to its own
// freshly started server.
class AssetRoutes : public ::testing::Test {
protected:
    TestServer server;
    // Declared after the server because its initializer calls server.client(). Members are
    // destroyed in reverse order, so the client is gone before the server stops.
    std::unique_ptr<httplib::Client> client = server.client();
};

TEST_F(AssetRoutes, ServesFilesWithTypesAndNoCaching) {
    auto page = client->Get("/index.html");
    ASSERT_TRUE(page);
    EXPECT_EQ(page->status, 200);
    EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
    EXPECT_EQ(page->get_header_value("Cache-Control"), "no-store, no-cache, must-revalidate");
    EXPECT_EQ(page->get_header_value("X-Content-Type-Options"), "nosniff");

    // The query plays no part in choosing the file: the answer must equal the embedded bytes of
    // web/static/app.js.
    auto script = client->Get("/static/app.js?v=1210-pin-recovery-2");
    ASSERT_TRUE(script);
    EXPECT_EQ(script->status, 200);
    EXPECT_EQ(script->get_header_value("Content-Type"), "text/javascript; charset=utf-8");
    EXPECT_EQ(script->body, std::string(findEmbeddedFile("web/static/app.js")->bytes));

    // HEAD has to give the same status and type as GET would, but no bytes of the file.
    auto head = client->Head("/static/icon.svg");
    ASSERT_TRUE(head);
    EXPECT_EQ(head->status, 200);
    EXPECT_EQ(head->get_header_value("Content-Type"), "image/svg+xml");
    EXPECT_TRUE(head->body.empty());
}

// Three different causes share one 404 answer: a path the mapping refuses ("%5C" decodes to a
// backslash), a folder, and a name that is not embedded. The 405 rows name files that do exist, so
// only the method can be the reason.
TEST_F(AssetRoutes, RefusalsOfThePageRoute) {
    const struct {
        const char* method;
        const char* path;
        int status;
        const char* body;
    } cases[] = {
        {"GET", "/static/..%5Cindex.html", 404, "404 page not found\n"},
        {"GET", "/static/", 404, "404 page not found\n"},
        {"GET", "/no-such-file.js", 404, "404 page not found\n"},
        {"POST", "/static/app.js", 405, "method not allowed\n"},
        {"DELETE", "/index.html", 405, "method not allowed\n"},
    };
    for (const auto& c : cases) {
        // Whatever is neither GET nor POST goes out as DELETE, so a row with another method needs
        // its own branch here.
        auto result = std::string(c.method) == "GET"    ? client->Get(c.path)
                      : std::string(c.method) == "POST" ? client->Post(c.path, "", "text/plain")
                                                        : client->Delete(c.path);
        ASSERT_TRUE(result) << c.path;
        EXPECT_EQ(result->status, c.status) << c.method << " " << c.path;
        EXPECT_EQ(result->body, c.body) << c.method << " " << c.path;
        EXPECT_EQ(result->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    }
}

// With the slash the request is answered from the embedded web/bridge.js and needs no cookie.
// Without it, "/bridge.js" is the generated script, which is refused unless the session cookie is
// sent.
TEST_F(AssetRoutes, TrailingSlashReachesTheStandByBridge) {
    auto result = client->Get("/bridge.js/");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, std::string(findEmbeddedFile("web/bridge.js")->bytes));
}

class BridgeScript : public ::testing::Test {
protected:
    // The session cookie comes second, behind an unrelated one, so the server has to pick it out
    // of a list. The headers are taken by value, which lets each case add its own without touching
    // the others.
    httplib::Headers withCookie(httplib::Headers extra = {}) const {
        extra.emplace("Cookie", "theme=dark; qv_session=" + server.api().LaunchSecret);
        return extra;
    }
    TestServer server;
    std::unique_ptr<httplib::Client> client = server.client();
};

TEST_F(BridgeScript, FirstRunCarriesTokenRuntimeAndNullState) {
    auto result = client->Get("/bridge.js", withCookie());
    ASSERT_TRUE(result);
    ASSERT_EQ(result->status, 200);
    EXPECT_EQ(result->get_header_value("Content-Type"), "application/javascript; charset=utf-8");
    EXPECT_EQ(result->get_header_value("Cache-Control"), "no-store");

    std::vector<std::string> lines;
    std::istringstream body(result->body);
    // getline runs before the size check, so a seventh line may be read and dropped, but six at
    // most are kept. The assertion below makes the fixed indexes valid.
    for (std::string line; std::getline(body, line) && lines.size() < 6;) lines.push_back(line);
    ASSERT_EQ(lines.size(), 6u);
    EXPECT_EQ(lines[0], "window.__QUORVEL_BOOT_STATE=null;");
    EXPECT_EQ(lines[1], "window.__QUORVEL_SECURITY_LOCKED=false;");
    EXPECT_EQ(lines[2], "window.__QUORVEL_PIN_ENABLED=false;");
    const std::string runtimePrefix = "window.__QUORVEL_RUNTIME=";
    ASSERT_TRUE(lines[3].starts_with(runtimePrefix));
    // Cuts the JSON out of the assignment by leaving off the prefix and the closing semicolon. The
    // prefix has 25 characters, so a 28-character line ending in "={};" would leave 28 - 25 - 1 =
    // 2 characters, "{}".
    const auto runtime = nlohmann::json::parse(lines[3].substr(runtimePrefix.size(), lines[3].size() - runtimePrefix.size() - 1));
    // Objects are compared by members, so their order is free but an extra or missing one fails.
    // The three escaped bytes are a UTF-8 em dash.
    EXPECT_EQ(runtime, (nlohmann::json{{"version", "v1.0.4"},
                                       {"productVersion", "1.0.4"},
                                       {"appVersion", "1.0.4"},
                                       {"productName", "Quorvel"},
                                       {"windowTitle", "Quorvel \xE2\x80\x94 1.0.4"},
                                       {"baseURL", server.api().BaseURL}}));
    EXPECT_EQ(lines[4], "window.__QUORVEL_API_TOKEN=\"" + server.api().Token + "\";");
    // Written without quotes because it is an expression the page evaluates, not a value the
    // server fills in.
    EXPECT_EQ(lines[5], "window.__QUORVEL_API_BASE=window.location.origin;");
    EXPECT_NE(result->body.find("__QUORVEL_WINDOW_LIFECYCLE_INSTALLED"), std::string::npos);
    EXPECT_TRUE(server.api().Heartbeat->Snapshot().seen) << "loading the page is a sign of life";
}

TEST_F(BridgeScript, RefusesCrossSiteWrongHostAndOtherMethods) {
    const struct {
        const char* name;
        httplib::Headers headers;
        bool post;
        int status;
        const char* body;
    } cases[] = {
        {"cross-site with spaces and mixed case", withCookie({{"Sec-Fetch-Site", "  Cross-SITE "}}), false, 403,
         "forbidden\n"},
        {"same-origin fetch site passes", withCookie({{"Sec-Fetch-Site", "same-origin"}}), false, 200, nullptr},
        {"localhost host", withCookie({{"Host", "localhost:80"}}), false, 403, "forbidden host\n"},
        {"post with cookie", withCookie(), true, 405, "method not allowed\n"},
    };
    for (const auto& c : cases) {
        // The accepted row marks the heartbeat as seen. Without a reset that mark would carry over
        // and fail the refusals after it.
        server.api().Heartbeat->Reset();
        auto result = c.post ? client->Post("/bridge.js", c.headers, std::string(), "text/plain") : client->Get("/bridge.js", c.headers);
        ASSERT_TRUE(result) << c.name;
        EXPECT_EQ(result->status, c.status) << c.name;
        // A null body marks the row that is let through; its script is not compared, and its
        // heartbeat is expected to change.
        if (c.body != nullptr) {
            EXPECT_EQ(result->body, c.body) << c.name;
            EXPECT_FALSE(server.api().Heartbeat->Snapshot().seen) << c.name << ": refusals have no side effect";
        }
    }
}

} // namespace
} // namespace quorvel
