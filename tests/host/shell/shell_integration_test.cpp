/*
 * Checks which executable the shortcuts point to, how the links are written, that empty
 * notifications are refused, and that the sign-in entry can be switched on and off repeatedly. The
 * shortcut tests pass explicit link places inside a temporary folder, so the real menu, desktop
 * and taskbar stay out of play. The same tests run on Windows and Linux: kWindowsHost picks the
 * link name and whether a link is checked as a binary shell link or as a desktop entry. The
 * sign-in tests redirect HOME and also switch the entry off afterwards, because a registry entry
 * does not live below HOME.
 */
#include "shell_integration.h"

#include <gtest/gtest.h>

#include "platform/autostart.h"
#include "platform/environment.h"
#include "shell/scoped_environment.h"
#include "support/temp_folder.h"
#include "text.h"

namespace quorvel {
namespace {

using testing::filesBelow;
using testing::kWindowsHost;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

std::filesystem::path runningExecutable() {
    auto path = platform::executablePath();
    EXPECT_TRUE(path);
    return path.value_or(std::filesystem::path());
}

// Shell links are binary: a 0x4C header size, then the shell-link class id.
void expectShellLink(const std::filesystem::path& link) {
    const std::string bytes = readFile(link);
    // Twenty bytes cover the 4-byte header size and the 16-byte class id. A failed assertion
    // leaves this helper alone, and the calling test goes on.
    ASSERT_GE(bytes.size(), 20U) << link;
    // The explicit length keeps the zero bytes, which would otherwise end the string after its
    // first character.
    EXPECT_EQ(bytes.substr(0, 4), std::string("\x4C\0\0\0", 4)) << link;
    EXPECT_EQ(bytes.substr(4, 4), std::string("\x01\x14\x02\0", 4)) << link;
}

void expectDesktopEntry(const std::filesystem::path& entry, const std::string& exec, const std::string& folder) {
    const std::string text = readFile(entry);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nName=Quorvel\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=" + exec + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPath=" + folder + "\n"), std::string::npos) << text;
}

// On Windows the check stops at the link's header and does not compare the target; on Linux both
// the quoted target and its folder are compared.
void expectShortcut(const std::filesystem::path& link, const std::filesystem::path& target) {
    if (kWindowsHost) {
        expectShellLink(link);
    } else {
        expectDesktopEntry(link, "\"" + target.string() + "\"", target.parent_path().string());
    }
}

TEST(ShortcutTarget, PrefersTheUserCopyThenTheAppCopyThenTheRunningExecutable) {
    TempFolder data;
    const std::string name(platform::executableFileName());
    // The data folder is still empty, so neither copy exists and the last choice applies.
    EXPECT_EQ(preferredShortcutTarget(data.path()), runningExecutable());

    std::filesystem::create_directories(data.path() / "UserApp" / name);  // a folder never counts
    EXPECT_EQ(preferredShortcutTarget(data.path()), runningExecutable());
    writeFile(data.path() / "App" / name, "app");
    EXPECT_EQ(preferredShortcutTarget(data.path()), data.path() / "App" / name);
    // The folder has to go first, because a file cannot be written under a name that a folder
    // holds. The app copy stays, so the last check shows the user copy winning over it.
    std::filesystem::remove_all(data.path() / "UserApp");
    writeFile(data.path() / "UserApp" / name, "user app");
    EXPECT_EQ(preferredShortcutTarget(data.path()), data.path() / "UserApp" / name);
}

class ShortcutsTest : public ::testing::Test {
protected:
    // Builds paths without creating anything, so each test decides which folders exist beforehand.
    // Repeated calls give equal paths.
    [[nodiscard]] platform::ShortcutPlaces places() const {
        const auto link = std::string(kWindowsHost ? "Quorvel.lnk" : "quorvel.desktop");
        return {.menuLink = places_.path() / "Programs" / "Quorvel" / link,
                .desktopLink = places_.path() / "Desktop" / link,
                .taskbarLink = places_.path() / "Pinned" / "TaskBar" / link};
    }

    TempFolder data_;
    TempFolder places_;
};

