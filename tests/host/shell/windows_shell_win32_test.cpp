// The Windows shell's own places and the registry's argument checks (Wine provides both).
#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "platform/shortcuts.h"

namespace quorvel {
namespace {

TEST(ShellPlaces, WindowsFoldersComeFromTheShell) {
    const auto places = platform::shortcutPlaces();
    ASSERT_TRUE(places) << places.error().message();
    EXPECT_EQ(places->menuLink.filename(), "Quorvel.lnk");
    EXPECT_EQ(places->menuLink.parent_path().filename(), "Quorvel");
    EXPECT_TRUE(places->menuLink.is_absolute());
    ASSERT_TRUE(places->desktopLink);
    EXPECT_EQ(places->desktopLink->filename(), "Quorvel.lnk");
    if (places->taskbarLink) {
        EXPECT_EQ(places->taskbarLink->parent_path().filename(), "TaskBar");
    }
}

TEST(ShellRegistry, ZeroCharactersFailBeforeTheRegistry) {
    const auto result = platform::setCurrentUserRegistryString("Software\\Quorvel Tests", std::string("a\0b", 3), "x");
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().message(), "registry text contains a zero character");
}

} // namespace
} // namespace quorvel
