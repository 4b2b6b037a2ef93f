/*
 * Opens the client's window by trying the found browsers one after another, each with its own new
 * profile folder, until the page reports a heartbeat. launchDesktopWindow drives the rest: it
 * lists browsers, makes the profile and address, starts the process and waits. The profile belongs
 * to the launch loop until a DesktopSession takes it over; from then on Close deletes it. A
 * detached waiter thread per session records the process's end in a state block it shares with the
 * session, and the heartbeat wait watches that signal.
 */
#include "browser_launcher.h"

#include <algorithm>
#include <cstring>
#include <thread>

#include "app.h"
#include "platform/app_window.h"
#include "platform/browser_candidates.h"
#include "platform/environment.h"
#include "platform/private_folder.h"
#include "platform/random.h"
#include "single_instance.h"
#include "text.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// With a pause after each failed try but the last, removal sleeps at most 11 x 150 ms = 1.65 s,
// and the thread that calls Close waits that long.
constexpr int kProfileRemovalTries = 12;
constexpr auto kProfileRemovalPause = 150ms;
constexpr int kProfileNameTries = 100;

// The fixed switches after --app and --user-data-dir.
constexpr const char* kFixedSwitches[] = {
    "--window-size=1280,900",          "--window-position=70,35",   "--no-first-run",
    "--no-default-browser-check",      "--disable-session-crashed-bubble",
    "--disable-background-mode",       "--disable-extensions",      "--disable-sync",
    "--disable-features=TranslateUI",
};

// Both separators count on every platform, so "./chrome" and "bin\chrome" are paths and skip the
// PATH search.
bool isBareName(const std::string& text) { return text.find_first_of("/\\") == std::string::npos; }

// A command as the system would run it: a bare name from PATH, anything else as given.
std::filesystem::path resolveCommand(const std::string& text) {
    if (isBareName(text)) {
        if (auto found = platform::findOnPath(text)) return *found;
    }
    return pathFromUtf8(text);
}

std::string duplicateKey(const std::filesystem::path& path) {
    // The cleaning works on the text alone and follows no links: "/opt/a/../b/Chrome" and
    // "/opt/b/chrome" share a key, while two links to one file keep separate keys.
    return lowerCaseFull(pathToUtf8(path.lexically_normal()));
}

// Quotes have no special meaning: --x="a b" becomes the two words --x="a and b". Runs of white
// space yield no empty words.
std::vector<std::string> splitWords(std::string_view text) {
    std::vector<std::string> words;
    std::string word;
    for (char c : text) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
            if (!word.empty()) words.push_back(std::move(word));
            // A moved-from string has no guaranteed content, so it is cleared before the next word
            // is collected.
            word.clear();
        } else {
            word.push_back(c);
        }
    }
    if (!word.empty()) words.push_back(std::move(word));
    return words;
}

std::string randomSuffix() {
    // Four random bytes give a number from 0 to 4294967295; their byte order does not matter. If
    // the generator fails, the clock's tick count stands in.
    if (auto bytes = platform::randomBytes(4)) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes->data(), sizeof value);
        return std::to_string(value);
    }
    return std::to_string(std::chrono::steady_clock::now().time_since_epoch().count());
}

// A new profile folder "run-<position>-<random>" that no earlier run left behind.
Result<std::filesystem::path> createProfileFolder(const std::filesystem::path& sessions, std::size_t position) {
    Error last("no free profile name");
    for (int attempt = 0; attempt < kProfileNameTries; ++attempt) {
        auto folder = sessions / ("run-" + std::to_string(position) + "-" + randomSuffix());
        auto made = platform::createNewPrivateFolder(folder);
        if (made) return folder;
        last = made.error();
        // Only a name already taken is worth another random suffix; any other error would likely
        // repeat, so it is returned at once.
        if (last.code() != std::errc::file_exists) break;
    }
    return std::unexpected(last);
}

// Gives up silently after the last try, leaving the folder behind. A folder that is already gone
// counts as removed, since remove_all reports no error for it.
void removeProfile(const std::filesystem::path& profile) {
    for (int attempt = 0; attempt < kProfileRemovalTries; ++attempt) {
        std::error_code error;
        std::filesystem::remove_all(profile, error);
        if (!error) return;
        // The browser may still hold files open for a moment after it was ended.
        if (attempt + 1 < kProfileRemovalTries) std::this_thread::sleep_for(kProfileRemovalPause);
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator) {
    std::string joined;
    for (const auto& part : parts) {
        if (!joined.empty()) joined += separator;
        joined += part;
    }
    return joined;
}

} // namespace

