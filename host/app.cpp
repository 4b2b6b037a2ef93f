/*
 * Takes the host from process start to its exit code: it resolves the data folder, claims the
 * single instance, checks that the folder is writable, starts a loopback server, probes it, opens
 * the browser window and waits for the client to finish. runQuorvel calls these steps in that
 * order and turns a failed Result or Status into a log line, an error box and an exit code. The
 * instance lock, the server and the session are its locals; once the server runs, each way out
 * stops it before releasing the lock. A termination request arrives from a separate thread through
 * an ExitSignal that both the window launch and the lifecycle wait receive.
 */
#include "app.h"

#include <fstream>
#include <httplib.h>
#include <thread>

#include "browser_launcher.h"
#include "heartbeat.h"
#include "platform/environment.h"
#include "platform/local_time.h"
#include "platform/message_box.h"
#include "platform/private_folder.h"
#include "platform/registry.h"
#include "platform/start_failure.h"
#include "platform/termination.h"
#include "server/server.h"
#include "single_instance.h"
#include "text.h"
#include "version.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;

// The pause follows each failed try, the last included, so four tries of 250 ms delay a recovery
// start by about one second.
constexpr int kActivationTries = 4;
constexpr auto kActivationPause = 250ms;
constexpr LifecycleTiming kLifecycleTiming{250ms, 45s, 1500ms, 1800s, 30s};

constexpr const char* kCompatibilityFlagsKey = "Software\\Microsoft\\Windows NT\\CurrentVersion\\AppCompatFlags\\Layers";

void showError(const std::string& text) { platform::showErrorBox(kProductName, text); }

std::string systemErrorText(const std::error_code& error) { return error.message(); }

// GETs `path`, keeping at most `limit` bytes of the body; returns the status and the kept bytes.
Result<std::pair<int, std::string>> probe(httplib::Client& client, const std::string& path, std::size_t limit) {
    std::string body;
    auto result = client.Get(path, [&](const char* data, std::size_t length) {
        // Appends only what still fits: with a limit of 10 and 8 bytes kept, a chunk of 5 adds 2.
        // The inner min keeps the unsigned subtraction from wrapping. Returning false once the
        // limit is reached makes httplib cancel the transfer.
        body.append(data, std::min(length, limit - std::min(limit, body.size())));
        return body.size() < limit;
    });
    // A cancelled transfer also comes back as an error, so a full body is what tells this
    // function's own stop from a real failure. No response object is left in that case, and the
    // status is given as 200.
    if (!result && body.size() < limit) return fail("Get \"" + path + "\": " + httplib::to_string(result.error()));
    return std::pair{result ? result->status : 200, std::move(body)};
}

// The system asking the host to end (Linux: SIGTERM or SIGINT, such as Ctrl+C in the terminal that
// started it) ends the client lifecycle like a closed window, so the browser and its profile go too.
std::shared_ptr<ExitSignal> watchTerminationRequest() {
    // The detached thread may still be waiting when runQuorvel returns, so it shares ownership of
    // the signal instead of pointing at a local.
    auto requested = std::make_shared<ExitSignal>();
    std::thread([requested] {
        platform::waitForTerminationRequest();
        requested->fire();
    }).detach();
    return requested;
}

// Step 2 of the start: the lock, or the running instance's window brought forward. Returns false
// when this process should end at once (the other window is in front now).
bool takeSingleInstance(const std::filesystem::path& folder, SingleInstance& instance) {
    instance = acquireSingleInstance();
    // Failing to obtain the lock is only a warning: the start goes on without it rather than
    // keeping the user out.
    if (instance.error) {
        appendStartupLog(folder, "single-instance warning: " + instance.error->message());
        return true;
    }
    if (!instance.anotherInstance) return true;
    appendStartupLog(folder, "existing startfix instance detected; activating window");
    for (int attempt = 0; attempt < kActivationTries; ++attempt) {
        if (activateExistingWindow()) return false;
        std::this_thread::sleep_for(kActivationPause);
    }
    appendStartupLog(folder, "existing instance has no window; starting recovery instance");
    return true;
}

} // namespace

std::string launchAddress(const std::string& baseURL, const std::string& launchSecret) {
    return baseURL + "/?launch_token=" + percentEncode(launchSecret);
}

