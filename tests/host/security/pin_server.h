// A server started on demand in a temporary data folder, for tests of /api/pin and the lock gate,
// with a temporary home folder (shortcuts and the Linux data-protection key live below it).
#pragma once

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "security/security_manager.h"
#include "server/server.h"
#include "shell/scoped_environment.h"
#include "support/temp_folder.h"

namespace quorvel::testing {

inline constexpr char kLockedBody[] = "{\"ok\":false,\"locked\":true,\"error\":\"PIN required\"}\n";

class PinServer : public ::testing::Test {
protected:
    void SetUp() override {
        // Shortcuts and the Linux data-protection key go below the home folder: use the test's own.
        environment_.set("HOME", home_.path().string());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) environment_.unset(name);
    }
    void TearDown() override {
        if (running_) running_->stop();
    }

    [[nodiscard]] std::filesystem::path dataDir() const { return data_.path() / "Data"; }

    // Sets a PIN up the way an earlier run would have, without the server.
    std::string presetPin(const std::string& pin) {
        auto manager = newSecurityManager(dataDir());
        EXPECT_TRUE(manager) << manager.error().message();
        auto code = (*manager)->setup(pin);
        EXPECT_TRUE(code) << code.error().message();
        return code.value_or("");
    }

    void start() {
        auto started = startServerAt(data_.path(), "127.0.0.1:0");
        ASSERT_TRUE(started) << started.error().message();
        running_ = std::move(*started);
        client_ = std::make_unique<httplib::Client>(running_->api->BaseURL);
        client_->set_read_timeout(std::chrono::seconds(60));
    }

    [[nodiscard]] httplib::Headers token() const { return {{"X-Quorvel-Token", running_->api->Token}}; }

    httplib::Result post(const std::string& path, const std::string& body) {
        return client_->Post(path, token(), body, "application/json");
    }
    httplib::Result pin(const nlohmann::json& body) { return post("/api/pin", body.dump()); }

    nlohmann::json securityStatus() {
        auto result = client_->Get("/api/pin", token());
        EXPECT_TRUE(result && result->status == 200);
        return result ? nlohmann::json::parse(result->body)["security"] : nlohmann::json();
    }

    testing::ScopedEnvironment environment_;
    TempFolder home_;
    TempFolder data_;
    std::optional<RunningServer> running_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace quorvel::testing
