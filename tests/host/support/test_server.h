// A real local API server on 127.0.0.1 in a temporary data folder, for tests that speak HTTP to it.
#pragma once

#include <httplib.h>

#include <memory>

#include "heartbeat.h"
#include "server/server.h"
#include "support/temp_folder.h"

namespace quorvel::testing {

class TestServer {
public:
    TestServer();
    ~TestServer();

    [[nodiscard]] const LocalAPI& api() const { return *running_.api; }
    [[nodiscard]] const std::filesystem::path& dataFolder() const { return folder_.path(); }
    // A client of the server's base address (it sends Host "127.0.0.1:<port>").
    [[nodiscard]] std::unique_ptr<httplib::Client> client() const;
    // The token header of this run.
    [[nodiscard]] httplib::Headers authorized(httplib::Headers extra = {}) const;

private:
    TempFolder folder_;
    RunningServer running_;
};

} // namespace quorvel::testing
