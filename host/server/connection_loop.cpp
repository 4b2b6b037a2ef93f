#include "connection_loop.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "../platform/connection_socket.h"

namespace quorvel {

using namespace std::chrono_literals;

// Shared by the pool (which the library deletes at the end of serving) and the server's loops.
struct WorkerPoolState {
    std::mutex mutex;
    std::condition_variable wake;
    std::deque<std::function<void()>> tasks;
    std::size_t workers = 0;
    std::size_t idle = 0;
    bool stopping = false;

    bool starved() {
        std::lock_guard lock(mutex);
        return !tasks.empty() && idle == 0 && workers >= LoopbackServer::kMaxWorkers;
    }
};

namespace {

// A body read may pause this long between bytes; an answer may take this long to leave per write.
constexpr auto kBodyReadLimit = 5s;
constexpr auto kWriteLimit = 3600s;
// How often an idle keep-alive connection looks whether the server stops or others wait.
constexpr auto kIdleSlice = 50ms;

// Workers are started on demand up to kMaxWorkers and then kept until the server stops.
class WorkerPool final : public httplib::TaskQueue {
public:
    explicit WorkerPool(std::shared_ptr<WorkerPoolState> state) : state_(std::move(state)) {}

    void enqueue(std::function<void()> task) override {
        std::lock_guard lock(state_->mutex);
        state_->tasks.push_back(std::move(task));
        if (state_->idle == 0 && state_->workers < LoopbackServer::kMaxWorkers) {
            ++state_->workers;
            threads_.emplace_back([state = state_] { work(*state); });
        }
        state_->wake.notify_one();
    }

