/*
 * Wraps the POSIX calls for waiting on, reading, writing, naming and closing a connected socket.
 * Waiting goes through waitFor and both address queries through addressOf. Calls interrupted by a
 * signal are repeated here, so callers do not see EINTR from waiting, receiving or sending.
 */
#include "../connection_socket.h"

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace quorvel::platform {
namespace {

int descriptorOf(SocketHandle socket) { return static_cast<int>(socket); }

// The deadline is set once, so signals cannot stretch the wait: with a limit of 500 ms and an
// interruption after 200 ms, the next poll gets about 300 ms.
Readiness waitFor(SocketHandle socket, short events, std::chrono::milliseconds limit) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd entry{descriptorOf(socket), events, 0};
        // A negative timeout would make poll wait without end, so a deadline already passed
        // becomes 0, which still checks the socket once.
        const int ready = ::poll(&entry, 1, static_cast<int>(std::max<long long>(0, left.count())));
        // An error or hang-up also counts as ready; the following receive or send then reports it.
        if (ready > 0) return Readiness::Ready;
        if (ready == 0) return Readiness::TimedOut;
        if (errno != EINTR) return Readiness::Failed;
    }
}

// An address of another family, or one that cannot be printed, leaves the result as a default
// SocketAddress.
SocketAddress addressOf(const sockaddr_storage& storage) {
    SocketAddress address;
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        const auto& ipv4 = reinterpret_cast<const sockaddr_in&>(storage);
        if (::inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text)) address = {text, ntohs(ipv4.sin_port)};
    } else if (storage.ss_family == AF_INET6) {
        const auto& ipv6 = reinterpret_cast<const sockaddr_in6&>(storage);
        if (::inet_ntop(AF_INET6, &ipv6.sin6_addr, text, sizeof text)) address = {text, ntohs(ipv6.sin6_port)};
    }
    return address;
}

} // namespace

Readiness waitReadable(SocketHandle socket, std::chrono::milliseconds limit) { return waitFor(socket, POLLIN, limit); }

Readiness waitWritable(SocketHandle socket, std::chrono::milliseconds limit) { return waitFor(socket, POLLOUT, limit); }

// Returns the bytes received, 0 once the peer has ended its side, or -1 with the reason in errno.
long long receiveSome(SocketHandle socket, char* buffer, std::size_t size) {
    for (;;) {
        const ssize_t got = ::recv(descriptorOf(socket), buffer, size, 0);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// May send less than size, so the caller must go on with the rest. MSG_NOSIGNAL turns a write to a
// closed connection into an EPIPE error; otherwise SIGPIPE would by default end the process.
long long sendSome(SocketHandle socket, const char* data, std::size_t size) {
    for (;;) {
        const ssize_t sent = ::send(descriptorOf(socket), data, size, MSG_NOSIGNAL);
        if (sent >= 0 || errno != EINTR) return sent;
    }
}

SocketAddress peerAddress(SocketHandle socket) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (::getpeername(descriptorOf(socket), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return {};
    return addressOf(storage);
}

SocketAddress localAddress(SocketHandle socket) {
    sockaddr_storage storage{};
    socklen_t length = sizeof storage;
    if (::getsockname(descriptorOf(socket), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return {};
    return addressOf(storage);
}

// Calling listen again on a listening socket changes its queue length. If that fails the result is
// dropped.
void widenListenQueue(SocketHandle listener) { (void)::listen(descriptorOf(listener), SOMAXCONN); }

// The shutdown ends the connection itself, even if another descriptor still refers to it; close
// only releases this one.
void closeConnection(SocketHandle socket) {
    ::shutdown(descriptorOf(socket), SHUT_RDWR);
    ::close(descriptorOf(socket));
}

} // namespace quorvel::platform
