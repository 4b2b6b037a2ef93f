/*
 * Checks that the autostart-status action reports what is registered with the system at that
 * moment, not what the server was last told. The tests change the entry through the API, through
 * the platform functions or by editing the desktop file, then ask for the status over HTTP. Each
 * test starts without an entry because the fixture's teardown removes it.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>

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
    // Order matters, as each step starts from the entry the previous one left: "switched on again"
    // has to take over the other copy's entry.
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
        // A failed ASSERT inside a step or expectAnswer returns from that function alone, so the
        // loop has to stop itself before later steps run on a wrong state.
        if (HasFailure()) FAIL() << step.name;
    }
}

// The desktop's own off switches read as off, and switching on clears them.
TEST_F(SystemAPITest, AutostartSwitchedOffByTheDesktopReadsAsOff) {
    if (testing::kWindowsHost) GTEST_SKIP() << "desktop entries are the Linux form";
    const auto file = std::filesystem::path(std::getenv("HOME")) / ".config" / "autostart" / "quorvel.desktop";
    for (const char* mark : {"Hidden=true", "X-GNOME-Autostart-enabled=false", "Hidden = true"}) {
        expectAnswer(R"({"action":"autostart","enabled":true})", 200, R"({"ok":true})");
        std::string text;
        {
            std::ifstream in(file, std::ios::binary);
            text.assign(std::istreambuf_iterator<char>(in), {});
        }
        // The mark a desktop's settings write: an extra line, or the enabled key turned false.
        const auto enabled = text.find("X-GNOME-Autostart-enabled=true");
        // Replacing the line keeps the key from appearing twice with opposite values; the Hidden
        // marks are appended instead.
        if (std::string(mark).starts_with("X-GNOME") && enabled != std::string::npos) {
            text.replace(enabled, std::string("X-GNOME-Autostart-enabled=true").size(), mark);
        } else {
            text += std::string(mark) + "\n";
        }
        // The temporary stream closes at the end of this statement, so the text is on file before
        // the status request.
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        expectAnswer(kStatus, 200, "{\"enabled\":false,\"ok\":true}\n");
        if (HasFailure()) FAIL() << mark;
    }
    // The entry still carries the last mark here, so an enabled answer proves that switching on
    // removed it.
    expectAnswer(R"({"action":"autostart","enabled":true})", 200, R"({"ok":true})");
    expectAnswer(kStatus, 200, "{\"enabled\":true,\"ok\":true}\n");
}

// The enabled field belongs to the autostart action; sent with a status request it must register
// nothing.
TEST_F(SystemAPITest, AutostartStatusChangesNothing) {
    expectAnswer(R"({"action":"autostart-status","enabled":true})", 200, "{\"enabled\":false,\"ok\":true}\n");
    const auto command = platform::autoStartCommand();
    ASSERT_TRUE(command);
    EXPECT_FALSE(command->has_value());
}

} // namespace
} // namespace quorvel
