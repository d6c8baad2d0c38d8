#include "tcp_connection.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <mutex>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace zendrik::comm {

namespace {

using Clock = std::chrono::steady_clock;

int millisecondsLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

DWORD connectError(int error)
{
    switch (error) {
    case ECONNREFUSED: return ERROR_CONNECTION_REFUSED;
    case ENETUNREACH: return ERROR_NETWORK_UNREACHABLE;
    case EHOSTUNREACH:
    case EHOSTDOWN: return ERROR_HOST_UNREACHABLE;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    default: return base::windowsErrorFromErrno(error);
    }
}

// A lookup that outlived its caller's deadline: the C library's resolver thread still writes
// into it, so it is freed only once that has finished.
struct Lookup {
    std::string host;
    std::string service;
    addrinfo hints {};
    gaicb request {};
};

std::mutex g_abandonedMutex;
// Never destroyed: at exit a resolver thread may still be writing into one of them.
auto* const g_abandoned = new std::vector<std::unique_ptr<Lookup>>;

void reapAbandoned()
{
    std::lock_guard lock(g_abandonedMutex);
    std::erase_if(*g_abandoned, [](const std::unique_ptr<Lookup>& lookup) {
        if (gai_error(&lookup->request) == EAI_INPROGRESS)
            return false;
        if (lookup->request.ar_result)
            freeaddrinfo(lookup->request.ar_result);
        return true;
    });
}

// getaddrinfo has no time limit (a dead name server costs tens of seconds), so names go
// through the asynchronous form and a wait bounded by the deadline. Literals need no lookup.
addrinfo* resolve(const std::string& host, std::uint16_t port, Clock::time_point deadline, NetFailure& failure)
{
    reapAbandoned();
    auto lookup = std::make_unique<Lookup>();
    lookup->host = host;
    lookup->service = std::to_string(port);
    lookup->hints.ai_family = AF_UNSPEC;
    lookup->hints.ai_socktype = SOCK_STREAM;
    lookup->hints.ai_flags = AI_NUMERICSERV | AI_ADDRCONFIG;

    addrinfo numeric = lookup->hints;
    numeric.ai_flags = AI_NUMERICSERV | AI_NUMERICHOST;
    addrinfo* result = nullptr;
    if (getaddrinfo(host.c_str(), lookup->service.c_str(), &numeric, &result) == 0)
        return result;

    lookup->request.ar_name = lookup->host.c_str();
    lookup->request.ar_service = lookup->service.c_str();
    lookup->request.ar_request = &lookup->hints;
    gaicb* list[] = { &lookup->request };
    int status = getaddrinfo_a(GAI_NOWAIT, list, 1, nullptr);
    if (status == 0)
        status = gai_error(&lookup->request);
    for (; status == EAI_INPROGRESS; status = gai_error(&lookup->request)) {
        const int left = millisecondsLeft(deadline);
        if (left == 0)
            break;
        const timespec wait { left / 1000, (left % 1000) * 1'000'000L };
        const gaicb* waitList[] = { &lookup->request };
        gai_suspend(waitList, 1, &wait);
    }
    if (status == 0)
        return lookup->request.ar_result;
    if (status == EAI_INPROGRESS) {
        if (gai_cancel(&lookup->request) != EAI_CANCELED) {
            std::lock_guard lock(g_abandonedMutex);
            g_abandoned->push_back(std::move(lookup));
        }
        failure = { ERROR_TIMEOUT, "looking up " + host + " took too long" };
        return nullptr;
    }
    if (status == EAI_NONAME || status == EAI_NODATA || status == EAI_FAIL || status == EAI_ADDRFAMILY)
        failure = { WSAHOST_NOT_FOUND, "no such host: " + host };
    else
        failure = { WSAHOST_NOT_FOUND, "cannot look up " + host + ": " + gai_strerror(status) };
    return nullptr;
}

std::string addressText(const sockaddr* address)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (address->sa_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(address);
        inet_ntop(AF_INET6, &v6->sin6_addr, text, sizeof text);
        // Appended in place: GCC 12 at -O3 misreads a "[" + string chain as overlapping copies.
        std::string result = "[";
        result.append(text).append("]:").append(std::to_string(ntohs(v6->sin6_port)));
        return result;
    }
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(address);
    inet_ntop(AF_INET, &v4->sin_addr, text, sizeof text);
    return std::string(text) + ":" + std::to_string(ntohs(v4->sin_port));
}

