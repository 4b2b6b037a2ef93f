// /api/system over real HTTP. On Linux the desktop programs are stand-ins on PATH that record how
// they were started; under Wine, where explorer.exe and message boxes are real, only the answers
// that touch nothing are checked.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/autostart.h"
#include "platform/environment.h"
#include "shell/scoped_environment.h"
#include "support/test_server.h"
#include "text.h"

namespace quorvel {
namespace {

using testing::kWindowsHost;

std::string cyrillicLetters(std::size_t count) {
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

TEST_F(SystemAPITest, GuardAnswersBeforeTheMethodCheck) {
    auto bare = client_->Get("/api/system", server_.authorized());
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->status, 415);
    auto json = client_->Get("/api/system", server_.authorized({{"Content-Type", "application/json"}}));
    ASSERT_TRUE(json);
    EXPECT_EQ(json->status, 405);
    EXPECT_EQ(json->body, "method not allowed\n");
}

TEST_F(SystemAPITest, RefusesWhatItCannotDoWithoutTouchingTheDesktop) {
    const std::string unknown = R"({"action":"reboot"})";
    const struct {
        const char* name;
        std::string body;
        const char* text;
    } cases[] = {
        {"not json", "{", "invalid json\n"},
        {"not an object", R"(["open"])", "invalid json\n"},
        {"action of the wrong type", R"({"action":1})", "invalid json\n"},
        {"enabled as text", R"({"action":"autostart","enabled":"true"})", "invalid json\n"},
        {"8193 bytes", unknown + std::string(8193 - unknown.size(), ' '), "invalid json\n"},
        {"8192 bytes", unknown + std::string(8192 - unknown.size(), ' '), "unsupported action\n"},
        {"unknown action", unknown, "unsupported action\n"},
        {"no action", "{}", "unsupported action\n"},
        {"action in another case", R"({"action":"Open"})", "unsupported action\n"},
        {"title of spaces", R"({"action":"notify","title":"   ","message":"Water the plants"})",
         "invalid notification\n"},
        {"no message", R"({"action":"notify","title":"Reminder"})", "invalid notification\n"},
        {"81 letters of title",
         R"({"action":"notify","title":")" + cyrillicLetters(81) + R"(","message":"x"})", "invalid notification\n"},
        {"241 letters of message",
         R"({"action":"notify","title":"x","message":")" + cyrillicLetters(241) + R"("})", "invalid notification\n"},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.name);
        expectAnswer(item.body, 400, item.text);
    }
    if (!kWindowsHost) {
        EXPECT_FALSE(programs_.ran("xdg-open"));
        EXPECT_FALSE(programs_.ran("notify-send"));
    }
}

TEST_F(SystemAPITest, AutostartSwitchesOnOnceAndOffEvenWhenNeverOn) {
    expectAnswer(R"({"action":"autostart","enabled":false})", 200, R"({"ok":true})");
    expectAnswer(R"({"action":"autostart","enabled":true})", 200, R"({"ok":true})");
    expectAnswer(R"({"action":"autostart","enabled":true})", 200, R"({"ok":true})");
    const auto executable = platform::executablePath();
    ASSERT_TRUE(executable);
    const auto command = platform::autoStartCommand();
    ASSERT_TRUE(command) << command.error().message();
    ASSERT_TRUE(command->has_value());
    EXPECT_EQ(**command, "\"" + pathToUtf8(*executable) + "\"");
    if (!kWindowsHost) {
        EXPECT_EQ(testing::filesBelow(home_.path() / ".config"),
                  (std::vector<std::string>{"autostart/quorvel.desktop"}));
    }
    expectAnswer(R"({"action":"autostart"})", 200, R"({"ok":true})");
    const auto after = platform::autoStartCommand();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->has_value());
}

TEST_F(SystemAPITest, OpenShowsTheDataFolderOrTheLogFolder) {
    if (kWindowsHost) GTEST_SKIP() << "explorer.exe is the real one under Wine";
    const auto& api = server_.api();
    const auto logs = api.AppBase / "Logs";
    std::filesystem::remove_all(logs);
    const struct {
        const char* body;
        std::filesystem::path folder;
    } cases[] = {
        {R"({"action":"open"})", api.DataDir},
        {R"({"action":"open","target":"Logs"})", api.DataDir},
        {R"({"action":"open","target":"data"})", api.DataDir},
        {R"({"action":"open","target":"logs"})", logs},
    };
    for (const auto& item : cases) {
        SCOPED_TRACE(item.body);
        std::filesystem::remove(programs_.folder() / "xdg-open.args");
        auto result = post(item.body);
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, 200);
        EXPECT_EQ(result->body, R"({"ok":true})");
        EXPECT_EQ(result->get_header_value("Content-Type"), "application/json; charset=utf-8");
        const auto arguments = programs_.waitForArguments("xdg-open");
        ASSERT_TRUE(arguments);
        EXPECT_EQ(*arguments, std::vector<std::string>{item.folder.string()});
    }
    EXPECT_TRUE(std::filesystem::is_directory(logs));
}

TEST_F(SystemAPITest, OpenReportsAFileManagerThatCannotStart) {
    if (kWindowsHost) GTEST_SKIP() << "explorer.exe is the real one under Wine";
    environment_.set("PATH", home_.path().string());
    auto result = post(R"({"action":"open"})");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500);
    EXPECT_NE(result->body.find("xdg-open"), std::string::npos) << result->body;
    EXPECT_TRUE(result->body.ends_with("\n"));
}

TEST_F(SystemAPITest, NotifyShowsTrimmedTextVerbatim) {
    if (kWindowsHost) GTEST_SKIP() << "message boxes are real under Wine";
    const std::string title = cyrillicLetters(80);
    const std::string message = "--urgency=critical $(touch x); `id` \"quoted\"";
    const nlohmann::json body{{"action", "notify"}, {"title", "  " + title + "\t"}, {"message", "\n" + message + " "}};
    auto result = post(body.dump());
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 200);
    EXPECT_EQ(result->body, R"({"ok":true})");
    const auto arguments = programs_.waitForArguments("notify-send");
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, (std::vector<std::string>{"--app-name=Quorvel", "--expire-time=7000", "--", title, message}));
}

} // namespace
} // namespace quorvel
