/*
 * Wraps Winsock calls on sockets the caller already holds and turns their results into portable
 * values. The two waits share one poll helper, the two transfers share one length cap, and both
 * address queries share one converter. No state is kept between calls, and a failure shows as
 * Failed, -1 or a default address.
 */
#include "../connection_socket.h"

#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>

namespace quorvel::platform {
namespace {

SOCKET socketOf(SocketHandle socket) { return static_cast<SOCKET>(socket); }

Readiness waitFor(SocketHandle socket, SHORT events, std::chrono::milliseconds limit) {
    WSAPOLLFD entry{socketOf(socket), events, 0};
    // A negative timeout would make WSAPoll wait forever, so a limit already used up, say -5 ms,
    // becomes 0 and polls once.
    const int ready = ::WSAPoll(&entry, 1, static_cast<INT>(std::max<long long>(0, limit.count())));
    // A hang-up or socket error also counts as an event, so Ready does not promise data; the next
    // transfer call tells.
    if (ready > 0) return Readiness::Ready;
    return ready == 0 ? Readiness::TimedOut : Readiness::Failed;
}

SocketAddress addressOf(const sockaddr_storage& storage) {
    SocketAddress address;
    char text[INET6_ADDRSTRLEN] = {};
    if (storage.ss_family == AF_INET) {
        auto ipv4 = reinterpret_cast<const sockaddr_in&>(storage);
        if (::inet_ntop(AF_INET, &ipv4.sin_addr, text, sizeof text)) address = {text, ntohs(ipv4.sin_port)};
    } else if (storage.ss_family == AF_INET6) {
        auto ipv6 = reinterpret_cast<const sockaddr_in6&>(storage);
        if (::inet_ntop(AF_INET6, &ipv6.sin6_addr, text, sizeof text)) address = {text, ntohs(ipv6.sin6_port)};
    }
    return address;
}

// Winsock takes lengths as int. A request for 3 GiB is cut to 1 GiB, so callers must expect short
// transfers and loop.
int chunk(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, 1 << 30)); }

} // namespace

Readiness waitReadable(SocketHandle socket, std::chrono::milliseconds limit) { return waitFor(socket, POLLRDNORM, limit); }

Readiness waitWritable(SocketHandle socket, std::chrono::milliseconds limit) { return waitFor(socket, POLLWRNORM, limit); }

long long receiveSome(SocketHandle socket, char* buffer, std::size_t size) {
    const int got = ::recv(socketOf(socket), buffer, chunk(size), 0);
    // Zero is passed through: for a nonempty buffer on a stream socket it means the peer closed
    // its sending side.
    return got == SOCKET_ERROR ? -1 : got;
}

long long sendSome(SocketHandle socket, const char* data, std::size_t size) {
    const int sent = ::send(socketOf(socket), data, chunk(size), 0);
    return sent == SOCKET_ERROR ? -1 : sent;
}

SocketAddress peerAddress(SocketHandle socket) {
    sockaddr_storage storage{};
    int length = sizeof storage;
    if (::getpeername(socketOf(socket), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return {};
    return addressOf(storage);
}

SocketAddress localAddress(SocketHandle socket) {
    sockaddr_storage storage{};
    int length = sizeof storage;
    if (::getsockname(socketOf(socket), reinterpret_cast<sockaddr*>(&storage), &length) != 0) return {};
    return addressOf(storage);
}

// Does nothing on this platform.
void widenListenQueue(SocketHandle) {}

void closeConnection(SocketHandle socket) {
    ::shutdown(socketOf(socket), SD_BOTH);
    ::closesocket(socketOf(socket));
}

} // namespace quorvel::platform
