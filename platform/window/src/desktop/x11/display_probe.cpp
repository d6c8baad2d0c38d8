// Whether an X display answers: a connection setup request on a socket of our own, with a
// time-out, before libxcb is trusted with a connection that would block without one.
#include "desktop/x11/display_probe.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <netdb.h>
#include <poll.h>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace zendrik::window {

namespace {

using Clock = std::chrono::steady_clock;

// Clamped at zero, because poll() takes a negative time-out as "wait for ever". A deadline that
// has passed thus becomes a look that returns at once.
int millisecondsLeft(Clock::time_point deadline)
{
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Waits for a non-blocking connect to finish; the descriptor is closed on failure.
int finishConnect(int fd, int result, Clock::time_point deadline)
{
    // A connect that finished at once needs no waiting. Otherwise errno still belongs to the
    // caller's connect(), so it has to be read before another system call.
    if (result == 0)
        return fd;
    if (errno != EINPROGRESS) {
        close(fd);
        return -1;
    }
    pollfd p { fd, POLLOUT, 0 };
    int error = 0;
    socklen_t length = sizeof error;
    const int ready = poll(&p, 1, millisecondsLeft(deadline));
    // A non-blocking connect turns writable when it ends, whether it succeeded or not; SO_ERROR
    // tells the two apart.
    if (ready != 1 || getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
        close(fd);
        // Set after close(), which may change errno itself. A time-out leaves ETIMEDOUT; a connect
        // that ended badly leaves its own SO_ERROR value.
        errno = ready == 0 ? ETIMEDOUT : error != 0 ? error : errno;  // for the trace's reason
        return -1;
    }
    return fd;
}

int connectUnix(const std::string& path, bool abstract, Clock::time_point deadline)
{
    int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::size_t offset = abstract ? 1 : 0;
    if (path.size() + offset >= sizeof address.sun_path) {
        close(fd);
        return -1;
    }
    std::memcpy(address.sun_path + offset, path.data(), path.size());
    // An abstract name starts after a zero byte and has no terminator: every counted byte belongs
    // to it. "/tmp/.X11-unix/X0" has 17 characters, so the length past the family is 1 + 17 for
    // the abstract name and 17 + 1 for the path.
    socklen_t length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + path.size() + (abstract ? 0 : 1));
    return finishConnect(fd, connect(fd, reinterpret_cast<sockaddr*>(&address), length), deadline);
}

int connectTcp(const std::string& host, int display, Clock::time_point deadline)
{
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    // Display n listens on TCP port 6000 + n, so display 10 is port 6010.
    std::string port = std::to_string(6000 + display);
    if (getaddrinfo(host.c_str(), port.c_str(), &hints, &found) != 0) {
        errno = ENXIO;  // no such host
        return -1;
    }
    int fd = -1;
    // The addresses are tried in turn and share one deadline, so a slow one leaves less time for
    // the next.
    for (addrinfo* a = found; a && fd < 0 && millisecondsLeft(deadline) > 0; a = a->ai_next) {
        int s = socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol);
        if (s >= 0)
            fd = finishConnect(s, connect(s, a->ai_addr, a->ai_addrlen), deadline);
    }
    freeaddrinfo(found);
    return fd;
}

}  // namespace

bool displayAnswers(const char* display, int timeoutMs, std::string& why)
{
    if (!display || !*display) {
        why = "is empty";
        return false;
    }
    std::string name = display;
    // The last colon splits the name, so a host may contain colons itself: "::1:0" is host "::1",
    // display 0.
    std::size_t colon = name.rfind(':');
    if (colon == std::string::npos) {
        why = "is not of the form [host]:number";
        return false;
    }
    std::string host = name.substr(0, colon);
    int number = 0;
    // The conversion stops at the dot, so "localhost:10.1" gives 10; the screen number plays no
    // part in the probe.
    if (std::sscanf(name.c_str() + colon + 1, "%d", &number) != 1 || number < 0) {
        why = "is not of the form [host]:number";
        return false;
    }
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int fd = -1;
    if (!host.empty() && host[0] == '/') {
        fd = connectUnix(host, false, deadline);  // a socket named by its path
    } else if (host.empty() || host == "unix") {
        std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
        fd = connectUnix(path, true, deadline);
        if (fd < 0)
            fd = connectUnix(path, false, deadline);
    } else {
        fd = connectTcp(host, number, deadline);
    }
    if (fd < 0) {
        why = std::string("cannot be reached (") + std::strerror(errno) + ")";
        return false;
    }
    // Connection setup, little-endian, protocol 11.0, no authorisation: any answer (success,
    // refusal or a request to authenticate) shows a server that serves.
    const unsigned char setup[12] = { 'l', 0, 11, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
    bool answered = false;
    why = "took no connection setup";
    if (send(fd, setup, sizeof setup, MSG_NOSIGNAL) == static_cast<ssize_t>(sizeof setup)) {
        // The reason is set ahead of each step that may fail. After success it still holds such a
        // text, so `why` means something only when the result is false.
        why = "did not answer within " + std::to_string(timeoutMs) + " ms";
        pollfd p { fd, POLLIN, 0 };
        unsigned char status = 0xFF;
        // Goes round again only after an interrupted poll, with the time that is left until the
        // same deadline.
        while (!answered) {
            int n = poll(&p, 1, millisecondsLeft(deadline));
            if (n < 0 && errno == EINTR)
                continue;
            if (n != 1)
                break;
            // The first byte of an answer is 0 for refused, 1 for accepted and 2 for
            // "authenticate". A closed connection gives no byte.
            answered = recv(fd, &status, 1, 0) == 1 && status <= 2;
            if (!answered)
                why = "closed the connection without an X answer";
            break;
        }
    }
    close(fd);
    return answered;
}

}  // namespace zendrik::window
