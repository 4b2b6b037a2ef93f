// /api/heartbeat and /api/window-closing on a real server, and which routes count as a sign of
// life: every answer is checked together with what it did to the heartbeat record.
#include <gtest/gtest.h>

#include <httplib.h>

#include "heartbeat.h"
#include "lifecycle/test_environment.h"
#include "server/server.h"

namespace quorvel {
namespace {

// Sends requests to a server started on a loopback port and checks two things for each: the HTTP
// answer and what the request left in the shared heartbeat record. One table covers the effect of
// each route on an empty record, the other whether a route cancels a closing notice that is
// already pending. All rows of a test use the same server and record, so each must reset the
// record before it sends.
enum class Effect { None, Touched, Closing };

struct RouteCase {
    const char* name;
    const char* method;
    std::string path;  // "{token}" is replaced by the run's token
    bool withToken;  // for /bridge.js: the launch cookie instead
    // Read for POST requests; the GET rows pass nullptr.
    const char* contentType;
    // 0 leaves the status unchecked: the row then asks just for some answer and for the effect on
    // the record.
    int status;
    Effect effect;
};

class LifecycleRoutes : public ::testing::Test {
protected:
    void SetUp() override {
        // Port 0 lets the system choose a free port, so requests have to take the address from
        // BaseURL.
        auto started = startServerAt(scratch_.path(), "127.0.0.1:0");
        ASSERT_TRUE(started) << started.error().message();
        server_ = std::move(*started);
    }
    void TearDown() override {
        // TearDown also runs after a failed assertion in SetUp, when server_ is still default-made
        // and stop may be empty.
        if (server_.stop) server_.stop();
    }

    // Turns a row into one request on a client of its own. The credentials come from the running
    // server, so rows can be written before the token is known.
    httplib::Result send(const RouteCase& c) {
        httplib::Client client(server_.api->BaseURL);
        httplib::Headers headers;
        if (c.withToken && c.path == "/bridge.js") {
            headers.emplace("Cookie", "qv_session=" + server_.api->LaunchSecret);
        } else if (c.withToken) {
            headers.emplace("X-Quorvel-Token", server_.api->Token);
        }
        std::string path = c.path;
        // 7 is the length of "{token}". The beacon row thus carries the real token in its query
        // and, with withToken false, no header.
        if (auto at = path.find("{token}"); at != std::string::npos) path.replace(at, 7, server_.api->Token);
        // The std::string makes this a comparison of text instead of pointers. Any method other
        // than GET is sent as a POST with the body "{}".
        if (std::string(c.method) == "GET") return client.Get(path, headers);
        return client.Post(path, headers, "{}", c.contentType);
    }

