// The start sequence's own operations: the startup log, the write check and the readiness probe.
#include <gtest/gtest.h>

#include <httplib.h>

#include <regex>
#include <thread>

#include "app.h"
#include "platform/environment.h"
#include "support/temp_folder.h"

namespace quorvel {
namespace {

using testing::TempFolder;
using testing::readFile;
using testing::writeFile;

TEST(StartupLog, AppendsTimestampedLinesCreatingTheFolder) {
    TempFolder folder;
    appendStartupLog(folder.path(), "server ready at http://127.0.0.1:1");
    appendStartupLog(folder.path(), "client lifecycle ended");
    const std::string log = readFile(folder.path() / "Logs" / "startup.log");
    // The expression must match the whole log, so exactly two lines are allowed, each with a time,
    // a zone given as Z or an offset, one space and some text.
    EXPECT_TRUE(std::regex_match(log, std::regex("(" + std::string(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\d(Z|[+-]\d\d:\d\d) [^\n]+\n)") + "){2}")))
        << log;
    EXPECT_NE(log.find(" server ready at http://127.0.0.1:1\n"), std::string::npos);
    EXPECT_TRUE(log.ends_with(" client lifecycle ended\n"));
}

TEST(StartupLog, UnwritableLogIsSilentlyLost) {
    TempFolder folder;
    // A file named Logs keeps the folder from being created, even for an administrator, whom
    // permission bits might not stop.
    writeFile(folder.path() / "Logs", "a file where the folder should be");
    appendStartupLog(folder.path(), "nowhere to go");  // must neither fail nor throw
    EXPECT_EQ(readFile(folder.path() / "Logs"), "a file where the folder should be");
}

TEST(WriteCheck, CreatesTheFoldersAndLeavesNoProbe) {
    TempFolder folder;
    const auto data = folder.path() / "fresh" / "Quorvel";
    const auto stranger = data / "Data" / ".write-test-1";
    writeFile(stranger, "left by a crashed run");
    // The probe's name carries the process id, so this stale file has exactly the name the check
    // is about to use, while the one ending in 1 stands for another process.
    const auto own = data / "Data" / (".write-test-" + std::to_string(platform::currentProcessId()));
    writeFile(own, "stale");

    ASSERT_TRUE(ensureRuntimeWritable(data));
    // Writing the two probe files already made Data; Backups and Logs have to come from the check
    // itself.
    for (const char* name : {"Data", "Backups", "Logs"}) EXPECT_TRUE(std::filesystem::is_directory(data / name)) << name;
    EXPECT_FALSE(std::filesystem::exists(own)) << "our own leftover probe is overwritten and deleted";
    EXPECT_EQ(readFile(stranger), "left by a crashed run") << "probes of other processes stay untouched";
}

TEST(WriteCheck, FolderThatCannotBeCreatedNamesIt) {
    TempFolder folder;
    writeFile(folder.path() / "Data", "a file where the folder should be");
    auto result = ensureRuntimeWritable(folder.path());
    ASSERT_FALSE(result);
    EXPECT_TRUE(result.error().message().starts_with("нет доступа к ")) << result.error().message();
    // The error has to name the folder that failed, not just report that access is missing.
    EXPECT_NE(result.error().message().find("Data"), std::string::npos);
}

// A tiny stand-in server whose page lacks the application root.
class FakePageServer {
public:
    explicit FakePageServer(std::string page) {
        server_.Get("/api/health", [](const httplib::Request&, httplib::Response& response) {
            response.set_content(R"({"ok":true,"app":"Quorvel"})", "application/json");
        });
        // The handler takes over the page text, which therefore lives as long as the server.
        server_.Get("/", [page = std::move(page)](const httplib::Request&, httplib::Response& response) {
            response.set_content(page, "text/html");
        });
        // Binding before the thread starts fixes the port first, so baseURL() is valid as soon as
        // the constructor ends. The constructor then waits until the server runs, which also keeps
        // a quick stop() from coming before the listening loop.
        port_ = server_.bind_to_any_port("127.0.0.1");
        thread_ = std::thread([this] { server_.listen_after_bind(); });
        while (!server_.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~FakePageServer() {
        // Stopping makes the listening call return. Without it the join would wait forever, and
        // destroying a thread that is still joinable would end the process.
        server_.stop();
        thread_.join();
    }
    [[nodiscard]] std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(port_); }

private:
    httplib::Server server_;
    int port_ = 0;
    std::thread thread_;
};

TEST(ReadinessProbe, PageWithoutApplicationRootIsNotReady) {
    FakePageServer server("<html><title>Quorvel</title><body>no root</body></html>");
    auto result = waitServerReady(server.baseURL(), std::chrono::milliseconds(300));
    ASSERT_FALSE(result);
    // The health answer is good, so the failure comes from the page. It was delivered with status
    // 200 but lacks the root element, and the probe gives up after 300 ms with the last state it
    // saw.
    EXPECT_EQ(result.error().message(), "главная страница HTTP 200");
}

TEST(ReadinessProbe, PageWithBothMarkersIsReady) {
    // This page has both the title and the element with id "app"; the page in the test before had
    // the title alone.
    FakePageServer server(R"(<html><title>Quorvel</title><div id="app"></div></html>)");
    EXPECT_TRUE(waitServerReady(server.baseURL(), std::chrono::seconds(2)));
}

TEST(ReadinessProbe, NothingListeningReportsTheTransportError) {
    int port = 0;
    {
        httplib::Server probe;  // find a port that nobody listens on once it is closed again
        port = probe.bind_to_any_port("127.0.0.1");
    }
    auto result = waitServerReady("http://127.0.0.1:" + std::to_string(port), std::chrono::milliseconds(200));
    ASSERT_FALSE(result);
    // The health address appears in the error because it is asked before the page.
    EXPECT_NE(result.error().message().find("/api/health"), std::string::npos) << result.error().message();
}

} // namespace
} // namespace quorvel
