// /api/system's desktop work on the Linux desktop: the file manager and the message programs are
// stand-ins on PATH that record how they were started.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "system/system_api_fixture.h"

namespace quorvel {
namespace {

using testing::cyrillicLetters;
using testing::SystemAPITest;

TEST_F(SystemAPITest, OpenShowsTheDataFolderOrTheLogFolder) {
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
    environment_.set("PATH", home_.path().string());
    auto result = post(R"({"action":"open"})");
    ASSERT_TRUE(result);
    EXPECT_EQ(result->status, 500);
    EXPECT_NE(result->body.find("xdg-open"), std::string::npos) << result->body;
    EXPECT_TRUE(result->body.ends_with("\n"));
}

TEST_F(SystemAPITest, NotifyShowsTrimmedTextVerbatim) {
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

// The answer comes after the notifier ran and says which failed: none installed, each one
// failing, a notifier without an answer in time, or a message box still on screen (shown).
TEST_F(SystemAPITest, NotifyAnswersWithTheNotifiersVerdict) {
    const std::string body = R"({"action":"notify","title":"Quorvel: проверка","message":"Полить цветы"})";
    const auto onlyStandIns = [&] { environment_.set("PATH", programs_.folder().string()); };
    const auto program = [&](const std::string& name, const std::string& script) {
        const auto file = programs_.folder() / name;
        testing::writeFile(file, "#!/bin/sh\n" + script + "\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    };
    onlyStandIns();
    std::filesystem::remove(programs_.folder() / "notify-send");
    expectAnswer(body, 500, "no notifier found (notify-send, zenity or xmessage)\n");

    for (const char* name : {"notify-send", "zenity", "xmessage"}) programs_.add(name, 1);
    expectAnswer(body, 500,
                 "notification not shown: notify-send: exit status 1; zenity: exit status 1; xmessage: exit status 1\n");

    // zenity's box stays while it is shown: still running after the settling time, it was shown.
    program("zenity", "exec /bin/sleep 30");
    const auto started = std::chrono::steady_clock::now();
    expectAnswer(body, 200, R"({"ok":true})");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(4));

    // notify-send returns once the message is handed over; one that hangs is ended at the limit.
    program("notify-send", "exec /bin/sleep 30");
    std::filesystem::remove(programs_.folder() / "zenity");
    std::filesystem::remove(programs_.folder() / "xmessage");
    expectAnswer(body, 500, "notification not shown: notify-send: no answer in time\n");
}

} // namespace
} // namespace quorvel