DesktopSession::DesktopSession(platform::ChildProcess process, std::filesystem::path profile)
    : processId_(process.id()), profile_(std::move(profile)) {
    // The thread holds its own reference to the state and never touches the session object, so it
    // may outlive the session. The id was read in the initializer list, before the process is
    // moved away here.
    std::thread([state = state_, child = std::move(process)]() mutable {
        auto result = child.wait();
        {
            // The flag is set before done fires, so whoever sees the signal also finds exited()
            // true. The lock is released first, so a woken thread can take it.
            std::lock_guard lock(state->mu);
            state->exited = true;
        }
        state->done.fire(result ? std::nullopt : std::optional<Error>(result.error()));
    }).detach();
}

bool DesktopSession::exited() const {
    std::lock_guard lock(state_->mu);
    return state_->exited;
}

void DesktopSession::Close() {
    // A second thread that calls during the first close waits until that close has finished.
    std::call_once(closed_, [this] {
        // After the process has ended, the system may give its id to another one, so the id must
        // not be used then.
        if (!exited() && processId_ > 0) platform::terminateProcessTree(processId_);
        if (!profile_.empty()) removeProfile(profile_);
    });
}

std::vector<std::filesystem::path> findBrowsers() {
    std::vector<std::string> candidates;
    if (auto chosen = platform::environmentVariable("QUORVEL_BROWSER")) candidates.push_back(*chosen);
    for (auto& standard : platform::standardBrowserCandidates()) candidates.push_back(std::move(standard));

    std::vector<std::filesystem::path> browsers;
    std::vector<std::string> keys;
    for (const auto& candidate : candidates) {
        const std::string text = trimSpace(candidate);
        if (text.empty()) continue;
        const auto path = resolveCommand(text);
        std::error_code error;
        // With the error_code overload, a path that cannot be examined is skipped instead of
        // throwing.
        if (!std::filesystem::exists(path, error)) continue;
        auto key = duplicateKey(path);
        if (std::find(keys.begin(), keys.end(), key) != keys.end()) continue;
        keys.push_back(std::move(key));
        browsers.push_back(path);
    }
    return browsers;
}

std::filesystem::path windowSessionsFolder() {
    return platform::userTemporaryFolder() / "Quorvel" / "WindowSessions";
}

std::vector<std::string> browserArguments(const std::string& address, const std::filesystem::path& profile) {
    std::vector<std::string> arguments;
    if (auto extra = platform::environmentVariable("QUORVEL_BROWSER_EXTRA_ARGS")) arguments = splitWords(*extra);
    arguments.push_back("--app=" + address);
    arguments.push_back("--user-data-dir=" + pathToUtf8(profile));
    arguments.insert(arguments.end(), std::begin(kFixedSwitches), std::end(kFixedSwitches));
    for (const auto& required : platform::requiredBrowserSwitches()) {
        // Whole arguments are compared, so a required "--x=1" is still added when the extra words
        // hold "--x=2".
        if (std::find(arguments.begin(), arguments.end(), required.argument) == arguments.end()) {
            arguments.push_back(required.argument);
        }
    }
    return arguments;
}

std::string attemptAddress(const std::string& launchAddress) {
    // The clock's tick differs between platforms; the cast fixes the unit.
    const auto nanoseconds =
        std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch());
    const char separator = launchAddress.find('?') == std::string::npos ? '?' : '&';
    return launchAddress + separator + "launch=" + std::to_string(nanoseconds.count());
}

std::string redactLaunchToken(const std::string& address) {
    const auto query = address.find('?');
    if (query == std::string::npos) return address;
    std::string redacted = address;
    std::size_t begin = query + 1;
    while (begin < redacted.size()) {
        std::size_t end = redacted.find_first_of("&#", begin);
        if (end == std::string::npos) end = redacted.size();
        constexpr std::string_view name = "launch_token=";
        if (std::string_view(redacted).substr(begin, end - begin).starts_with(name)) {
            // Take "/?a=1&launch_token=XY&b=2": begin is 6, end is 21 and the name has 13
            // characters, so 2 characters go at 19. end then moves back to 19, where the "&" now
            // stands, and the scan goes on, blanking repeated parameters too.
            redacted.erase(begin + name.size(), end - begin - name.size());
            end = begin + name.size();
        }
        // A "#" ends the query, so the fragment is left as it is.
        if (end < redacted.size() && redacted[end] == '#') break;
        begin = end + 1;
    }
    return redacted;
}

