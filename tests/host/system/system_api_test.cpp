// /api/system over real HTTP: the answers that touch nothing on the desktop, and start at sign-in.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/autostart.h"
#include "platform/environment.h"
#include "system/system_api_fixture.h"
#include "text.h"

namespace quorvel {
namespace {

using testing::cyrillicLetters;
using testing::kWindowsHost;
using testing::SystemAPITest;

// Both requests use GET, which this route refuses with 405. Without a JSON content type the answer
// is 415 instead, so the content type is judged before the method.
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
    // These 19 bytes are valid JSON and trailing spaces keep them valid, so the two padded cases
    // differ in length alone: 8173 spaces make 8192 bytes, which still reach the action check,
    // while one more byte gives invalid json.
    const std::string unknown = R"({"action":"reboot"})";
    // The 81-letter title is one past the 80 letters accepted by the Linux notify test. Each
    // letter takes two bytes in UTF-8, so the limit counts letters, not bytes.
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
    // The outer value says the lookup worked, the inner one that an entry exists; hence the double
    // dereference below.
    ASSERT_TRUE(command->has_value());
    EXPECT_EQ(**command, "\"" + pathToUtf8(*executable) + "\"");
    if (!kWindowsHost) {
        // The fixture unset XDG_CONFIG_HOME, so the entry lands under the temporary home. The
        // exact list shows that switching on twice left one file.
        EXPECT_EQ(testing::filesBelow(home_.path() / ".config"),
                  (std::vector<std::string>{"autostart/quorvel.desktop"}));
    }
    // A missing enabled field counts as false, so this request removes the entry.
    expectAnswer(R"({"action":"autostart"})", 200, R"({"ok":true})");
    const auto after = platform::autoStartCommand();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->has_value());
}

} // namespace
} // namespace quorvel
