/*
 * Runs a server on a port the system picks (port 0) for the lifetime of one object, and builds
 * clients and token headers for it.
 */
#include "support/test_server.h"

#include <gtest/gtest.h>

namespace quorvel::testing {

TestServer::TestServer() {
    auto started = startServerAt(folder_.path(), "127.0.0.1:0");
    if (!started) {
        ADD_FAILURE() << "server did not start: " << started.error().message();
        std::abort();
    }
    running_ = std::move(*started);
}

// Stopping comes before folder_ is removed, since members are destroyed after this body.
TestServer::~TestServer() { running_.stop(); }

std::unique_ptr<httplib::Client> TestServer::client() const {
    auto client = std::make_unique<httplib::Client>(api().BaseURL);
    client->set_read_timeout(std::chrono::seconds(30));
    return client;
}

httplib::Headers TestServer::authorized(httplib::Headers extra) const {
    extra.emplace("X-Quorvel-Token", api().Token);
    return extra;
}

} // namespace quorvel::testing