Status waitForFirstHeartbeat(const HeartbeatTracker* tracker, const ExitSignal& exited,
                             std::chrono::milliseconds limit, std::chrono::milliseconds check,
                             const ExitSignal* stopRequest) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    // A zero or negative interval would put the next check at or before the present, and the loop
    // would spin without sleeping.
    if (check.count() <= 0) check = 150ms;
    bool ended = false;
    std::optional<Error> exitError;
    for (;;) {
        // Tested first, so a heartbeat that has arrived wins over a stop request, an ended process
        // and the deadline. Without a tracker nothing can confirm the window.
        if (tracker != nullptr && tracker->Snapshot().seen) return {};
        if (stopRequest != nullptr && stopRequest->fired()) return fail(kLaunchInterrupted);
        if (!ended && exited.fired()) {
            // The process is gone, but its page may still have reached us; keep waiting to the limit.
            ended = true;
            exitError = exited.result();
        }
        const auto now = Clock::now();
        if (now >= deadline) break;
        // The last wait is cut to the deadline: a limit of 1000 ms with checks every 300 ms wakes
        // at about 300, 600, 900 and 1000. The loop then looks once more before giving up.
        const auto next = std::min(now + check, deadline);
        if (tracker != nullptr) {
            (void)tracker->WaitUntilSeen(next);
        } else {
            std::this_thread::sleep_until(next);
        }
    }
    if (ended && exitError) return fail("процесс браузера завершился: %w", *exitError);
    if (ended) return fail("процесс браузера завершился, но окно не загрузило интерфейс");
    return fail("окно браузера не подтвердило загрузку интерфейса");
}

Result<std::unique_ptr<DesktopSession>> launchDesktopWindow(const std::filesystem::path& dataFolder,
                                                            const std::string& launchAddress,
                                                            HeartbeatTracker* tracker, const LaunchTiming& timing,
                                                            const ExitSignal* stopRequest) {
    const auto browsers = findBrowsers();
    if (browsers.empty()) return fail("не найден Microsoft Edge или Google Chrome");
    const auto sessions = windowSessionsFolder();
    // The relative path must name the same folder as windowSessionsFolder(), because the profiles
    // are created there.
    if (auto made = platform::createPrivateFolders(platform::userTemporaryFolder(), "Quorvel/WindowSessions"); !made) {
        return fail("не удалось создать пользовательский профиль окна: %w", made.error());
    }

    for (const auto& required : platform::requiredBrowserSwitches()) {
        appendStartupLog(dataFolder, "browser argument added: " + required.argument + " (" + required.reason + ")");
    }

    std::vector<std::string> failures;
    for (std::size_t position = 0; position < browsers.size(); ++position) {
        const auto& browser = browsers[position];
        const std::string browserPath = pathToUtf8(browser);
        const std::string fileName = pathToUtf8(browser.filename());
        // Forgets heartbeats recorded so far, so that an earlier browser's page does not confirm
        // this attempt.
        if (tracker != nullptr) tracker->Reset();

        auto profile = createProfileFolder(sessions, position);
        if (!profile) {
            failures.push_back(fileName + ": не удалось создать профиль: " + profile.error().message());
            continue;
        }
        const std::string address = attemptAddress(launchAddress);
        const auto windowAddress = platform::appWindowAddress(*profile, address);
        // No session owns the profile yet, so this failure and a failed start must each delete it
        // themselves.
        if (!windowAddress) {
            failures.push_back(fileName + ": не удалось создать профиль: " + windowAddress.error().message());
            removeProfile(*profile);
            continue;
        }
        platform::ProcessOptions options;
        options.program = browser;
        options.arguments = browserArguments(*windowAddress, *profile);
        options.workingFolder = platform::temporaryFolder();
        options.hidden = true;
        appendStartupLog(dataFolder, "browser attempt: " + browserPath + " profile=" + pathToUtf8(*profile) +
                                         " url=" + redactLaunchToken(address));

        auto process = platform::startProcess(options);
        if (!process) {
            appendStartupLog(dataFolder, "browser start failed: " + browserPath + ": " + process.error().message());
            failures.push_back(fileName + ": " + process.error().message());
            removeProfile(*profile);
            continue;
        }
        // From here the session owns the process and the profile; the caller must keep the
        // returned session, since destroying it closes the window.
        auto session = std::make_unique<DesktopSession>(std::move(*process), *profile);
        auto confirmed = waitForFirstHeartbeat(tracker, session->done(), timing.firstHeartbeatLimit,
                                               timing.heartbeatCheck, stopRequest);
        if (confirmed) {
            appendStartupLog(dataFolder, "UI heartbeat confirmed via " + browserPath);
            return session;
        }
        // The signal itself is tested, not the error, so a stop that arrives just as the wait
        // fails for another reason also prevents the next attempt.
        if (stopRequest != nullptr && stopRequest->fired()) {
            session->Close();
            return std::unexpected(confirmed.error());
        }
        appendStartupLog(dataFolder, "no UI heartbeat via " + browserPath + ": " + confirmed.error().message());
        failures.push_back(fileName + ": " + confirmed.error().message());
        session->Close();
    }
    // Each attempt that did not return has added one entry, so the text is never empty here.
    return fail(join(failures, "; "));
}

} // namespace quorvel
