// Setting a PIN up through /api/pin. The route also creates the application shortcuts, which on
// Windows would land in the real Start menu; the Linux desktop keeps them below the test's home.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <regex>

#include "security/pin_server.h"

namespace quorvel {
namespace {

using testing::PinServer;

TEST_F(PinServer, SetupThroughTheRoute) {
    start();
    const struct {
        const char* pin;
        int status;
        const char* error;
    } refusals[] = {
        {"123", 400, "PIN must contain 4 to 12 digits\n"},
        {"1234567890123", 400, "PIN must contain 4 to 12 digits\n"},
        {"12a4", 400, "PIN must contain digits only\n"},
    };
    for (const auto& item : refusals) {
        auto result = pin({{"action", "setup"}, {"pin", item.pin}});
        ASSERT_TRUE(result);
        EXPECT_EQ(result->status, item.status) << item.pin;
        EXPECT_EQ(result->body, item.error) << item.pin;
    }
    EXPECT_FALSE(std::filesystem::exists(dataDir() / "security.dat"));

    auto setup = pin({{"action", "setup"}, {"pin", "000000000000"}});
    ASSERT_TRUE(setup);
    ASSERT_EQ(setup->status, 200) << setup->body;
    const auto answer = nlohmann::json::parse(setup->body);
    EXPECT_EQ(answer["ok"], true);
    EXPECT_TRUE(std::regex_match(answer["recoveryCode"].get<std::string>(),
                                 std::regex("^[A-Z2-7]{6}(-[A-Z2-7]{6}){3}$")));
    EXPECT_TRUE(std::filesystem::exists(dataDir() / "security.dat"));
    EXPECT_TRUE(std::filesystem::exists(home_.path() / ".local/share/applications/quorvel.desktop"));
    EXPECT_EQ(securityStatus()["unlocked"], true) << "setup leaves the host unlocked";

    // Setup while unlocked replaces the PIN.
    ASSERT_EQ(pin({{"action", "setup"}, {"pin", "4321"}})->status, 200);
    ASSERT_EQ(pin({{"action", "lock"}})->status, 200);
    EXPECT_EQ(pin({{"action", "unlock"}, {"pin", "000000000000"}})->status, 401);
    EXPECT_EQ(pin({{"action", "unlock"}, {"pin", "4321"}})->status, 200);
}

} // namespace
} // namespace quorvel