    // Runs what is queued (the server has stopped, so each connection ends at once), then joins.
    void shutdown() override {
        {
            std::lock_guard lock(state_->mutex);
            state_->stopping = true;
        }
        state_->wake.notify_all();
        for (auto& thread : threads_) thread.join();
        threads_.clear();
    }

private:
    static void work(WorkerPoolState& state) {
        std::unique_lock lock(state.mutex);
        for (;;) {
            ++state.idle;
            state.wake.wait(lock, [&state] { return state.stopping || !state.tasks.empty(); });
            --state.idle;
            if (state.tasks.empty()) return;
            auto task = std::move(state.tasks.front());
            state.tasks.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::shared_ptr<WorkerPoolState> state_;
    std::vector<std::thread> threads_;
};

// What was received on a connection and not yet handed to the parser. It lives as long as the
// connection, so bytes that arrive with one request and belong to the next are never lost. Large
// receives keep a 1 MiB save to a few dozen system calls instead of hundreds.
struct ReceiveBuffer {
    static constexpr std::size_t kSize = 64 * 1024;
    std::unique_ptr<char[]> bytes = std::make_unique<char[]>(kSize);
    std::size_t offset = 0;
    std::size_t filled = 0;

    [[nodiscard]] bool holdsBytes() const { return offset < filled; }
};

// One request's reads and writes on the connection. Until the head is complete every read waits at
// most for what is left of the head's time; afterwards each body read has its own limit.
class ConnectionStream final : public httplib::Stream {
public:
    ConnectionStream(::socket_t socket, ReceiveBuffer& buffer, std::chrono::steady_clock::time_point headDeadline)
        : socket_(socket), buffer_(buffer), headDeadline_(headDeadline) {}

    void headComplete() { headDeadline_.reset(); }
    [[nodiscard]] bool headIncomplete() const { return headDeadline_.has_value(); }

    bool is_readable() const override {
        if (buffer_.holdsBytes()) return true;
        const auto limit = readLimit();
        return limit && platform::waitReadable(handle(), *limit) == platform::Readiness::Ready;
    }

    bool is_writable() const override {
        return platform::waitWritable(handle(), kWriteLimit) == platform::Readiness::Ready;
    }

    ssize_t read(char* destination, size_t size) override {
        if (!buffer_.holdsBytes()) {
            if (!is_readable()) return -1;
            const auto got = platform::receiveSome(handle(), buffer_.bytes.get(), ReceiveBuffer::kSize);
            if (got <= 0) return static_cast<ssize_t>(got);
            buffer_.offset = 0;
            buffer_.filled = static_cast<std::size_t>(got);
        }
        const std::size_t copied = std::min(size, buffer_.filled - buffer_.offset);
        std::memcpy(destination, buffer_.bytes.get() + buffer_.offset, copied);
        buffer_.offset += copied;
        return static_cast<ssize_t>(copied);
    }

    ssize_t write(const char* data, size_t size) override {
        if (!is_writable()) return -1;
        return static_cast<ssize_t>(platform::sendSome(handle(), data, size));
    }

    void get_remote_ip_and_port(std::string& ip, int& port) const override {
        auto address = platform::peerAddress(handle());
        ip = std::move(address.ip);
        port = address.port;
    }

    void get_local_ip_and_port(std::string& ip, int& port) const override {
        auto address = platform::localAddress(handle());
        ip = std::move(address.ip);
        port = address.port;
    }

    ::socket_t socket() const override { return socket_; }

private:
    platform::SocketHandle handle() const { return static_cast<platform::SocketHandle>(socket_); }

    // What a read may still wait; none once the head's time is used up.
    std::optional<std::chrono::milliseconds> readLimit() const {
        if (!headDeadline_) return std::chrono::duration_cast<std::chrono::milliseconds>(kBodyReadLimit);
        const auto left = *headDeadline_ - std::chrono::steady_clock::now();
        if (left <= 0s) return std::nullopt;
        return std::chrono::ceil<std::chrono::milliseconds>(left);
    }

    ::socket_t socket_;
    ReceiveBuffer& buffer_;
    std::optional<std::chrono::steady_clock::time_point> headDeadline_;
};

} // namespace

LoopbackServer::LoopbackServer() : pool_(std::make_shared<WorkerPoolState>()) {
    new_task_queue = [state = pool_] { return new WorkerPool(state); };
}

void LoopbackServer::closeUnservedListener() {
    const auto listener = svr_sock_.exchange(INVALID_SOCKET);
    if (listener != INVALID_SOCKET) platform::closeConnection(static_cast<platform::SocketHandle>(listener));
}

void LoopbackServer::widenListenQueue() {
    const auto listener = svr_sock_.load();
    if (listener != INVALID_SOCKET) platform::widenListenQueue(static_cast<platform::SocketHandle>(listener));
}

bool LoopbackServer::waitForNextRequest(::socket_t sock) const {
    for (;;) {
        if (svr_sock_ == INVALID_SOCKET) return false;
        switch (platform::waitReadable(static_cast<platform::SocketHandle>(sock), kIdleSlice)) {
        case platform::Readiness::Ready: return true;
        case platform::Readiness::Failed: return false;
        case platform::Readiness::TimedOut:
            // Closing an idle keep-alive connection is ordinary HTTP: the browser opens a new one.
            if (pool_->starved()) return false;
            break;
        }
    }
}

bool LoopbackServer::process_and_close_socket(::socket_t sock) {
    bool served = false;
    ReceiveBuffer buffer;
    for (std::size_t left = keep_alive_max_count_; left > 0 && (buffer.holdsBytes() || waitForNextRequest(sock)); --left) {
        ConnectionStream stream(sock, buffer, std::chrono::steady_clock::now() + kHeadLimit);
        bool closed = false;
        served = process_request(stream, left == 1, closed, [&stream](httplib::Request& request) {
            stream.headComplete();
            // Every answer is whole: a partial JSON answer or script is of no use to anyone.
            request.ranges.clear();
        });
        // A head that never completed (too slow, cut or malformed) leaves nothing to read after it.
        if (!served || closed || stream.headIncomplete()) break;
    }
    platform::closeConnection(static_cast<platform::SocketHandle>(sock));
    return served;
}

} // namespace quorvel