// One address: 0 when connected, else the errno (ETIMEDOUT when the deadline passed).
int connectOne(int fd, const addrinfo& address, Clock::time_point deadline)
{
    if (connect(fd, address.ai_addr, address.ai_addrlen) == 0)
        return 0;
    if (errno != EINPROGRESS)
        return errno;
    for (;;) {
        pollfd p { fd, POLLOUT, 0 };
        const int ready = poll(&p, 1, millisecondsLeft(deadline));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return ETIMEDOUT;
        int error = 0;
        socklen_t length = sizeof error;
        if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0)
            return errno;
        return error;
    }
}

}  // namespace

int connectTcp(const std::string& host, std::uint16_t port, Clock::time_point deadline, NetFailure& failure,
               std::string& lockKey)
{
    addrinfo* addresses = resolve(host, port, deadline, failure);
    if (!addresses)
        return -1;
    int lastError = ETIMEDOUT;
    int connected = -1;
    for (addrinfo* address = addresses; address && connected < 0; address = address->ai_next) {
        if (millisecondsLeft(deadline) == 0) {
            lastError = ETIMEDOUT;
            break;
        }
        const int fd = socket(address->ai_family, address->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC,
                              address->ai_protocol);
        if (fd < 0) {
            lastError = errno;
            continue;
        }
        lastError = connectOne(fd, *address, deadline);
        if (lastError == 0) {
            connected = fd;
            lockKey = addressText(address->ai_addr);
        } else {
            ::close(fd);
        }
    }
    freeaddrinfo(addresses);
    if (connected < 0) {
        failure.error = connectError(lastError);
        failure.detail = "cannot connect to " + host + " port " + std::to_string(port) + ": "
            + (lastError == ETIMEDOUT ? "no answer in time" : std::strerror(lastError));
        return -1;
    }
    // Small writes (a command, one character) go out at once instead of waiting for an ACK.
    const int on = 1;
    setsockopt(connected, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    return connected;
}

// The per-socket cap on the retransmission and probe interval (Linux 6.15); older headers lack it.
#ifndef TCP_RTO_MAX_MS
#define TCP_RTO_MAX_MS 44
#endif

bool watchLink(int fd, unsigned timeoutSeconds)
{
    const int seconds = static_cast<int>(std::max(1u, timeoutSeconds));
    const int idle = (seconds + 1) / 2;
    const int interval = std::max(1, (seconds - idle) / 4);
    const int count = std::max(1, (seconds - idle) / interval);
    const int on = 1;
    setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &idle, sizeof idle);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &interval, sizeof interval);
    setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &count, sizeof count);
    // Window probes back off up to two minutes otherwise: a live host behind a closed window
    // would look silent.
    const int rtoMax = std::clamp(seconds * 250, 1000, 120'000);
    return setsockopt(fd, IPPROTO_TCP, TCP_RTO_MAX_MS, &rtoMax, sizeof rtoMax) == 0;
}

unsigned linkSilence(int fd, bool probesCount)
{
    tcp_info info {};
    socklen_t length = sizeof info;
    if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &length) != 0 || info.tcpi_state != TCP_ESTABLISHED)
        return 0;
    const bool waiting = info.tcpi_unacked > 0 || (probesCount && info.tcpi_probes > 0);
    return waiting ? info.tcpi_last_ack_recv : 0;
}

int lockNetworkPort(const std::string& key)
{
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    // Abstract namespace: the name starts with NUL and vanishes with its last descriptor.
    const std::string name = "zendrik-network-port " + key;
    const std::size_t length = std::min(name.size(), sizeof address.sun_path - 1);
    std::memcpy(address.sun_path + 1, name.data(), length);
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + length);
    if (bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace zendrik::comm
