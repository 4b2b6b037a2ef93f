// The local server's connections: a bounded pool of worker threads and the loop that serves the
// requests of one connection. The HTTP library parses and answers each request; this loop decides
// how long a request head may take (5 s in all, however slowly its bytes come), how long an idle
// keep-alive connection may keep its worker (as long as no other connection waits for one), and
// that every answer is whole (a Range header is ignored).
#pragma once

#include <httplib.h>

#include <chrono>
#include <memory>

namespace quorvel {

struct WorkerPoolState;

class LoopbackServer final : public httplib::Server {
public:
    // Chromium keeps at most six connections per host in each of its two socket groups (with and
    // without credentials), so one window holds at most twelve; a reload briefly adds the new page's
    // and the readiness probe one more. 32 workers leave room for that and for a few local tools,
    // while a flood of connections waits in the queue instead of starting a thread each.
    static constexpr std::size_t kMaxWorkers = 32;
    static constexpr std::chrono::milliseconds kHeadLimit{5000};

    LoopbackServer();

    // Closes a listener that was bound but never served (a later start step failed).
    void closeUnservedListener();
    // After binding: the listener keeps a burst of new connections waiting instead of dropping them.
    void widenListenQueue();

private:
    bool process_and_close_socket(::socket_t sock) override;
    // Waits for the next request's first byte. False when the server stops, the connection failed,
    // or it sits idle while every worker is busy and another connection waits for one.
    bool waitForNextRequest(::socket_t sock) const;

    std::shared_ptr<WorkerPoolState> pool_;
};

} // namespace quorvel
