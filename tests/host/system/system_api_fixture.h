// A real server in a temporary data folder for /api/system tests, with a temporary home folder
// and, on the Linux desktop, stand-in xdg-open and notify-send programs first on PATH.
#pragma once

#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "shell/scoped_environment.h"
#include "support/test_server.h"

namespace quorvel::testing {

inline std::string cyrillicLetters(std::size_t count) {
    std::string text;
    for (std::size_t index = 0; index < count; ++index) text += "ж";
    return text;
}

class SystemAPITest : public ::testing::Test {
protected:
    void SetUp() override {
        environment_.set("HOME", home_.path().string());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) environment_.unset(name);
        if (!kWindowsHost) {
            for (const char* name : {"xdg-open", "notify-send"}) programs_.add(name);
            environment_.set("PATH", programs_.folder().string() + ":/usr/bin:/bin");
        }
        client_ = server_.client();
    }
    void TearDown() override {
        // Wine runs Run-key entries when its session starts: never leave one behind.
        (void)platform::disableAutoStart();
    }

    httplib::Result post(const std::string& body) {
        return client_->Post("/api/system", server_.authorized(), body, "application/json");
    }
    void expectAnswer(const std::string& body, int status, const std::string& text) {
        auto result = post(body);
        ASSERT_TRUE(result) << body.substr(0, 80);
        EXPECT_EQ(result->status, status) << body.substr(0, 80);
        EXPECT_EQ(result->body, text) << body.substr(0, 80);
    }

    testing::ScopedEnvironment environment_;
    testing::TempFolder home_;
    testing::FakePrograms programs_;
    testing::TestServer server_;
    std::unique_ptr<httplib::Client> client_;
};

} // namespace quorvel::testing
