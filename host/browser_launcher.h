// The client's window: a Chromium-family browser in application mode with a throw-away profile,
// started and kept until the host stops.
#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "error.h"
#include "heartbeat.h"
#include "platform/process.h"

namespace quorvel {

// One running browser window. The destructor closes it.
class DesktopSession {
public:
    // Takes over a started browser and starts its waiter, which sees the process end, marks the
    // session exited and fires done().
    DesktopSession(platform::ChildProcess process, std::filesystem::path profile);
    ~DesktopSession() { Close(); }
    DesktopSession(const DesktopSession&) = delete;
    DesktopSession& operator=(const DesktopSession&) = delete;

    // Fires once when the browser process ends, with its exit error (none for a clean exit).
    [[nodiscard]] const ExitSignal& done() const { return state_->done; }
    [[nodiscard]] long processId() const { return processId_; }
    [[nodiscard]] const std::filesystem::path& profile() const { return profile_; }
    [[nodiscard]] bool exited() const;

    // Ends the browser's process tree if it still runs, then deletes the profile folder (up to 12
    // tries, 150 ms apart). Runs once; later calls return at once.
    void Close();

private:
    struct State {
        mutable std::mutex mu;
        bool exited = false;
        ExitSignal done;
    };
    long processId_;
    std::filesystem::path profile_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
    std::once_flag closed_;
};

// Time limits of a launch; the defaults are the product's, tests pass shorter ones.
struct LaunchTiming {
    std::chrono::milliseconds firstHeartbeatLimit{20'000};
    std::chrono::milliseconds heartbeatCheck{150};
};

// Browsers to try, in order and without duplicates: $QUORVEL_BROWSER first, then the platform's
// standard places (platform/browser_candidates.h). Each candidate is trimmed, resolved as a command
// (a bare name on PATH; kept as given when that fails) and kept only when a file exists there and
// no equal path (lexically cleaned, lower-cased) came before.
[[nodiscard]] std::vector<std::filesystem::path> findBrowsers();

// The folder that holds the profiles: <user temporary folder>/Quorvel/WindowSessions.
[[nodiscard]] std::filesystem::path windowSessionsFolder();

// The browser's arguments: the words of $QUORVEL_BROWSER_EXTRA_ARGS, then --app=<address>,
// --user-data-dir=<profile>, the nine fixed switches and those the platform requires
// (platform/app_window.h) unless already given. The launcher passes for <address> what
// platform::appWindowAddress made of the attempt's address.
[[nodiscard]] std::vector<std::string> browserArguments(const std::string& address, const std::filesystem::path& profile);

// The attempt's address: the launch address plus "launch=<nanoseconds since the epoch>" ("&" or
// "?" as the address needs).
[[nodiscard]] std::string attemptAddress(const std::string& launchAddress);

// The address with the value of its launch_token parameter left out, for the log.
[[nodiscard]] std::string redactLaunchToken(const std::string& address);

// Text of a launch given up because the host was asked to end.
inline constexpr const char* kLaunchInterrupted = "запуск окна прерван";

// Waits for the record's first sign of life, checking every `check` and at once when it arrives.
// Not confirmed by the limit: "процесс браузера завершился: %w" when the process has ended with an
// error, "процесс браузера завершился, но окно не загрузило интерфейс" after a clean end, "окно
// браузера не подтвердило загрузку интерфейса" while it still runs. A fired `stopRequest` ends the
// wait at the next check with kLaunchInterrupted.
[[nodiscard]] Status waitForFirstHeartbeat(const HeartbeatTracker* tracker, const ExitSignal& exited,
                                           std::chrono::milliseconds limit,
                                           std::chrono::milliseconds check = std::chrono::milliseconds(150),
                                           const ExitSignal* stopRequest = nullptr);

// Tries each browser in turn with a fresh profile until one shows the page's first sign of life;
// returns that browser's session. Logs each attempt to the startup log of `dataFolder`. Errors:
// "не найден Microsoft Edge или Google Chrome" when there is no browser, "не удалось создать
// пользовательский профиль окна: %w" when the profiles' folder cannot be made, else every failed
// attempt's "<file name>: <error>" joined with "; ". A fired `stopRequest` (the host asked to end)
// ends the current attempt at its next check, closes it and returns kLaunchInterrupted.
[[nodiscard]] Result<std::unique_ptr<DesktopSession>> launchDesktopWindow(const std::filesystem::path& dataFolder,
                                                                          const std::string& launchAddress,
                                                                          HeartbeatTracker* tracker,
                                                                          const LaunchTiming& timing = {},
                                                                          const ExitSignal* stopRequest = nullptr);

} // namespace quorvel
