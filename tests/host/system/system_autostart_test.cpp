#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "system_api_fixture.h"

namespace quorvel {
namespace {

using testing::SystemAPITest;

constexpr const char* kStatus = R"({"action":"autostart-status"})";

TEST_F(SystemAPITest, AutostartStatusReadsTheSystemsEntry) {
    struct Step {
        const char* name;
        std::function<void()> change;
        const char* answer;
    };
    const Step steps[] = {
        {"never registered", [] {}, "{\"enabled\":false,\"ok\":true}\n"},
        {"switched on", [this] { expectAnswer(R"({"action":"autostart","enabled":true})", 200, R"({"ok":true})"); },
         "{\"enabled\":true,\"ok\":true}\n"},
        // Another copy's entry starts nothing of ours.
        {"another copy", [] { ASSERT_TRUE(platform::enableAutoStart(std::filesystem::path("elsewhere") / "quorvel")); },
         "{\"enabled\":false,\"ok\":true}\n"},
        {"switched on again", [this] { expectAnswer(R"({"action":"autostart","enabled":true})", 200, R"({"ok":true})"); },
         "{\"enabled\":true,\"ok\":true}\n"},
        {"removed outside", [] { ASSERT_TRUE(platform::disableAutoStart()); }, "{\"enabled\":false,\"ok\":true}\n"},
    };
    for (const auto& step : steps) {
        step.change();
        expectAnswer(kStatus, 200, step.answer);
        if (HasFailure()) FAIL() << step.name;
    }
}

TEST_F(SystemAPITest, AutostartStatusChangesNothing) {
    expectAnswer(R"({"action":"autostart-status","enabled":true})", 200, "{\"enabled\":false,\"ok\":true}\n");
    const auto command = platform::autoStartCommand();
    ASSERT_TRUE(command);
    EXPECT_FALSE(command->has_value());
}

} // namespace
} // namespace quorvel
