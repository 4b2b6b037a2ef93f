// What every answer of the server holds however the request was framed: Range is ignored, so an
// API answer, the bridge script and the page always come whole.
#include <gtest/gtest.h>

#include "support/test_server.h"

namespace quorvel {
namespace {

TEST(WholeAnswers, RangeIsIgnoredOnApiBridgeAndPage) {
    testing::TestServer server;
    auto client = server.client();
    const httplib::Headers launchCookie{{"Cookie", "qv_session=" + server.api().LaunchSecret}};
    struct Case {
        const char* name;
        std::string path;
        httplib::Headers headers;
    };
    const Case cases[] = {
        {"health", "/api/health", {}},
        {"state", "/api/state", server.authorized()},
        {"pin", "/api/pin", server.authorized()},
        {"bridge", "/bridge.js", launchCookie},
        {"page", "/", {}},
        {"asset", "/static/app.js", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto whole = client->Get(c.path, c.headers);
        ASSERT_TRUE(whole);
        ASSERT_EQ(whole->status, 200);
        for (const char* range : {"bytes=0-3", "bytes=2-", "bytes=-2", "bytes=0-1,4-5"}) {
            auto headers = c.headers;
            headers.emplace("Range", range);
            auto ranged = client->Get(c.path, headers);
            ASSERT_TRUE(ranged);
            EXPECT_EQ(ranged->status, 200) << range;
            EXPECT_FALSE(ranged->has_header("Content-Range")) << range;
            if (c.path != "/bridge.js") EXPECT_EQ(ranged->body, whole->body) << range;
            else EXPECT_EQ(ranged->body.size(), whole->body.size()) << range;
        }
    }
}

} // namespace
} // namespace quorvel