Result<std::filesystem::path> quorvelDir() {
    // A variable that is set but empty counts as missing, so an empty LOCALAPPDATA falls through
    // to HOME.
    if (auto local = platform::environmentVariable("LOCALAPPDATA"); local && !local->empty()) {
        return pathFromUtf8(*local) / "Quorvel";
    }
    if (auto home = platform::environmentVariable("HOME"); home && !home->empty()) {
        return pathFromUtf8(*home) / ".quorvel";
    }
    return fail("LOCALAPPDATA не найден");
}

void appendStartupLog(const std::filesystem::path& dataFolder, const std::string& text) {
    std::error_code ignored;
    // The folder is created here as well because takeSingleInstance can log before
    // ensureRuntimeWritable has made Logs.
    std::filesystem::create_directories(dataFolder / "Logs", ignored);
    std::ofstream log(dataFolder / "Logs" / "startup.log", std::ios::binary | std::ios::app);
    if (!log) return;
    log << platform::localTimestampRFC3339(std::time(nullptr)) << ' ' << text << '\n';
}

// The order matters: the folders must exist before access is narrowed, and the test file is
// written after that, so it proves that this account can still write under the final permissions.
Status ensureRuntimeWritable(const std::filesystem::path& dataFolder) {
    for (const auto& folder : {dataFolder, dataFolder / "Data", dataFolder / "Backups", dataFolder / "Logs"}) {
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (error) return fail("нет доступа к " + pathToUtf8(folder) + ": " + systemErrorText(error));
    }
    // Folders and files of earlier runs may be open to other accounts; they hold the user's data.
    platform::restrictToCurrentUser(dataFolder);
    const auto data = dataFolder / "Data";
    // The process id keeps a recovery instance and the instance it starts beside from using the
    // same test file.
    const auto probeFile = data / (".write-test-" + std::to_string(platform::currentProcessId()));
    {
        std::ofstream file(probeFile, std::ios::binary | std::ios::trunc);
        file << "ok";
        // Closing explicitly flushes the two bytes while the stream state can still be checked;
        // the destructor would hide a write error such as a full disk.
        file.close();
        if (!file) {
            const std::error_code error(errno, std::generic_category());
            return fail("папка данных недоступна для записи (" + pathToUtf8(data) + "): " + systemErrorText(error));
        }
    }
    std::error_code error;
    // remove returns false without an error when the file is already gone, which is fine here;
    // only a file that could not be deleted fails the check.
    if (!std::filesystem::remove(probeFile, error) && error && error != std::errc::no_such_file_or_directory) {
        return fail("не удалось завершить проверку записи: " + systemErrorText(error));
    }
    return {};
}

// Windows stores these flags as registry values named by the program's full path, so each
// candidate path serves as a value name. The result of a deletion is ignored, since a path without
// flags is the normal case.
void clearRunAsAdminCompatibilityForCurrentExecutable(const std::filesystem::path& dataFolder) {
    std::vector<std::filesystem::path> candidates;
    if (auto executable = platform::executablePath()) {
        std::error_code error;
        auto absolute = std::filesystem::absolute(*executable, error);
        candidates.push_back(error ? *executable : absolute);
    }
    candidates.push_back(dataFolder / "UserApp" / "Quorvel.exe");
    candidates.push_back(dataFolder / "App" / "Quorvel.exe");
    candidates.push_back(dataFolder / "Quorvel.exe");
    for (const auto& candidate : candidates) {
        const std::string name = trimSpace(pathToUtf8(candidate));
        // An empty value name would address the key's default value, so it is skipped.
        if (name.empty()) continue;
        (void)platform::deleteCurrentUserRegistryValue(kCompatibilityFlagsKey, name);
    }
}

// A round asks for the page only after the health address has answered 200. The deadline is
// checked between rounds, so a slow last round can overrun the limit. On failure the caller gets
// the latest round's error; the plain timeout text remains for a limit that passes before the
// first round.
Status waitServerReady(const std::string& baseURL, std::chrono::milliseconds limit) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + limit;
    httplib::Client client(baseURL);
    client.set_connection_timeout(std::chrono::milliseconds(700));
    client.set_read_timeout(std::chrono::milliseconds(700));
    client.set_write_timeout(std::chrono::milliseconds(700));
    std::optional<Error> lastError;
    while (Clock::now() < deadline) {
        if (auto health = probe(client, "/api/health", 4096); !health) {
            lastError = health.error();
        } else if (health->first != 200) {
            lastError = Error("health HTTP " + std::to_string(health->first));
        } else if (auto page = probe(client, "/", 262'144); !page) {
            lastError = page.error();
        } else if (page->first == 200 && page->second.find(kProductName) != std::string::npos &&
                   page->second.find("id=\"app\"") != std::string::npos) {
            return {};
        } else {
            // This also covers a 200 reply without the markers, so "HTTP 200" in the message means
            // that the content was not the expected page.
            lastError = Error("главная страница HTTP " + std::to_string(page->first));
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(80));
    }
    if (lastError) return std::unexpected(*lastError);
    return fail("таймаут запуска");
}

