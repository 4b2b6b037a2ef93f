#include "../process.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include "../environment.h"

extern char** environ;

namespace quorvel::platform {
namespace {

bool isExecutableFile(const std::filesystem::path& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

Result<pid_t> spawn(const ProcessOptions& options) {
    std::filesystem::path program = options.program;
    if (!program.has_parent_path()) {
        auto found = findOnPath(program.string());
        if (!found) return fail(program.string() + ": executable file not found in $PATH");
        program = *found;
    }
    std::vector<std::string> argv_storage{program.string()};
    argv_storage.insert(argv_storage.end(), options.arguments.begin(), options.arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argv_storage) argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The host has no console; keep children quiet and off our standard streams.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    if (options.workingFolder) posix_spawn_file_actions_addchdir_np(&actions, options.workingFolder->c_str());

    pid_t pid = 0;
    const int result = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (result != 0) return fail("start " + program.string() + ": " + std::strerror(result));
    return pid;
}

int waitForExit(pid_t pid) {
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

} // namespace

std::optional<std::filesystem::path> findOnPath(const std::string& name) {
    if (name.empty() || name.find('/') != std::string::npos) return std::nullopt;
    const std::string path = environmentVariable("PATH").value_or("/usr/local/bin:/usr/bin:/bin");
    std::size_t begin = 0;
    while (begin <= path.size()) {
        const std::size_t end = std::min(path.find(':', begin), path.size());
        std::filesystem::path folder = path.substr(begin, end - begin);
        if (folder.empty()) folder = ".";
        if (auto candidate = folder / name; isExecutableFile(candidate)) return candidate;
        begin = end + 1;
    }
    return std::nullopt;
}

Result<int> runAndWait(const ProcessOptions& options) {
    auto pid = spawn(options);
    if (!pid) return std::unexpected(pid.error());
    return waitForExit(*pid);
}

Status startDetached(const ProcessOptions& options) {
    auto pid = spawn(options);
    if (!pid) return std::unexpected(pid.error());
    std::thread([child = *pid] { waitForExit(child); }).detach();
    return {};
}

} // namespace quorvel::platform
