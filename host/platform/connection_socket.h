// Reading and writing an accepted TCP connection with time limits, for the local server's own
// connection loop (the HTTP library parses requests; the loop decides how long each read may wait).
#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

namespace quorvel::platform {

// An accepted socket as the HTTP library hands it over: an int on POSIX, a SOCKET on Windows.
using SocketHandle = std::uintptr_t;

enum class Readiness { Ready, TimedOut, Failed };

// Waits until the socket has bytes to read, the peer has closed it, or `limit` has passed.
// An interrupted wait is resumed with what is left of the limit.
[[nodiscard]] Readiness waitReadable(SocketHandle socket, std::chrono::milliseconds limit);
// Waits until the socket accepts more bytes, or `limit` has passed.
[[nodiscard]] Readiness waitWritable(SocketHandle socket, std::chrono::milliseconds limit);

// One receive: the byte count, 0 when the peer has closed the connection, -1 on an error.
[[nodiscard]] long long receiveSome(SocketHandle socket, char* buffer, std::size_t size);
// One send: the byte count or -1 on an error. POSIX: a closed peer never raises SIGPIPE.
[[nodiscard]] long long sendSome(SocketHandle socket, const char* data, std::size_t size);

struct SocketAddress {
    std::string ip;
    int port = 0;
};
// The two ends of the connection; empty with port 0 when the system cannot tell.
[[nodiscard]] SocketAddress peerAddress(SocketHandle socket);
[[nodiscard]] SocketAddress localAddress(SocketHandle socket);

// Lets the listening socket hold as many connections not yet accepted as the system allows. A
// window opens six or more connections at once and the HTTP library listens with a queue of five:
// a connection beyond the queue is dropped and its page waits for the retry, seconds later.
// POSIX: listen(2) again, which changes the queue of a listening socket. Windows: the queue is set
// when the library listens (its compile definition); a second listen changes nothing there.
void widenListenQueue(SocketHandle listener);

// Shuts both directions down and closes the socket.
void closeConnection(SocketHandle socket);

} // namespace quorvel::platform
