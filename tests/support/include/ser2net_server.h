// A real ser2net in the foreground with a private configuration, serving one device on a free
// loopback port (or an address in a network namespace), raw or with RFC 2217. Started and
// stopped by the test that owns it. It runs with the settings a lab should use: a new client
// replaces the one that holds the port (kickolduser), as a dead one would otherwise hold it
// until the server's keep-alive notices.
#pragma once

#include "test_support.h"

#include <cstdint>
#include <memory>
#include <string>

namespace testsupport {

class Ser2netServer {
public:
    enum class Protocol { Rfc2217, Raw };
    enum class Loopback { Ipv4, Ipv6 };

    struct Options {
        bool kickOldUser = true;  // false: a second client is refused "in use"
        std::string netns;        // run inside this network namespace, listening on `address`
        std::string address;
        std::uint16_t port = 0;
    };

    // Picks a free port on 127.0.0.1 (or ::1) and starts serving `device` (9600 8N1) on it.
    Ser2netServer(const std::string& device, Protocol protocol, Loopback loopback = Loopback::Ipv4);
    Ser2netServer(const std::string& device, Protocol protocol, Options options);
    ~Ser2netServer();
    Ser2netServer(const Ser2netServer&) = delete;
    Ser2netServer& operator=(const Ser2netServer&) = delete;

    // Whether the program is installed (/usr/sbin/ser2net).
    static bool available();

    std::uint16_t port() const { return m_port; }
    // "rfc2217://127.0.0.1:PORT" or "socket://127.0.0.1:PORT"; "[::1]:PORT" on IPv6.
    std::string url() const;
    // Stops the server (its connections close with it) and waits for its end.
    void stop();
    // Starts it again on the same port; true once it listens.
    bool start();
    bool running() const { return m_process != nullptr; }
    // The process (to stop it with SIGSTOP, say); -1 when it does not run.
    pid_t pid() const { return m_process ? m_process->pid() : -1; }

private:
    bool listening() const;

    TempDir m_dir;
    Options m_options;
    std::string m_device;
    Protocol m_protocol;
    Loopback m_loopback;
    std::uint16_t m_port = 0;
    std::unique_ptr<ChildProcess> m_process;
};

// A loopback TCP port that nothing listens on at the moment of the call.
std::uint16_t freeLoopbackPort();

// Whether a socket listens on 127.0.0.1:port or [::1]:port, or on the wildcard address (read
// from /proc/net/tcp or tcp6, without connecting).
bool listensOnLoopback(std::uint16_t port, Ser2netServer::Loopback loopback = Ser2netServer::Loopback::Ipv4);

}  // namespace testsupport
