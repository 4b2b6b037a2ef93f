// The Windows shell's own places and the registry's argument checks (Wine provides both).
#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "platform/shortcuts.h"
#include "platform/win32/win32.h"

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

// The programs the host starts are taken from the system's folders by full path, never looked up in
// the current folder or on PATH, where a planted file of the same name could stand in.
TEST(SystemPrograms, ComeFromTheWindowsFoldersByFullPath) {
    wchar_t windows[MAX_PATH] = {};
    const UINT length = ::GetSystemWindowsDirectoryW(windows, MAX_PATH);
    ASSERT_GT(length, 0u);
    const auto explorer = platform::win32::systemProgram(platform::win32::ProgramFolder::WindowsFolder, L"explorer.exe");
    ASSERT_TRUE(explorer) << explorer.error().message();
    EXPECT_EQ(*explorer, std::filesystem::path(std::wstring(windows, length)) / L"explorer.exe");
    EXPECT_TRUE(std::filesystem::exists(*explorer));

    const auto taskkill = platform::win32::systemProgram(platform::win32::ProgramFolder::SystemFolder, L"taskkill.exe");
    ASSERT_TRUE(taskkill) << taskkill.error().message();
    EXPECT_TRUE(taskkill->is_absolute());
    EXPECT_EQ(taskkill->filename(), L"taskkill.exe");
}

} // namespace
} // namespace quorvel