    testing::ScratchFolder scratch_;
    // Declared after scratch_ and so destroyed before it: the server's state goes before its
    // folder is removed.
    RunningServer server_;
};

TEST_F(LifecycleRoutes, AnswerAndRecordAsTheRouteTableSays) {
    const RouteCase cases[] = {
        {"heartbeat POST", "POST", "/api/heartbeat", true, "text/plain", 200, Effect::Touched},
        {"heartbeat POST needs no JSON type", "POST", "/api/heartbeat", true, "", 200, Effect::Touched},
        {"heartbeat GET", "GET", "/api/heartbeat", true, nullptr, 405, Effect::None},
        {"heartbeat without token", "POST", "/api/heartbeat", false, "text/plain", 401, Effect::None},
        {"closing POST", "POST", "/api/window-closing", true, "application/json", 200, Effect::Closing},
        {"closing by beacon, token in the query", "POST", "/api/window-closing?qv_token={token}", false,
         "application/json", 200, Effect::Closing},
        {"closing without JSON type", "POST", "/api/window-closing", true, "text/plain", 415, Effect::None},
        {"closing GET", "GET", "/api/window-closing", true, nullptr, 405, Effect::None},
        {"closing without token", "POST", "/api/window-closing", false, "application/json", 401, Effect::None},
        {"state refreshes the heartbeat once the guard passed", "GET", "/api/state", true, nullptr, 0, Effect::Touched},
        {"state without token does not", "GET", "/api/state", false, nullptr, 401, Effect::None},
        {"backups refresh the heartbeat", "GET", "/api/backups", true, nullptr, 0, Effect::Touched},
        {"the PIN route refreshes the heartbeat", "GET", "/api/pin", true, nullptr, 0, Effect::Touched},
        {"the system route does not", "POST", "/api/system", true, "application/json", 0, Effect::None},
        {"the bridge script is the page's first sign of life", "GET", "/bridge.js", true, nullptr, 200, Effect::Touched},
        {"the bridge script without the launch cookie is not", "GET", "/bridge.js", false, nullptr, 403, Effect::None},
    };
    auto& record = *server_.api->Heartbeat;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Without this, seen would stay true from an earlier row and the rows that expect no
        // effect would fail.
        record.Reset();
        auto answer = send(c);
        // Stops here when no HTTP answer came at all, because the checks below dereference answer.
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        if (c.status != 0) EXPECT_EQ(answer->status, c.status) << answer->body;
        if (answer->status == 405) EXPECT_EQ(answer->body, "method not allowed\n");
        if (answer->status == 200 && c.path.starts_with("/api/heartbeat")) EXPECT_EQ(answer->body, "{\"ok\":true}\n");
        // Read as soon as the answer is in, so a route has to update the record before it replies.
        const auto snapshot = record.Snapshot();
        switch (c.effect) {
        case Effect::None:
            // Checking seen is enough, since both a sign of life and a closing notice set it.
            EXPECT_FALSE(snapshot.seen);
            break;
        case Effect::Touched:
            EXPECT_TRUE(snapshot.seen);
            EXPECT_TRUE(snapshot.last);
            // The record was empty before the request, so a notice found here would mean that the
            // route had set one.
            EXPECT_FALSE(snapshot.closingAt);
            break;
        case Effect::Closing:
            EXPECT_TRUE(snapshot.seen);
            EXPECT_TRUE(snapshot.closingAt);
            break;
        }
    }
}

// Only the page's own reports of being shown cancel a closing notice; the requests a leaving page
// sends with it (its last save above all) refresh `last` but leave the notice standing.
TEST_F(LifecycleRoutes, OnlyHeartbeatAndBridgeCancelAPendingClosingNotice) {
    struct Case {
        RouteCase request;
        // Touch clears a pending notice, so the routes with false here must refresh last in some
        // other way.
        bool cancels;
    };
    const Case cases[] = {
        {{"heartbeat", "POST", "/api/heartbeat", true, "", 200, Effect::Touched}, true},
        {{"bridge script of a reloaded page", "GET", "/bridge.js", true, nullptr, 200, Effect::Touched}, true},
        {{"last save", "POST", "/api/state", true, "application/json", 0, Effect::Touched}, false},
        {{"state read", "GET", "/api/state", true, nullptr, 200, Effect::Touched}, false},
        {{"backups", "GET", "/api/backups", true, nullptr, 200, Effect::Touched}, false},
        {{"PIN state", "GET", "/api/pin", true, nullptr, 200, Effect::Touched}, false},
    };
    auto& record = *server_.api->Heartbeat;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.request.name);
        record.Reset();
        ASSERT_EQ(send({"", "POST", "/api/window-closing", true, "application/json", 200, Effect::Closing})->status, 200);
        const auto closing = record.Snapshot();
        // The notice must be pending first; otherwise an empty closingAt after the request would
        // pass for a cancellation.
        ASSERT_TRUE(closing.closingAt);
        auto answer = send(c.request);
        ASSERT_TRUE(answer) << httplib::to_string(answer.error());
        const auto after = record.Snapshot();
        // For the last save closingAt is still set, so the left side is false and matches cancels;
        // for a heartbeat it is empty and both sides are true.
        EXPECT_EQ(!after.closingAt.has_value(), c.cancels);
        // Reset emptied last and a closing notice does not fill it, so a value here comes from the
        // request under test.
        ASSERT_TRUE(after.last) << "every one of them is a sign of life";
    }
}

} // namespace
} // namespace quorvel
