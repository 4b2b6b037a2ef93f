// The launcher against stand-in browsers: small shell scripts on a private PATH that record their
// arguments, never load anything, or end at once. A "page" thread plays the client by touching the
// heartbeat record once a recording browser has started. Limits are shrunk to a few hundred ms.
#include <gtest/gtest.h>

#include <unistd.h>

#include <csignal>
#include <fstream>
#include <sstream>
#include <thread>

#include "browser_launcher.h"
#include "lifecycle/test_environment.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

constexpr LaunchTiming kTiming{300ms, 20ms};
constexpr const char* kLaunch = "http://127.0.0.1:1/?launch_token=0123abcdsecret";

std::string readFile(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> result;
    std::stringstream stream(text);
    for (std::string line; std::getline(stream, line);) result.push_back(line);
    return result;
}

// Reads the process state from Linux's /proc. A missing entry means the process is gone, and state
// Z (ended but not yet reaped by its parent) counts as dead too.
bool isAlive(long pid) {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(stat, line)) return false;
    // The command name stands in parentheses and may itself contain spaces or ')', so the last ')'
    // is the reliable anchor. In "12 (sh) S 1" it is at 6 and the state letter at 8.
    const auto close = line.rfind(')');
    return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

// Gives each test its own scratch folder with the browsers in bin, the launcher's data in data and
// the window profiles under runtime. A test writes its browsers first, then starts the page thread
// if one of them should succeed, and calls launch() last.
class Launcher : public ::testing::Test {
protected:
    enum class Kind { Records, Silent, ExitsCleanly, ExitsWithError, NotExecutable };

    // Writes a stand-in browser named `name` into the private PATH folder.
    fs::path browser(const std::string& name, Kind kind) {
        const auto file = bin() / name;
        std::ofstream script(file);
        script << "#!/bin/sh\n";
        switch (kind) {
        case Kind::Records:
            // One argument per line keeps an argument with spaces whole. exec replaces the shell
            // with sleep under the same pid, so killing that pid leaves no child behind. The path
            // is absolute because PATH holds only the private folder.
            script << "printf '%s\\n' \"$@\" > \"$QV_OUT/" << name << ".args\"\nexec /bin/sleep 30\n";
            break;
        case Kind::Silent:
            // Leaves a background child and records its pid, so a test can check that ending the
            // browser also ends what it started. wait keeps the shell itself running.
            script << "/bin/sleep 30 &\necho $! > \"$QV_OUT/" << name << ".child\"\nwait\n";
            break;
        case Kind::ExitsCleanly: script << "exit 0\n"; break;
        case Kind::ExitsWithError: script << "exit 3\n"; break;
        case Kind::NotExecutable: break;
        }
        // Must come before the launch: buffered text might not be in the file yet, and Linux can
        // refuse to execute a file that is still open for writing.
        script.close();
        fs::permissions(file, kind == Kind::NotExecutable ? fs::perms::owner_read | fs::perms::owner_write
                                                          : fs::perms::owner_all);
        return file;
    }

    // Plays the page: touches the record as soon as a recording browser has written its arguments.
    void pageAnswersFor(const std::string& name) {
        // `name` is copied because the caller's temporary string is gone while the thread still
        // runs.
        page_ = std::thread([this, name] {
            const auto marker = scratch_.path() / (name + ".args");
            // Gives up after about 500 x 5 ms = 2.5 s and touches the record anyway, so a browser
            // that never starts cannot hang the join.
            for (int attempt = 0; attempt < 500 && !fs::exists(marker); ++attempt) std::this_thread::sleep_for(5ms);
            // The shell creates the output file before printf fills it; the pause lets the
            // arguments arrive before the launch succeeds and the test reads them.
            std::this_thread::sleep_for(10ms);
            record_.Touch();
        });
    }

    Result<std::unique_ptr<DesktopSession>> launch(const std::string& address = kLaunch) {
        auto session = launchDesktopWindow(data(), address, &record_, kTiming);
        // Joined before the result is checked, so the thread is finished even when the launch
        // failed.
        if (page_.joinable()) page_.join();
        return session;
    }

    void TearDown() override {
        // Covers a test that ends before launch() joins: destroying a joinable std::thread
        // terminates the whole program.
        if (page_.joinable()) page_.join();
    }

    [[nodiscard]] fs::path bin() const { return scratch_.path() / "bin"; }
    [[nodiscard]] fs::path data() const { return scratch_.path() / "data"; }
    [[nodiscard]] fs::path sessions() const { return scratch_.path() / "runtime" / "Quorvel" / "WindowSessions"; }
    [[nodiscard]] std::string log() const { return readFile(data() / "Logs" / "startup.log"); }
    [[nodiscard]] std::vector<fs::path> profiles() const {
        std::vector<fs::path> found;
        std::error_code error;
        // With the error code, a missing sessions folder yields an empty list instead of an
        // exception.
        for (const auto& entry : fs::directory_iterator(sessions(), error)) found.push_back(entry.path());
        return found;
    }

