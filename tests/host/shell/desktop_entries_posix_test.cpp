// The Linux desktop's shortcuts, sign-in entry, file manager and messages below a temporary home
// folder, with stand-in programs on PATH where a real one would show something.
#include "shell_integration.h"

#include <gtest/gtest.h>

#include "platform/environment.h"
#include "platform/process.h"
#include "shell/scoped_environment.h"
#include "support/missing_tool.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

using testing::filesBelow;
using testing::readFile;
using testing::TempFolder;
using testing::writeFile;

// A failed lookup is recorded as a test failure and gives an empty path, so the caller's
// comparison still runs and reports instead of dereferencing an empty result.
std::filesystem::path runningExecutable() {
    auto path = platform::executablePath();
    EXPECT_TRUE(path);
    return path.value_or(std::filesystem::path());
}

// Each key is searched for with a line break on both sides, so it must fill a whole line. The
// target is compared unescaped, so pass a path without characters that an entry has to escape:
// /opt/q/quorvel must give Exec="/opt/q/quorvel" and Path=/opt/q.
void expectDesktopEntry(const std::filesystem::path& entry, const std::filesystem::path& target) {
    const std::string text = readFile(entry);
    EXPECT_TRUE(text.starts_with("[Desktop Entry]\n")) << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nName=Quorvel\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nExec=\"" + target.string() + "\"\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\nPath=" + target.parent_path().string() + "\n"), std::string::npos) << text;
}

// The Linux desktop's places follow the XDG rules below a temporary home folder.
class LinuxDesktop : public ::testing::Test {
protected:
    // With both XDG variables gone, the places fall back to .config and .local/share below the
    // temporary home, so the settings of the user running the tests cannot redirect them.
    void SetUp() override {
        environment_.set("HOME", home_.path().string());
        for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME"}) environment_.unset(name);
    }

    testing::ScopedEnvironment environment_;
    TempFolder home_;
    TempFolder data_;
};

TEST_F(LinuxDesktop, ShortcutsGoToTheMenuAndAnExistingDesktopOnly) {
    ASSERT_TRUE(createApplicationShortcuts(data_.path(), TaskbarCopy::Create));
    EXPECT_EQ(filesBelow(home_.path()), std::vector<std::string>{".local/share/applications/quorvel.desktop"})
        << "no desktop folder: none is made, and there is no taskbar copy";

    std::filesystem::create_directories(home_.path() / "Desktop");
    ASSERT_TRUE(createApplicationShortcuts(data_.path(), TaskbarCopy::Create));
    // The list is sorted by bytes, so ".local" comes before "Desktop". Comparing it whole also
    // shows that asking for a taskbar copy added no third file.
    EXPECT_EQ(filesBelow(home_.path()), (std::vector<std::string>{".local/share/applications/quorvel.desktop",
                                                                  "Desktop/quorvel.desktop"}));
    expectDesktopEntry(home_.path() / "Desktop/quorvel.desktop", runningExecutable());
}

TEST_F(LinuxDesktop, DesktopFolderFromTheUserDirsAndDataHomeFromTheEnvironment) {
    if (!platform::findOnPath("xdg-user-dir")) QUORVEL_MISSING_TOOL("xdg-user-dir is not installed");
    writeFile(home_.path() / ".config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Рабочий стол\"\n");
    std::filesystem::create_directories(home_.path() / "Рабочий стол");
    // Both folders exist, so the configured one has to win over the plain "Desktop" rather than be
    // the one candidate left.
    std::filesystem::create_directories(home_.path() / "Desktop");
    environment_.set("XDG_DATA_HOME", (home_.path() / "share").string());
    const auto places = platform::shortcutPlaces();
    ASSERT_TRUE(places) << places.error().message();
    EXPECT_EQ(places->menuLink, home_.path() / "share/applications/quorvel.desktop");
    EXPECT_EQ(places->desktopLink, home_.path() / "Рабочий стол" / "quorvel.desktop");
    EXPECT_FALSE(places->taskbarLink);
}

TEST_F(LinuxDesktop, EntriesQuoteTargetsSoNoPathAddsArgumentsOrKeys) {
    const auto folder = data_.path() / "we\"ird $HOME `x` 100%";
    const auto target = folder / "UserApp" / "quorvel";
    // The user copy must exist as a file, or the running executable would become the target and
    // the odd folder name would not reach the entry.
    writeFile(target, "user app");
    ASSERT_TRUE(createApplicationShortcuts(folder, TaskbarCopy::Skip));
    // After C++ unescaping, the entry holds two backslashes before the quote, the dollar sign and
    // each backtick: one level for the entry's string values, one for the quoted Exec argument.
    // The percent sign is doubled because Exec treats a single one as a field code.
    const std::string escapedFolder = data_.path().string() + "/we\\\\\"ird \\\\$HOME \\\\`x\\\\` 100%%";
    const std::string text = readFile(home_.path() / ".local/share/applications/quorvel.desktop");
    EXPECT_NE(text.find("\nExec=\"" + escapedFolder + "/UserApp/quorvel\"\n"), std::string::npos) << text;
    // Path is not a command line, so the folder stands there without quotes or Exec escapes.
    EXPECT_NE(text.find("\nPath=" + (folder / "UserApp").string() + "\n"), std::string::npos) << text;

    const auto broken = data_.path() / "line\nbreak";
    writeFile(broken / "UserApp" / "quorvel", "user app");
    // A line break in Exec or Path would let the rest of the folder name be read as a further key,
    // so the call must fail rather than write the entry.
    EXPECT_FALSE(createApplicationShortcuts(broken, TaskbarCopy::Skip)) << "a path that would end the line";
}

TEST_F(LinuxDesktop, FoldersOpenWithXdgOpenWithoutWaiting) {
    testing::FakePrograms programs;
    programs.add("xdg-open");
    environment_.set("PATH", programs.folder().string());
    ASSERT_TRUE(openSystemPath(data_.path()));
    // The call may return before the program has run, so its argument file is polled for.
    const auto arguments = programs.waitForArguments("xdg-open");
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, std::vector<std::string>{data_.path().string()});
}

TEST_F(LinuxDesktop, NotificationsFallBackWhenNotifySendFails) {
    testing::FakePrograms programs;
    // Exit code 1 makes the first choice count as failed, which sends the message on to zenity.
    programs.add("notify-send", 1);
    programs.add("zenity", 5);  // zenity's answer when its time-out closed the box
    programs.add("xmessage");
    environment_.set("PATH", programs.folder().string());
    ASSERT_TRUE(showSystemNotification("Напоминание", "Полить цветы"));  // zenity showed it
    const auto arguments = programs.waitForArguments("zenity");
    ASSERT_TRUE(arguments);
    EXPECT_EQ(*arguments, (std::vector<std::string>{"--info", "--no-markup", "--timeout=7", "--title=Напоминание",
                                                    "--text=Полить цветы"}));
    // That a program did not start cannot be polled for, so a wrongly started xmessage gets 300 ms
    // to leave its argument file.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    EXPECT_FALSE(programs.ran("xmessage")) << "zenity showed it";
}

} // namespace
} // namespace quorvel