TEST_F(ShortcutsTest, MenuDesktopAndTaskbarCopy) {
    std::filesystem::create_directories(places_.path() / "Desktop");
    writeFile(places().menuLink, "an old link");  // overwritten
    const auto result = createApplicationShortcutsAt(places(), data_.path(), TaskbarCopy::Create);
    ASSERT_TRUE(result) << result.error().message();
    expectShortcut(places().menuLink, runningExecutable());
    expectShortcut(*places().desktopLink, runningExecutable());
    // The taskbar link must match the menu link byte for byte, and its folder was not made by the
    // test.
    EXPECT_EQ(readFile(*places().taskbarLink), readFile(places().menuLink));
}

TEST_F(ShortcutsTest, TargetsTheUserCopyWithItsFolder) {
    const auto target = data_.path() / "UserApp" / std::string(platform::executableFileName());
    writeFile(target, "user app");
    const auto result = createApplicationShortcutsAt(places(), data_.path(), TaskbarCopy::Skip);
    ASSERT_TRUE(result) << result.error().message();
    expectShortcut(places().menuLink, target);
    EXPECT_FALSE(std::filesystem::exists(*places().taskbarLink));
}

TEST_F(ShortcutsTest, DesktopAndTaskbarFailuresAreIgnoredButTheMenuLinkIsNot) {
    // A file where a folder should be makes the write fail for every user, administrators included.
    writeFile(places_.path() / "blocked", "");
    // The menu place stays usable at first, so both optional links fail while the call still
    // succeeds. Moving the menu link below the same file then turns the result into a failure.
    auto blocked = places();
    blocked.desktopLink = places_.path() / "blocked" / "Quorvel.lnk";
    blocked.taskbarLink = places_.path() / "blocked" / "TaskBar" / "Quorvel.lnk";
    const auto result = createApplicationShortcutsAt(blocked, data_.path(), TaskbarCopy::Create);
    ASSERT_TRUE(result) << result.error().message();
    EXPECT_TRUE(std::filesystem::exists(blocked.menuLink));

    blocked.menuLink = places_.path() / "blocked" / "Quorvel" / "Quorvel.lnk";
    EXPECT_FALSE(createApplicationShortcutsAt(blocked, data_.path(), TaskbarCopy::Create));
}

TEST(ShellNotification, EmptyTitleOrMessageIsRefused) {
    for (const auto& [title, message] : {std::pair{"", "text"}, std::pair{"title", ""}, std::pair{"", ""}}) {
        const auto result = showSystemNotification(title, message);
        ASSERT_FALSE(result);
        // The message is compared as well, so a refusal for another reason, such as no
        // notification program being found, would not pass.
        EXPECT_EQ(result.error().message(), "empty notification");
    }
}

class ShellAutoStart : public ::testing::Test {
protected:
    void SetUp() override {
        environment_.set("HOME", home_.path().string());
        environment_.unset("XDG_CONFIG_HOME");
    }
    // Wine runs Run-key entries when its session starts: never leave one behind.
    void TearDown() override { (void)setAutoStart(false); }

    // TearDown runs before the members are destroyed, so the entry is switched off while HOME
    // still points at the temporary folder.
    testing::ScopedEnvironment environment_;
    TempFolder home_;
};

TEST_F(ShellAutoStart, OnTwiceLeavesOneEntryAndOffNeedsNone) {
    ASSERT_TRUE(setAutoStart(false)) << "nothing registered yet";
    ASSERT_TRUE(setAutoStart(true));
    ASSERT_TRUE(setAutoStart(true));
    const auto command = platform::autoStartCommand();
    ASSERT_TRUE(command) << command.error().message();
    // The outer result tells whether the lookup worked, the inner optional whether a command is
    // registered; after switching off, the lookup still succeeds with an empty optional.
    ASSERT_TRUE(command->has_value());
    EXPECT_EQ(**command, "\"" + pathToUtf8(runningExecutable()) + "\"");
    if (!kWindowsHost) {
        // The whole home folder is listed, so a second entry under another name would show up too.
        EXPECT_EQ(filesBelow(home_.path()), std::vector<std::string>{".config/autostart/quorvel.desktop"});
        const std::string text = readFile(home_.path() / ".config/autostart/quorvel.desktop");
        EXPECT_NE(text.find("\nX-GNOME-Autostart-enabled=true\n"), std::string::npos) << text;
    }
    ASSERT_TRUE(setAutoStart(false));
    const auto after = platform::autoStartCommand();
    ASSERT_TRUE(after);
    EXPECT_FALSE(after->has_value());
    ASSERT_TRUE(setAutoStart(false));
}

} // namespace
} // namespace quorvel
