// Starting, waiting for and ending programs the way the launcher does on POSIX: exit results,
// descriptors that stay home, and whole process trees ended even when they ignore SIGTERM.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "lifecycle/test_environment.h"
#include "platform/process.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// Runs short /bin/sh scripts through the platform process functions and checks the outcome by exit
// status, error text, /proc and the clock. shell() builds the options, readPid() picks up an id
// that a script wrote to a file, and isAlive() looks an id up in /proc, so the tests need a system
// with a Linux-style /proc. Ending a tree works by process id alone, which lets one thread wait
// for the child while another ends it.
platform::ProcessOptions shell(const std::string& script) {
    platform::ProcessOptions options;
    options.program = "/bin/sh";
    options.arguments = {"-c", script};
    return options;
}

// Alive means present and not a zombie waiting to be collected.
bool isAlive(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The program name stands in parentheses and may itself hold spaces or ')', so the search runs
    // from the end. In "42 (sh) S 1" the last ')' is at index 6 and the state letter at index 8.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

long readPid(const std::filesystem::path& file) {
    // The script may not have created or filled the file yet, so this tries 200 times, 10 ms
    // apart, for about 2 s. The result 0 means no id appeared.
    for (int attempt = 0; attempt < 200; ++attempt) {
        std::ifstream in(file);
        long pid = 0;
        if (in >> pid && pid > 0) return pid;
        std::this_thread::sleep_for(10ms);
    }
    return 0;
}

TEST(Process, WaitReportsHowTheProgramEnded) {
    const struct {
        const char* script;
        const char* error;  // nullptr: a clean exit
    } cases[] = {
        {"exit 0", nullptr},
        {"exit 3", "exit status 3"},
        {"kill -KILL $$", "signal: killed"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.script);
        auto child = platform::startProcess(shell(c.script));
        ASSERT_TRUE(child) << child.error().message();
        EXPECT_GT(child->id(), 0);
        auto result = child->wait();
        if (c.error == nullptr) {
            EXPECT_TRUE(result);
        } else {
            ASSERT_FALSE(result);
            EXPECT_EQ(result.error().message(), c.error);
        }
    }
}

TEST(Process, AMissingProgramIsAStartError) {
    platform::ProcessOptions options;
    options.program = "quorvel-no-such-program";
    auto child = platform::startProcess(options);
    ASSERT_FALSE(child);
    EXPECT_NE(child.error().message().find("executable file not found"), std::string::npos);
}

TEST(Process, ChildrenGetNoDescriptorsOfTheHostAndTheGivenWorkingFolder) {
    const int descriptor = ::open("/dev/null", O_RDONLY);  // deliberately inheritable
    // Numbers 0 to 2 are the standard streams, which a child has anyway, so finding one of them
    // there would prove nothing.
    ASSERT_GE(descriptor, 3);
    auto inherited = platform::runAndWait(shell("test -e /proc/self/fd/" + std::to_string(descriptor)));
    ::close(descriptor);
    ASSERT_TRUE(inherited);
    // "test -e" exits with 1 when the path is absent, so 1 is the good result here and 0 the
    // failure.
    EXPECT_EQ(*inherited, 1) << "the descriptor reached the child";

    testing::ScratchFolder folder;
    // Both sides resolve symbolic links, so a scratch folder reached through a link still compares
    // equal.
    auto options = shell("test \"$(pwd -P)\" = \"" + std::filesystem::canonical(folder.path()).string() + "\"");
    options.workingFolder = folder.path();
    auto inFolder = platform::runAndWait(options);
    ASSERT_TRUE(inFolder);
    EXPECT_EQ(*inFolder, 0);
}

TEST(Process, TerminateProcessTreeEndsEveryDescendant) {
    const struct {
        const char* name;
        const char* trap;  // what the tree does with SIGTERM
    } cases[] = {
        {"a tree that ends on SIGTERM", ""},
        {"a tree that ignores SIGTERM is killed after the grace", "trap '' TERM; "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScratchFolder folder;
        const auto pidFile = folder.path() / "grandchild";
        // The shell starts sleep in the background, writes its id from $! and stays in "wait",
        // which gives a tree of two processes. An ignored signal stays ignored in started
        // programs, so the trap covers sleep too.
        auto child = platform::startProcess(
            shell(std::string(c.trap) + "/bin/sleep 30 & echo $! > '" + pidFile.string() + "'; wait"));
        ASSERT_TRUE(child) << child.error().message();
        const long grandchild = readPid(pidFile);
        ASSERT_GT(grandchild, 0);
        ASSERT_TRUE(isAlive(grandchild));

        // Read before the move below hands the process object to the waiting thread.
        const long id = child->id();
        std::thread waiter([process = std::move(*child)]() mutable { (void)process.wait(); });
        platform::terminateProcessTree(id);
        EXPECT_FALSE(isAlive(grandchild));
        waiter.join();
        EXPECT_FALSE(isAlive(id));
    }
}

TEST(Process, TerminatingNothingOrWhatHasEndedReturnsAtOnce) {
    // To kill(), 0 means the caller's own process group and a negative number means a group, so
    // such an id passed on unchecked could hit unrelated processes or the test itself.
    platform::terminateProcessTree(0);
    platform::terminateProcessTree(-4);
    auto child = platform::startProcess(shell("exit 0"));
    ASSERT_TRUE(child);
    const long id = child->id();
    (void)child->wait();
    const auto start = std::chrono::steady_clock::now();
    platform::terminateProcessTree(id);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
}

} // namespace
} // namespace quorvel