    testing::ScratchFolder scratch_;
    // Members are initialised in declaration order, so this runs after scratch_ exists and creates
    // the folders before the variables below point at them.
    bool prepared_ = [this] {
        fs::create_directories(bin());
        fs::create_directories(scratch_.path() / "runtime");
        return true;
    }();
    // Replaces PATH rather than extending it, so a PATH search cannot find a browser installed on
    // the machine.
    testing::ScopedEnvironment path_{"PATH", bin().string()};
    testing::ScopedEnvironment runtime_{"XDG_RUNTIME_DIR", (scratch_.path() / "runtime").string()};
    testing::ScopedEnvironment out_{"QV_OUT", scratch_.path().string()};
    // This and the next variable start without a value, so settings of the machine running the
    // tests change neither the browser order nor the argument count.
    testing::ScopedEnvironment chosen_{"QUORVEL_BROWSER", std::nullopt};
    testing::ScopedEnvironment extra_{"QUORVEL_BROWSER_EXTRA_ARGS", std::nullopt};
    // Declared before page_, whose thread touches it, so it is destroyed after the thread object.
    HeartbeatTracker record_;
    std::thread page_;
};

TEST_F(Launcher, FindsEachBrowserOnceTheChosenOneFirst) {
    const auto chromium = browser("chromium", Kind::Silent);
    const auto chrome = browser("google-chrome", Kind::Silent);
    // Each expected list holds both browsers once. A usable choice moves to the front, by path or
    // by bare name; a blank or missing one leaves the standard order, chromium before
    // google-chrome.
    const struct {
        const char* name;
        std::optional<std::string> chosen;
        std::vector<fs::path> expected;
    } cases[] = {
        {"standard places only", std::nullopt, {chromium, chrome}},
        {"empty choice", std::string("  "), {chromium, chrome}},
        {"a standard browser chosen by path, written untidily", "  " + bin().string() + "//./google-chrome ",
         {bin() / "google-chrome", chromium}},
        {"a standard browser chosen by bare name", std::string("google-chrome"), {chrome, chromium}},
        {"a choice that does not exist", std::string("/nonexistent/chrome"), {chromium, chrome}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        testing::ScopedEnvironment chosen("QUORVEL_BROWSER", c.chosen);
        auto found = findBrowsers();
        // An assertion rather than an expectation, because a longer result would index past the
        // expected list below.
        ASSERT_EQ(found.size(), c.expected.size());
        for (std::size_t index = 0; index < found.size(); ++index) {
            // Compared in normal form, since the chosen path may keep its "//./" spelling.
            EXPECT_EQ(found[index].lexically_normal(), c.expected[index].lexically_normal());
        }
    }
}

TEST_F(Launcher, NoBrowserIsAnErrorAndLeavesNoProfileFolder) {
    auto session = launch();
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().message(), "не найден Microsoft Edge или Google Chrome");
    // Checks the parent folder itself, so even that must not be created before a browser is found.
    EXPECT_FALSE(fs::exists(sessions()));
}

