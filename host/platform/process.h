// Starting other programs. Every program is started from an argument vector, never through a
// shell, so no path or text handed in can change what runs. Children get no handles or file
// descriptors of the host beyond their standard streams (POSIX: /dev/null), and on POSIX each child
// leads a process group of its own, so its whole tree can be ended (terminateProcessTree).
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "../error.h"

namespace quorvel::platform {

struct ProcessOptions {
    std::filesystem::path program;          // absolute path, or a bare name looked up on PATH
    std::vector<std::string> arguments;     // without the program itself
    std::optional<std::filesystem::path> workingFolder;
    bool hidden = true;                     // Windows: the first window starts hidden, no console
};

// Looks a bare program name up on PATH (Windows: with the ".exe" extension added when missing);
// returns nullopt when it is not found or not executable.
[[nodiscard]] std::optional<std::filesystem::path> findOnPath(const std::string& name);

// A started program, owned by whoever waits for it. Move-only.
class ChildProcess {
public:
    ChildProcess(ChildProcess&& other) noexcept;
    ChildProcess& operator=(ChildProcess&& other) noexcept;
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;
    ~ChildProcess();

    // The system's process id (at least 1).
    [[nodiscard]] long id() const { return id_; }
    // Blocks until the program has ended. Success for exit code 0; otherwise "exit status <n>", or
    // on POSIX "signal: <name>" for a program ended by a signal. Call it once.
    [[nodiscard]] Status wait();

private:
    friend Result<ChildProcess> startProcess(const ProcessOptions& options);
    ChildProcess(long id, void* native) : id_(id), native_(native) {}

    long id_ = 0;
    void* native_ = nullptr;  // Windows: the process handle
};

// Starts the program and returns at once.
[[nodiscard]] Result<ChildProcess> startProcess(const ProcessOptions& options);

// Starts the program and waits for it to end; returns its exit code (POSIX: -1 after a signal).
[[nodiscard]] Result<int> runAndWait(const ProcessOptions& options);

// Starts the program and does not wait; the child is reaped in the background.
[[nodiscard]] Status startDetached(const ProcessOptions& options);

// Ends a process and all its descendants; an id below 1 does nothing, and a process that has
// already gone is not an error. Windows: "taskkill.exe /PID <id> /T /F" from the system folder,
// hidden, waited for, its result ignored. POSIX: the process group led by <id> (every child of
// startProcess leads one) gets SIGTERM, and SIGKILL when any member is still alive after a short
// grace; returns once no member is left or a last short wait has passed.
void terminateProcessTree(long processId);

} // namespace quorvel::platform