int runQuorvel() {
    platform::prepareForTerminationRequest();
    // Everything under the data folder is the user's alone, the startup log included.
    platform::keepNewFilesPrivate();
    auto dataFolder = quorvelDir();
    if (!dataFolder) {
        showError(dataFolder.error().message());
        return platform::reportStartFailure(dataFolder.error().message());
    }
    const auto& folder = *dataFolder;
    const auto stopRequested = watchTerminationRequest();

    SingleInstance instance;
    if (!takeSingleInstance(folder, instance)) return 0;

    // One log line and one error box; the cleanup is the caller's.
    const auto failStart = [&folder](const std::string& line, const std::string& box) {
        appendStartupLog(folder, line);
        showError(box);
        return platform::reportStartFailure(line);
    };

    clearRunAsAdminCompatibilityForCurrentExecutable(folder);

    if (auto writable = ensureRuntimeWritable(folder); !writable) {
        const int code = failStart("runtime directory is not writable: " + writable.error().message(),
                                   "Не удалось открыть пользовательские данные без прав администратора.\n\n" +
                                       writable.error().message());
        instance.lock.release();
        return code;
    }

    // With port 0 the system chooses a free port, so the real address is known only afterwards and
    // is read from api.BaseURL.
    auto server = startServerAt(folder, "127.0.0.1:0");
    if (!server) {
        const int code = failStart("server start failed: " + server.error().message(),
                                   "Не удалось запустить локальный интерфейс: " + server.error().message());
        instance.lock.release();
        return code;
    }
    const auto& api = *server->api;
    // The startup benchmark searches the log for the words "server ready at", so a change of
    // wording here has to be made there too.
    appendStartupLog(folder, "server ready at " + api.BaseURL);

    // The window opens only after this check, so the browser's first request meets a server that
    // already answers.
    if (auto ready = waitServerReady(api.BaseURL, std::chrono::seconds(5)); !ready) {
        const int code = failStart("server readiness failed: " + ready.error().message(),
                                   "Локальный интерфейс не запустился: " + ready.error().message());
        server->stop();
        instance.lock.release();
        return code;
    }

    auto session = launchDesktopWindow(folder, launchAddress(api.BaseURL, api.LaunchSecret), api.Heartbeat.get(), {},
                                       stopRequested.get());
    if (!session) {
        int code = 0;
        // The code stays 0 on this path, so a requested end is not reported as a failed start.
        if (stopRequested->fired()) {
            // Asked to end while the window was still opening: no box for what the user wanted.
            appendStartupLog(folder, "window launch failed: " + session.error().message());
        } else {
            std::error_code ignored;
            const auto logPath = std::filesystem::absolute(folder / "Logs" / "startup.log", ignored);
            code = failStart("window launch failed: " + session.error().message(),
                             "Не удалось открыть окно приложения.\n\n" + session.error().message() +
                                 "\n\nПодробности: " + pathToUtf8(logPath));
        }
        server->stop();
        instance.lock.release();
        return code;
    }
    appendStartupLog(folder, "UI window confirmed");

    // Blocks for as long as the client is in use. The heartbeat pointer is reached through server,
    // which therefore has to outlive this call.
    waitForClientWithConfig(api.Heartbeat.get(), (*session)->done(), kLifecycleTiming, stopRequested.get());
    appendStartupLog(folder, "client lifecycle ended");
    // The stop ends idle keep-alive connections at once but lets requests in progress finish, and
    // the browser's last requests may still be running: so the session is closed while the stop
    // waits, instead of after it.
    std::thread stopping([&server] { server->stop(); });
    (*session)->Close();
    // The thread refers to the local server and must finish before the function returns;
    // destroying a thread that is still joinable would terminate the process.
    stopping.join();
    // Released last, so another start cannot take the lock while this server is still finishing
    // requests.
    instance.lock.release();
    return 0;
}

} // namespace quorvel