TEST_F(Launcher, StartsTheBrowserWithExtraArgumentsFirstThenTheAppWindowSwitches) {
    browser("chromium", Kind::Records);
    // Mixed spaces and tabs around the two switches must yield exactly two arguments, with no
    // empty ones.
    testing::ScopedEnvironment extra("QUORVEL_BROWSER_EXTRA_ARGS", "  --one\t --two=2  ");
    pageAnswersFor("chromium");
    auto session = launch();
    ASSERT_TRUE(session) << session.error().message();

    const auto arguments = lines(readFile(scratch_.path() / "chromium.args"));
    const bool root = ::geteuid() == 0;
    // Two extra arguments, the app page, the profile folder and nine fixed switches make 13; root
    // adds one more.
    ASSERT_EQ(arguments.size(), root ? 14u : 13u);
    EXPECT_EQ(arguments[0], "--one");
    EXPECT_EQ(arguments[1], "--two=2");
    // Any local account reads process arguments: the window opens a private page that forwards to
    // the launch address, and the secret is in no argument.
    const auto profile = (*session)->profile();
    const auto launchPage = profile / "launch.html";
    EXPECT_EQ(arguments[2], "--app=file://" + launchPage.string());
    EXPECT_EQ(fs::status(launchPage).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    const std::string page = readFile(launchPage);
    // The launch address already has a query, so the attempt time is joined with '&'.
    const std::string forward = "location.replace(\"" + std::string(kLaunch) + "&launch=";
    const auto at = page.find(forward);
    ASSERT_NE(at, std::string::npos) << page;
    // The first character after "launch=" that is not a digit must be the quote closing the script
    // call, so the value holds nothing but digits.
    EXPECT_EQ(page.find_first_not_of("0123456789", at + forward.size()), page.find("\");", at)) << page;
    for (const auto& argument : arguments) EXPECT_EQ(argument.find("0123abcdsecret"), std::string::npos) << argument;
    EXPECT_EQ(arguments[3], "--user-data-dir=" + profile.string());
    EXPECT_EQ(profile.parent_path(), sessions());
    // The number is the attempt's index, counted from zero; a second browser gets "run-1-".
    EXPECT_TRUE(profile.filename().string().starts_with("run-0-"));
    EXPECT_EQ(fs::status(profile).permissions() & fs::perms::all, fs::perms::owner_all) << "the profile holds the session cookie";
    // Takes indexes 4 to 12, the nine switches that follow the profile folder.
    const std::vector<std::string> fixed(arguments.begin() + 4, arguments.begin() + 13);
    EXPECT_EQ(fixed, (std::vector<std::string>{"--window-size=1280,900", "--window-position=70,35", "--no-first-run",
                                               "--no-default-browser-check", "--disable-session-crashed-bubble",
                                               "--disable-background-mode", "--disable-extensions", "--disable-sync",
                                               "--disable-features=TranslateUI"}));
    // Chromium refuses to start as root without it: the first run as root would open no window.
    if (root) EXPECT_EQ(arguments[13], "--no-sandbox");
    // Compares presence with `root`, so the line must be logged as root and must be absent
    // otherwise.
    EXPECT_EQ(log().find("browser argument added: --no-sandbox (") != std::string::npos, root);

    // Read before Close, while the process is known to be running, so the check after it concerns
    // the same pid.
    const long pid = (*session)->processId();
    ASSERT_TRUE(isAlive(pid));
    (*session)->Close();
    EXPECT_FALSE(isAlive(pid));
    EXPECT_FALSE(fs::exists(profile));
    (*session)->Close();  // a second close does nothing

    // The attempt is logged with the token's value removed but its name and the attempt time kept,
    // so the line still shows which address was used.
    const auto logged = log();
    EXPECT_NE(logged.find(" browser attempt: " + (bin() / "chromium").string() + " profile=" + profile.string() +
                          " url=http://127.0.0.1:1/?launch_token=&launch="),
              std::string::npos)
        << logged;
    EXPECT_NE(logged.find(" UI heartbeat confirmed via " + (bin() / "chromium").string() + "\n"), std::string::npos);
    EXPECT_EQ(logged.find("0123abcdsecret"), std::string::npos) << "the launch secret reached the log";
}

TEST_F(Launcher, ABrowserThatNeverLoadsThePageIsEndedAndTheNextGetsAFreshProfile) {
    browser("chromium", Kind::Silent);
    browser("google-chrome", Kind::Records);
    // The page answers only for the second browser; the first one, chromium, has to run into the
    // heartbeat limit.
    pageAnswersFor("google-chrome");
    const auto start = std::chrono::steady_clock::now();
    auto session = launch();
    ASSERT_TRUE(session) << session.error().message();
    EXPECT_GE(std::chrono::steady_clock::now() - start, kTiming.firstHeartbeatLimit);

    // The pid written by the silent script belongs to its background sleep, not to the shell that
    // the launcher started.
    const long helper = std::stol(readFile(scratch_.path() / "chromium.child"));
    EXPECT_FALSE(isAlive(helper)) << "the silent browser's child outlived it";
    EXPECT_TRUE((*session)->profile().filename().string().starts_with("run-1-"));
    // Exactly one folder may remain, the one belonging to the live session.
    EXPECT_EQ(profiles(), std::vector<fs::path>{(*session)->profile()}) << "the failed attempt's profile is gone";

    const auto logged = log();
    EXPECT_NE(logged.find(" no UI heartbeat via " + (bin() / "chromium").string() +
                          ": окно браузера не подтвердило загрузку интерфейса\n"),
              std::string::npos)
        << logged;
    EXPECT_LT(logged.find("browser attempt: " + (bin() / "chromium").string()),
              logged.find("browser attempt: " + (bin() / "google-chrome").string()));
}

TEST_F(Launcher, BrowsersThatEndAtOnceFailAfterTheFullWaitAndTheirErrorsAreJoined) {
    browser("chromium", Kind::ExitsCleanly);
    browser("google-chrome", Kind::ExitsWithError);
    const auto start = std::chrono::steady_clock::now();
    auto session = launch();
    ASSERT_FALSE(session);
    // An early exit does not shorten the wait: two attempts take at least 2 x 300 = 600 ms.
    EXPECT_GE(std::chrono::steady_clock::now() - start, 2 * kTiming.firstHeartbeatLimit);
    // The errors come in the order of the attempts, each after its browser's file name. A clean
    // exit is worded differently from exit status 3, which is given in the message.
    EXPECT_EQ(session.error().message(),
              "chromium: процесс браузера завершился, но окно не загрузило интерфейс; "
              "google-chrome: процесс браузера завершился: exit status 3");
    EXPECT_TRUE(profiles().empty());
}

TEST_F(Launcher, ABrowserThatCannotStartIsLoggedAndSkipped) {
    const auto file = browser("notexec", Kind::NotExecutable);
    // The name is not a standard one, so the file is found only through this choice; with no other
    // browser in bin, its failure is the only error.
    testing::ScopedEnvironment chosen("QUORVEL_BROWSER", file.string());
    auto session = launch();
    ASSERT_FALSE(session);
    // Only the prefix is checked, as the rest is the reason the start failed.
    EXPECT_TRUE(session.error().message().starts_with("notexec: ")) << session.error().message();
    EXPECT_NE(log().find(" browser start failed: " + file.string() + ": "), std::string::npos) << log();
    EXPECT_TRUE(profiles().empty());
}

TEST_F(Launcher, AStopRequestEndsTheWaitAndTheAttempt) {
    browser("chromium", Kind::Silent);
    ExitSignal stop;
    std::thread requester([&] {
        std::this_thread::sleep_for(50ms);
        stop.fire();
    });
    // Calls the launcher directly to pass the stop signal and a 10 s limit. The signal comes after
    // 50 ms, so the wait ends long before the limit could.
    auto session = launchDesktopWindow(data(), kLaunch, &record_, {10s, 20ms}, &stop);
    // Joined before the assertions: a failing ASSERT leaves the function, and destroying a thread
    // that is still joinable would terminate the program.
    requester.join();
    ASSERT_FALSE(session);
    EXPECT_EQ(session.error().message(), kLaunchInterrupted);
    EXPECT_TRUE(profiles().empty());
}

TEST_F(Launcher, CloseAfterTheBrowserEndedOnlyRemovesTheProfile) {
    browser("chromium", Kind::Records);
    pageAnswersFor("chromium");
    auto session = launch();
    ASSERT_TRUE(session) << session.error().message();
    ::kill(static_cast<pid_t>((*session)->processId()), SIGKILL);
    // The 5 s cap turns an unnoticed exit into a test failure instead of a hang.
    ASSERT_TRUE((*session)->done().waitUntil(std::chrono::steady_clock::now() + 5s));
    EXPECT_TRUE((*session)->exited());
    // Asserted first because the next line dereferences the result.
    ASSERT_TRUE((*session)->done().result());
    EXPECT_EQ((*session)->done().result()->message(), "signal: killed");
    (*session)->Close();
    // The process is already gone, so Close has only the profile folder left to remove.
    EXPECT_TRUE(profiles().empty());
}

TEST(LaunchAddress, CarriesTheAttemptTimeAndHidesTheSecretInTheLog) {
    // Only the start is compared because the attempt time changes from run to run. The separator
    // is '&' when the address already has a query and '?' when it has none.
    EXPECT_TRUE(attemptAddress("http://h/?launch_token=ab").starts_with("http://h/?launch_token=ab&launch="));
    EXPECT_TRUE(attemptAddress("http://h/").starts_with("http://h/?launch="));

    // The value is removed wherever the parameter stands in the query, but only under its exact
    // name: x_launch_token keeps its value, and so does text after '#'. An address without a token
    // is unchanged.
    const struct {
        const char* address;
        const char* logged;
    } cases[] = {
        {"http://h/?launch_token=ab12&launch=5", "http://h/?launch_token=&launch=5"},
        {"http://h/?launch=5&launch_token=ab12", "http://h/?launch=5&launch_token="},
        {"http://h/?x_launch_token=keep&launch_token=ab", "http://h/?x_launch_token=keep&launch_token="},
        {"http://h/?launch_token=ab#launch_token=frag", "http://h/?launch_token=#launch_token=frag"},
        {"http://h/", "http://h/"},
    };
    for (const auto& c : cases) EXPECT_EQ(redactLaunchToken(c.address), c.logged) << c.address;
}

} // namespace
} // namespace quorvel
