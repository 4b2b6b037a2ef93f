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

} // namespace
} // namespace quorvel
