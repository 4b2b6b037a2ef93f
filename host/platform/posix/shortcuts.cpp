/*
 * Finds the places for the menu and desktop launchers and writes a launcher as a desktop entry
 * file. The menu place is required, so a missing home or data folder is an error, while the
 * desktop place is optional. The desktop folder comes from a helper program whose output is read
 * under a time limit, with ~/Desktop as the fallback. Launcher text is built completely before
 * anything is written.
 */
#include "../shortcuts.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "../../storage/protected_file.h"
#include "../process.h"
#include "desktop_entry.h"

extern char** environ;

namespace quorvel::platform {
namespace {

// One limit for the whole reading loop, not for each wait in it.
constexpr auto kHelperTimeLimit = std::chrono::seconds(5);

// Owns one end of a pipe.
class ScopedDescriptor {
public:
    explicit ScopedDescriptor(int descriptor = -1) : descriptor_(descriptor) {}
    // A copy would close the same number twice, and by then it might belong to another file.
    ScopedDescriptor(const ScopedDescriptor&) = delete;
    ScopedDescriptor& operator=(const ScopedDescriptor&) = delete;
    ~ScopedDescriptor() { reset(); }
    [[nodiscard]] int get() const { return descriptor_; }
    void reset() {
        if (descriptor_ >= 0) ::close(descriptor_);
        // Marks the end as closed, so the destructor does nothing after an early reset.
        descriptor_ = -1;
    }

private:
    int descriptor_;
};

// Runs a small helper program from an argument vector and returns what it printed, or nullopt
// when it is missing, fails, or takes longer than the time limit (it is then killed).
std::optional<std::string> helperOutput(const std::string& name, const std::vector<std::string>& arguments) {
    const auto program = findOnPath(name);
    if (!program) return std::nullopt;
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
    ScopedDescriptor readEnd(ends[0]);
    ScopedDescriptor writeEnd(ends[1]);

    std::vector<std::string> storage{program->string()};
    storage.insert(storage.end(), arguments.begin(), arguments.end());
    // Points into storage, which must not change until the program has been started.
    std::vector<char*> argv;
    for (auto& argument : storage) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // The copy on descriptor 1 stays open in the helper, while both original pipe ends close on
    // exec.
    posix_spawn_file_actions_adddup2(&actions, writeEnd.get(), 1);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int started = ::posix_spawn(&pid, program->c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // Must happen before reading; while we hold a write end, the loop would not see the end of the
    // output.
    writeEnd.reset();
    if (started != 0) return std::nullopt;

    std::string output;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + kHelperTimeLimit;
    for (;;) {
        // Recomputed each round, so a helper that keeps printing small pieces cannot stretch the
        // limit.
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd ready{readEnd.get(), POLLIN, 0};
        const int polled = ::poll(&ready, 1, static_cast<int>(left.count()));
        if (polled < 0 && errno == EINTR) continue;
        if (polled <= 0) {
            // poll returns 0 when time ran out and -1 on failure; only the first leads to the kill
            // below.
            timedOut = polled == 0;
            break;
        }
        char buffer[4096];
        const ssize_t count = ::read(readEnd.get(), buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        // Zero means that every writer has closed its end, the normal way out of the loop.
        if (count <= 0) break;
        output.append(buffer, static_cast<std::size_t>(count));
    }
    // The kill comes before waitpid, which would otherwise last as long as the helper does.
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // Partial output from a helper that failed or was stopped is dropped.
    if (timedOut || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return output;
}

bool isFolder(const std::filesystem::path& path) {
    // With an error code the check does not throw; a path that cannot be examined counts as no
    // folder.
    std::error_code error;
    return std::filesystem::is_directory(path, error);
}

// xdg-user-dir answers the home folder itself when no desktop folder is configured; a desktop
// entry dropped there would litter the home folder, so that answer falls back to ~/Desktop.
std::optional<std::filesystem::path> desktopFolder(const std::filesystem::path& home) {
    // The printed line ends with a newline that would otherwise become part of the path.
    if (auto answer = helperOutput("xdg-user-dir", {"DESKTOP"})) {
        while (!answer->empty() && (answer->back() == '\n' || answer->back() == '\r')) answer->pop_back();
        const std::filesystem::path folder(*answer);
        // Both sides are normalised as text, so "/home/u/../u" is recognised as the home folder
        // "/home/u".
        if (folder.is_absolute() && folder.lexically_normal() != home.lexically_normal() && isFolder(folder)) {
            return folder;
        }
    }
    if (isFolder(home / "Desktop")) return home / "Desktop";
    return std::nullopt;
}

} // namespace

std::string_view executableFileName() { return "quorvel"; }

Result<ShortcutPlaces> shortcutPlaces() {
    auto home = posix::homeFolder();
    if (!home) return std::unexpected(home.error());
    auto dataHome = posix::xdgBaseFolder("XDG_DATA_HOME", ".local/share");
    if (!dataHome) return std::unexpected(dataHome.error());
    ShortcutPlaces places;
    places.menuLink = *dataHome / "applications" / "quorvel.desktop";
    // Without a desktop folder desktopLink keeps its default value, and the call still succeeds.
    if (auto desktop = desktopFolder(*home)) places.desktopLink = *desktop / "quorvel.desktop";
    return places;
}

Status createShellLink(const std::filesystem::path& link, const std::filesystem::path& target,
                       const std::filesystem::path& workingFolder, const std::string& description) {
    // The description serves as both name and comment. If no text can be built, the function
    // returns before touching an existing launcher.
    auto text = posix::desktopEntryText(posix::DesktopEntry{
        .name = description,
        .comment = description,
        .program = target,
        .workingFolder = workingFolder,
        .extraKeys = {{"Categories", "Office;Utility;"}, {"StartupNotify", "false"}},
    });
    if (!text) return std::unexpected(text.error());
    // Desktop-folder launchers must be executable for file managers to trust them.
    return atomicWriteFile(link, *text, 0755);
}

} // namespace quorvel::platform
