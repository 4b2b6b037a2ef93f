/*
 * Starts programs from an argument vector, waits for them and ends whole process trees. The
 * starting functions all go through spawn, which looks up bare names on the path and applies the
 * descriptor and signal setup from prepare. A child leads its own process group, so its pid
 * doubles as the group id that terminateProcessTree signals. A started child must also be reaped:
 * runAndWait and runAndReadOutput do it before returning, startDetached leaves it to a thread, and
 * after startProcess the caller has to call wait.
 */
#include "../process.h"
#include "process_output.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <utility>

#include "../environment.h"

extern char** environ;

namespace quorvel::platform {
namespace {

using namespace std::chrono_literals;

// Time a group gets to end after SIGTERM before SIGKILL follows.
constexpr auto kTerminateGrace = 1000ms;
constexpr auto kKillWait = 1000ms;
constexpr auto kGroupPoll = 20ms;

// The regular-file test matters because folders usually carry the execute bit too. stat follows
// links, so a link to a program counts.
bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

// RAII for the two posix_spawn descriptions.
struct SpawnSetup {
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attributes;
    SpawnSetup() {
        posix_spawn_file_actions_init(&actions);
        posix_spawnattr_init(&attributes);
    }
    ~SpawnSetup() {
        posix_spawnattr_destroy(&attributes);
        posix_spawn_file_actions_destroy(&actions);
    }
    SpawnSetup(const SpawnSetup&) = delete;
    SpawnSetup& operator=(const SpawnSetup&) = delete;
};

// `outputPipe`: the write end of a pipe that becomes the child's standard output, or -1.
void prepare(SpawnSetup& setup, const ProcessOptions& options, int outputPipe) {
    // The host has no console; keep children quiet and off our standard streams, and hand them none
    // of our descriptors (the listening socket, the instance lock) so nothing of ours outlives us.
    posix_spawn_file_actions_addopen(&setup.actions, 0, "/dev/null", O_RDONLY, 0);
    // File actions run in the order they are added. The copy onto descriptor 1 must come before
    // the close from 3 upwards, which would otherwise close the pipe first; the copy does not
    // inherit close-on-exec.
    if (outputPipe >= 0) {
        posix_spawn_file_actions_adddup2(&setup.actions, outputPipe, 1);
    } else {
        posix_spawn_file_actions_addopen(&setup.actions, 1, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&setup.actions, 2, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&setup.actions, 3);
    if (options.workingFolder) posix_spawn_file_actions_addchdir_np(&setup.actions, options.workingFolder->c_str());

    // Own process group, so the child's whole tree can be signalled; a clean signal state, since the
    // host blocks its termination signals in every thread and a child would inherit that mask.
    sigset_t none;
    sigemptyset(&none);
    sigset_t defaults;
    sigemptyset(&defaults);
    // A signal the host ignores would stay ignored in the new program, so these are put back to
    // their default action.
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE, SIGCHLD, SIGUSR1, SIGUSR2}) {
        sigaddset(&defaults, signal);
    }
    // Group 0 means a new group whose id is the child's own pid.
    posix_spawnattr_setpgroup(&setup.attributes, 0);
    posix_spawnattr_setsigmask(&setup.attributes, &none);
    posix_spawnattr_setsigdefault(&setup.attributes, &defaults);
    // Without these flags posix_spawn would disregard the group, mask and defaults set above.
    posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
}

// Returns the pid of a running child, which the caller must have waited for. A bare name that is
// not on the path fails before anything is started; a name with a folder part skips the lookup.
Result<pid_t> spawn(const ProcessOptions& options, int outputPipe = -1) {
    std::filesystem::path program = options.program;
    if (!program.has_parent_path()) {
        auto found = findOnPath(program.string());
        if (!found) return fail("exec: \"" + program.string() + "\": executable file not found in $PATH");
        program = *found;
    }
    std::vector<std::string> argumentStorage{program.string()};
    argumentStorage.insert(argumentStorage.end(), options.arguments.begin(), options.arguments.end());
    // These pointers refer into argumentStorage, so they are taken only once it is complete:
    // adding a string later could move the others. The closing null marks the end of the vector.
    std::vector<char*> argumentVector;
    for (auto& argument : argumentStorage) argumentVector.push_back(argument.data());
    argumentVector.push_back(nullptr);

    SpawnSetup setup;
    prepare(setup, options, outputPipe);
    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes,
                                     argumentVector.data(), environ);
    // posix_spawn returns the error number itself, so errno is not consulted.
    if (result != 0) return fail("fork/exec " + program.string() + ": " + std::strerror(result));
    return pid;
}

std::string signalName(int signal) {
    switch (signal) {
    case SIGKILL: return "killed";
    case SIGTERM: return "terminated";
    case SIGINT: return "interrupt";
    case SIGHUP: return "hangup";
    case SIGSEGV: return "segmentation fault";
    case SIGABRT: return "aborted";
    case SIGPIPE: return "broken pipe";
    default: return std::to_string(signal);
    }
}

// Waits for the child; returns the raw wait status, or nullopt when it cannot be waited for.
std::optional<int> waitStatus(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return std::nullopt;
    }
    return status;
}

