/*
 * Starts programs and waits for, detaches from or kills them. Each start goes through one helper
 * that resolves the program, builds a quoted command line and returns a process handle, which the
 * public functions then store, wait on or close. Killing a tree reuses the same path by running
 * taskkill.
 */
#include "../process.h"

#include <thread>
#include <utility>

#include "win32.h"

namespace quorvel::platform {
namespace {

std::string pathToUtf8String(const std::filesystem::path& path) { return win32::utf8(path.wstring()); }

// Quotes one argument so that CommandLineToArgvW and the C runtime read it back unchanged.
void appendQuoted(std::wstring& commandLine, const std::wstring& argument) {
    // Plain arguments are copied as they are. An empty one must be quoted, or it would vanish from
    // the command line.
    if (!argument.empty() && argument.find_first_of(L" \t\n\v\"") == std::wstring::npos) {
        commandLine += argument;
        return;
    }
    commandLine += L'"';
    for (auto it = argument.begin();; ++it) {
        std::size_t backslashes = 0;
        while (it != argument.end() && *it == L'\\') {
            ++it;
            ++backslashes;
        }
        if (it == argument.end()) {
            commandLine.append(backslashes * 2, L'\\');
            break;
        }
        if (*it == L'"') {
            // Double the run and add one to escape the quote itself: one backslash before a quote
            // becomes three.
            commandLine.append(backslashes * 2 + 1, L'\\');
        } else {
            // Before other characters backslashes are literal and stay as they are.
            commandLine.append(backslashes, L'\\');
        }
        commandLine += *it;
    }
    commandLine += L'"';
}

// On success the caller owns hProcess and must close it; the thread handle is already closed.
Result<PROCESS_INFORMATION> spawn(const ProcessOptions& options) {
    std::filesystem::path program = options.program;
    // A bare name is searched for, while a program given with a folder is used as it stands.
    if (!program.has_parent_path()) {
        auto found = findOnPath(pathToUtf8String(program));
        if (!found) return fail("exec: \"" + pathToUtf8String(program) + "\": executable file not found in %PATH%");
        program = *found;
    }
    std::wstring commandLine;
    // By convention the first word of the command line is the program itself, so the arguments
    // start at the second.
    appendQuoted(commandLine, program.wstring());
    for (const auto& argument : options.arguments) {
        commandLine += L' ';
        appendQuoted(commandLine, win32::wide(argument));
    }
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    if (options.hidden) {
        // The show flag hides a program's first window; CREATE_NO_WINDOW below does the same for a
        // console.
        startup.dwFlags = STARTF_USESHOWWINDOW;
        startup.wShowWindow = SW_HIDE;
    }
    PROCESS_INFORMATION info{};
    const std::wstring folder = options.workingFolder ? options.workingFolder->wstring() : std::wstring();
    // CreateProcessW may write into the command line, so it gets the string's own mutable buffer.
    // A null folder means the child starts in this process's current folder.
    if (!::CreateProcessW(program.wstring().c_str(), commandLine.data(), nullptr, nullptr, FALSE,
                          options.hidden ? CREATE_NO_WINDOW : 0, nullptr, folder.empty() ? nullptr : folder.c_str(),
                          &startup, &info)) {
        return std::unexpected(win32::lastError("CreateProcessW " + pathToUtf8String(program)));
    }
    ::CloseHandle(info.hThread);
    return info;
}

} // namespace

std::optional<std::filesystem::path> findOnPath(const std::string& name) {
    if (name.empty()) return std::nullopt;
    const std::wstring wideName = win32::wide(name);
    wchar_t buffer[MAX_PATH * 2] = {};
    // The .exe ending is added only to names without an extension, so chrome finds chrome.exe.
    const DWORD length = ::SearchPathW(nullptr, wideName.c_str(), L".exe", MAX_PATH * 2, buffer, nullptr);
    // A length at or above the buffer size means the path did not fit, and the buffer holds no
    // usable result.
    if (length == 0 || length >= MAX_PATH * 2) return std::nullopt;
    return std::filesystem::path(std::wstring(buffer, length));
}

ChildProcess::ChildProcess(ChildProcess&& other) noexcept
    : id_(std::exchange(other.id_, 0)), native_(std::exchange(other.native_, nullptr)) {}

ChildProcess& ChildProcess::operator=(ChildProcess&& other) noexcept {
    // Without this check a self-move would close the handle and then keep its stale value.
    if (this != &other) {
        if (native_ != nullptr) ::CloseHandle(static_cast<HANDLE>(native_));
        id_ = std::exchange(other.id_, 0);
        native_ = std::exchange(other.native_, nullptr);
    }
    return *this;
}

ChildProcess::~ChildProcess() {
    if (native_ != nullptr) ::CloseHandle(static_cast<HANDLE>(native_));
}

// Waits without a time limit. The handle stays open, so waiting again gives the same result.
Status ChildProcess::wait() {
    const auto process = static_cast<HANDLE>(native_);
    if (process == nullptr) return fail("wait: no process");
    if (::WaitForSingleObject(process, INFINITE) == WAIT_FAILED) return std::unexpected(win32::lastError("wait"));
    DWORD code = 0;
    if (!::GetExitCodeProcess(process, &code)) return std::unexpected(win32::lastError("wait"));
    if (code == 0) return {};
    // A nonzero exit code counts as failure here, unlike in runAndWait, which returns it as a
    // value.
    return fail("exit status " + std::to_string(code));
}

Result<ChildProcess> startProcess(const ProcessOptions& options) {
    auto info = spawn(options);
    if (!info) return std::unexpected(info.error());
    return ChildProcess(static_cast<long>(info->dwProcessId), info->hProcess);
}

Result<int> runAndWait(const ProcessOptions& options) {
    auto info = spawn(options);
    if (!info) return std::unexpected(info.error());
    win32::ScopedHandle process(info->hProcess);
    ::WaitForSingleObject(process.get(), INFINITE);
    DWORD code = 0;
    ::GetExitCodeProcess(process.get(), &code);
    // Codes above the int range turn negative: 0xC0000005 comes back as -1073741819.
    return static_cast<int>(code);
}

// Closing the handle does not end the program; it runs on without a way to wait for it here.
Status startDetached(const ProcessOptions& options) {
    auto info = spawn(options);
    if (!info) return std::unexpected(info.error());
    ::CloseHandle(info->hProcess);
    return {};
}

void terminateProcessTree(long processId) {
    // Zero is what a moved-from ChildProcess holds, so it must not reach taskkill.
    if (processId < 1) return;
    auto taskkill = win32::systemProgram(win32::ProgramFolder::SystemFolder, L"taskkill.exe");
    if (!taskkill) return;
    ProcessOptions options;
    options.program = *taskkill;
    // The /T switch includes child processes and /F ends them by force. The outcome is dropped, so
    // callers cannot tell whether anything was ended.
    options.arguments = {"/PID", std::to_string(processId), "/T", "/F"};
    options.hidden = true;
    (void)runAndWait(options);
}

} // namespace quorvel::platform
