// Where the POSIX lock file lives, what it refuses, and that a started browser never keeps it.
#include <gtest/gtest.h>

#include <unistd.h>

#include "lifecycle/test_environment.h"
#include "platform/process.h"
#include "single_instance.h"

namespace quorvel {
namespace {

// Takes the instance lock under a changed environment and checks the lock file on disk: its
// folder, name and permissions, the refusal of a symbolic link in its place, and its release while
// a child process still runs. Scratch folders stand in for the runtime and temporary folders, so
// each test must set the variables before it calls acquireSingleInstance.
TEST(InstanceLockPosix, LivesInTheRuntimeFolderElseInTempWithTheUserIdInItsName) {
    testing::ScratchFolder runtime;
    testing::ScratchFolder temporary;
    // Set after both scratch folders exist, since they are themselves made under the temporary
    // folder; on the way out the variable is restored before the folders are removed.
    testing::ScopedEnvironment tmpdir("TMPDIR", temporary.path().string());
    {
        testing::ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.path().string());
        auto instance = acquireSingleInstance();
        ASSERT_TRUE(instance.lock.held());
        EXPECT_TRUE(std::filesystem::exists(runtime.path() / "Quorvel_Current.lock"));
    }
    // The inner scope has already restored the variable, so this object saves the original value
    // and not the scratch path.
    testing::ScopedEnvironment variable("XDG_RUNTIME_DIR", std::nullopt);
    auto instance = acquireSingleInstance();
    ASSERT_TRUE(instance.lock.held());
    const auto file = temporary.path() / ("Quorvel_Current-" + std::to_string(::geteuid()) + ".lock");
    EXPECT_TRUE(std::filesystem::exists(file));
    // Masking with perms::all leaves the nine permission bits, which must be exactly 0600: read
    // and write for the owner, nothing for others.
    EXPECT_EQ(std::filesystem::status(file).permissions() & std::filesystem::perms::all, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST(InstanceLockPosix, ALinkInPlaceOfTheFileIsAnErrorNotAnotherInstance) {
    testing::ScratchFolder runtime;
    testing::ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.path().string());
    // The link dangles, as "elsewhere" does not exist. Opening the lock file through it with
    // creation allowed would make that file, which the last check rules out.
    std::filesystem::create_symlink(runtime.path() / "elsewhere", runtime.path() / "Quorvel_Current.lock");
    auto instance = acquireSingleInstance();
    // The failure has to arrive as error and not as anotherInstance, or a caller would take a
    // planted link for a running host.
    ASSERT_TRUE(instance.error);
    EXPECT_FALSE(instance.anotherInstance);
    EXPECT_FALSE(instance.lock.held());
    EXPECT_FALSE(std::filesystem::exists(runtime.path() / "elsewhere"));
}

TEST(InstanceLockPosix, AChildProcessDoesNotKeepTheLock) {
    testing::ScratchFolder runtime;
    testing::ScopedEnvironment variable("XDG_RUNTIME_DIR", runtime.path().string());
    auto first = acquireSingleInstance();
    ASSERT_TRUE(first.lock.held());
    platform::ProcessOptions options;
    options.program = "/bin/sleep";
    options.arguments = {"5"};
    // The child must start while the lock is held and still run at the second acquire; an
    // inherited descriptor could then keep the lock alive after release. Sleeping 5 s gives the
    // time for that.
    auto child = platform::startProcess(options);
    ASSERT_TRUE(child) << child.error().message();
    first.lock.release();
    auto second = acquireSingleInstance();
    EXPECT_TRUE(second.lock.held()) << "the child inherited the lock";
    platform::terminateProcessTree(child->id());
    EXPECT_FALSE(child->wait());
}

} // namespace
} // namespace quorvel
