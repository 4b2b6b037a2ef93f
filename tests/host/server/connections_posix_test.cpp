// The server's connections as a raw local client sees them: requests without a length, a request
// head that dribbles in, idle connections by the dozen, a start that fails after the listener was
// bound, and a burst of new connections larger than the HTTP library's own listen queue.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "platform/connection_socket.h"
#include "server/connection_loop.h"
#include "support/temp_folder.h"
#include "support/test_server.h"

namespace quorvel {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A plain TCP connection to the test server whose reads give up after `readLimit`.
class RawConnection {
public:
    RawConnection(const LocalAPI& api, std::chrono::milliseconds readLimit = 3000ms) {
        descriptor_ = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<std::uint16_t>(std::stoi(api.Host.substr(api.Host.rfind(':') + 1))));
        ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
        connected_ = ::connect(descriptor_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
        timeval limit{static_cast<time_t>(readLimit.count() / 1000), static_cast<suseconds_t>(readLimit.count() % 1000 * 1000)};
        ::setsockopt(descriptor_, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
    }
    ~RawConnection() { ::close(descriptor_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    [[nodiscard]] bool connected() const { return connected_; }
    bool send(const std::string& bytes) { return ::send(descriptor_, bytes.data(), bytes.size(), MSG_NOSIGNAL) == ssize_t(bytes.size()); }

    // Everything until the server closes the connection or a read times out.
    std::string receiveAll() {
        std::string received;
        char buffer[4096];
        for (;;) {
            const ssize_t got = ::recv(descriptor_, buffer, sizeof buffer, 0);
            if (got <= 0) return received;
            received.append(buffer, static_cast<std::size_t>(got));
        }
    }

    // True once the server has closed the connection (a read sees its end).
    bool closedByServer() {
        char byte;
        const ssize_t got = ::recv(descriptor_, &byte, 1, MSG_DONTWAIT);
        return got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK);
    }

private:
    int descriptor_ = -1;
    bool connected_ = false;
};

std::string head(const testing::TestServer& server, const std::string& requestLine, const std::string& extra) {
    return requestLine + "\r\nHost: " + server.api().Host + "\r\nX-Quorvel-Token: " + server.api().Token +
           "\r\nConnection: close\r\n" + extra + "\r\n";
}

// Status line and body of a raw answer; the headers in between are dropped.
std::pair<std::string, std::string> statusAndBody(const std::string& answer) {
    const auto lineEnd = answer.find("\r\n");
    const auto bodyStart = answer.find("\r\n\r\n");
    if (lineEnd == std::string::npos || bodyStart == std::string::npos) return {answer, ""};
    return {answer.substr(0, lineEnd), answer.substr(bodyStart + 4)};
}

std::size_t countIn(const char* folder, const char* prefix = "") {
    std::size_t count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        std::error_code ignored;
        if (std::filesystem::read_symlink(entry.path(), ignored).string().starts_with(prefix)) ++count;
    }
    return count;
}

TEST(RequestsWithoutLength, AnsweredAtOnceAsAnEmptyBody) {
    testing::TestServer server;
    struct Case {
        const char* name;
        const char* requestLine;
        const char* extra;
    };
    const Case cases[] = {
        {"heartbeat", "POST /api/heartbeat HTTP/1.1", ""},
        {"closing notice", "POST /api/window-closing HTTP/1.1", "Content-Type: application/json\r\n"},
        {"state save", "POST /api/state HTTP/1.1", "Content-Type: application/json\r\n"},
        {"PIN setup", "POST /api/pin HTTP/1.1", "Content-Type: application/json\r\n"},
        {"state by PUT", "PUT /api/state HTTP/1.1", "Content-Type: application/json\r\n"},
        {"backups by PATCH", "PATCH /api/backups HTTP/1.1", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RawConnection withLength(server.api());
        ASSERT_TRUE(withLength.send(head(server, c.requestLine, std::string(c.extra) + "Content-Length: 0\r\n")));
        const auto expected = statusAndBody(withLength.receiveAll());

        RawConnection withoutLength(server.api());
        const auto started = Clock::now();
        ASSERT_TRUE(withoutLength.send(head(server, c.requestLine, c.extra)));
        const auto answer = statusAndBody(withoutLength.receiveAll());
        EXPECT_LT(Clock::now() - started, 2s) << "the server waited for a body that was never announced";
        EXPECT_EQ(answer, expected);
    }
}

TEST(RequestHead, FiveSecondsInAllHoweverSlowlyItComes) {
    testing::TestServer server;
    RawConnection slow(server.api(), 200ms);
    ASSERT_TRUE(slow.send("GET /api/health HTTP/1.1\r\n"));
    const auto started = Clock::now();
    bool closed = false;
    // One header byte a second keeps every single read well inside 5 s.
    for (int second = 0; second < 9 && !closed; ++second) {
        std::this_thread::sleep_for(1s);
        closed = slow.closedByServer() || !slow.send("X");
    }
    EXPECT_TRUE(closed) << "the head was still being read after 9 s";
    // Noticed on the next probe after 5 s: a probe takes a second and a bit, more on a busy machine.
    EXPECT_LT(Clock::now() - started, 8s);
    EXPECT_GE(Clock::now() - started, 4s);
}

TEST(Workers, IdleConnectionsNeitherMultiplyThreadsNorHoldUpANewRequest) {
    testing::TestServer server;
    const std::size_t threadsBefore = countIn("/proc/self/task");
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int index = 0; index < 80; ++index) {
        idle.push_back(std::make_unique<RawConnection>(server.api()));
        ASSERT_TRUE(idle.back()->connected());
    }
    std::this_thread::sleep_for(300ms);
    EXPECT_LE(countIn("/proc/self/task"), threadsBefore + LoopbackServer::kMaxWorkers);

    auto client = server.client();
    const auto started = Clock::now();
    auto health = client->Get("/api/health");
    ASSERT_TRUE(health);
    EXPECT_EQ(health->status, 200);
    EXPECT_LT(Clock::now() - started, 2s) << "an idle connection kept its worker while a request waited";
}

TEST(FailedStart, ClosesTheListener) {
    testing::TempFolder folder;
    // A PIN record that cannot be read makes the start fail after the listener was bound.
    std::filesystem::create_directories(folder.path() / "Data" / "security.dat");
    const std::size_t socketsBefore = countIn("/proc/self/fd", "socket:");
    auto started = startServerAt(folder.path(), "127.0.0.1:0");
    ASSERT_FALSE(started);
    EXPECT_TRUE(started.error().message().starts_with("security initialization: ")) << started.error().message();
    EXPECT_EQ(countIn("/proc/self/fd", "socket:"), socketsBefore);
}

// Nothing accepts here, so every connection beyond the queue would stay unanswered (its SYN is
// dropped and retried seconds later): with the queue widened, a window's burst all gets through.
TEST(ListenQueue, AWidenedQueueHoldsABurstOfConnections) {
    const int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    ::inet_pton(AF_INET, "127.0.0.1", &address.sin_addr);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 1), 0) << "the queue the library would have given it, and smaller";
    socklen_t length = sizeof address;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    platform::widenListenQueue(static_cast<platform::SocketHandle>(listener));

    constexpr int kBurst = 24;
    std::vector<pollfd> clients;
    for (int index = 0; index < kBurst; ++index) {
        const int client = ::socket(AF_INET, SOCK_STREAM, 0);
        ::fcntl(client, F_SETFL, O_NONBLOCK);
        ::connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address);
        clients.push_back({client, POLLOUT, 0});
    }
    int established = 0;
    for (const auto deadline = Clock::now() + 5s; established < kBurst && Clock::now() < deadline;) {
        ::poll(clients.data(), clients.size(), 100);
        established = 0;
        for (auto& client : clients) {
            int error = -1;
            socklen_t size = sizeof error;
            if ((client.revents & POLLOUT) && ::getsockopt(client.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
                ++established;
            }
        }
    }
    EXPECT_EQ(established, kBurst);
    for (auto& client : clients) ::close(client.fd);
    ::close(listener);
}

} // namespace
} // namespace quorvel