// Whether any process of the group is still running. Zombies do not count: they are dead and only
// wait for their parent (or init) to collect them. Without /proc, any member at all counts.
bool groupHasLiveMember(pid_t group) {
    std::error_code error;
    std::filesystem::directory_iterator processes("/proc", error);
    // Signal 0 only tests for existence, and EPERM means that members exist but may not be
    // signalled.
    if (error) return ::killpg(group, 0) == 0 || errno == EPERM;
    for (const auto& entry : processes) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos) continue;
        std::ifstream statFile(entry.path() / "stat");
        std::string stat;
        std::getline(statFile, stat);
        // "<pid> (<comm>) <state> <ppid> <pgrp> ..."; the name may hold spaces and parentheses.
        const auto close = stat.rfind(')');
        // A process that ended since the listing leaves an empty line and is skipped here.
        if (close == std::string::npos) continue;
        char state = 0;
        long parent = 0;
        long processGroup = 0;
        // Reading starts after the last parenthesis: "42 (a) b) S 1 42" yields state S, parent 1
        // and group 42.
        if (std::sscanf(stat.c_str() + close + 1, " %c %ld %ld", &state, &parent, &processGroup) != 3) continue;
        if (processGroup == group && state != 'Z' && state != 'X') return true;
    }
    return false;
}

bool waitForGroupEnd(pid_t group, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        // Checked before the deadline, so a group that is already gone gives true even with a zero
        // limit.
        if (!groupHasLiveMember(group)) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(kGroupPoll);
    }
}

} // namespace

// Takes bare names only; anything with a slash gives nullopt. The first executable match in path
// order wins.
std::optional<std::filesystem::path> findOnPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    const std::string path = environmentVariable("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t begin = 0;
    // The bound is inclusive so that a trailing empty entry is seen: "/bin:" has size 5, the
    // second round starts at 5 and yields an empty folder, which means the current one.
    while (begin <= path.size()) {
        const std::size_t end = std::min(path.find(':', begin), path.size());
        std::filesystem::path folder = path.substr(begin, end - begin);
        if (folder.empty()) folder = ".";
        if (auto candidate = folder / name; isExecutableFile(candidate)) return candidate;
        begin = end + 1;
    }
    return std::nullopt;
}

// The source is left with id 0, which terminateProcessTree ignores.
ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : id_(std::exchange(other.id_, 0)), native_(std::exchange(other.native_, nullptr)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    id_ = std::exchange(other.id_, 0);
    native_ = std::exchange(other.native_, nullptr);
    return *this;
}

// Destruction neither waits for the child nor ends it.
ChildProcess::~ChildProcess() = default;

Status ChildProcess::wait() {
    const auto status = waitStatus(static_cast<pid_t>(id_));
    // errno still holds the reason waitpid failed, for example ECHILD when the child was already
    // collected.
    if (!status) return std::unexpected(Error("wait", std::error_code(errno, std::generic_category())));
    if (WIFEXITED(*status)) {
        if (WEXITSTATUS(*status) == 0) return {};
        return fail("exit status " + std::to_string(WEXITSTATUS(*status)));
    }
    if (WIFSIGNALED(*status)) return fail("signal: " + signalName(WTERMSIG(*status)));
    return fail("exit status unknown");
}

Result<ChildProcess> startProcess(const ProcessOptions& options) {
    auto pid = spawn(options);
    if (!pid) return std::unexpected(pid.error());
    return ChildProcess(*pid, nullptr);
}

// An error means the program did not start. A value of -1 means it started but gave no exit code,
// because a signal ended it or waiting failed.
Result<int> runAndWait(const ProcessOptions& options) {
    auto pid = spawn(options);
    if (!pid) return std::unexpected(pid.error());
    const auto status = waitStatus(*pid);
    if (!status) return -1;
    return WIFEXITED(*status) ? WEXITSTATUS(*status) : -1;
}

Result<ProcessOutput> runAndReadOutput(const ProcessOptions& options, std::size_t limit) {
    int ends[2];
    // Close-on-exec keeps the pipe out of programs started elsewhere at the same moment; one
    // holding the write end would delay the end of the output.
    if (::pipe2(ends, O_CLOEXEC) != 0) return std::unexpected(Error("pipe", std::error_code(errno, std::generic_category())));
    // Our write end is closed straight after the start, since the read loop sees the end only when
    // no writer is left.
    auto pid = spawn(options, ends[1]);
    ::close(ends[1]);
    if (!pid) {
        ::close(ends[0]);
        return std::unexpected(pid.error());
    }
    ProcessOutput result;
    char buffer[4096];
    for (;;) {
        const ssize_t count = ::read(ends[0], buffer, sizeof buffer);
        if (count < 0 && errno == EINTR) continue;
        if (count <= 0) break;
        // With limit 10, 8 bytes stored and 5 read, room is 2 and the other 3 are dropped. Reading
        // goes on regardless, so the child does not block on a full pipe.
        const std::size_t room = limit - std::min(limit, result.output.size());
        result.output.append(buffer, std::min(room, static_cast<std::size_t>(count)));
    }
    ::close(ends[0]);
    // Waiting comes after the reading: a child stuck on a full pipe would never exit.
    const auto status = waitStatus(*pid);
    if (status && WIFEXITED(*status)) result.exitCode = WEXITSTATUS(*status);
    return result;
}

Status startDetached(const ProcessOptions& options) {
    auto pid = spawn(options);
    if (!pid) return std::unexpected(pid.error());
    // The thread exists only to reap the child, so it does not linger as a zombie.
    std::thread([child = *pid] { (void)waitStatus(child); }).detach();
    return {};
}

// Asks the group to end, then kills what remains. The call can block for about two seconds, one
// for each wait.
void terminateProcessTree(long processId) {
    // Group 0 would address the host's own process group.
    if (processId < 1) return;
    const auto group = static_cast<pid_t>(processId);
    if (::killpg(group, SIGTERM) != 0) {
        if (errno == ESRCH) return;
        // Not a group of ours to signal as a whole: end the process itself.
        ::kill(group, SIGKILL);
        return;
    }
    if (waitForGroupEnd(group, kTerminateGrace)) return;
    ::killpg(group, SIGKILL);
    (void)waitForGroupEnd(group, kKillWait);
}

} // namespace quorvel::platform
