/*
 * Writes a ser2net configuration into a private folder, runs the program on it and finds out from
 * the kernel's socket tables when it is ready. Looking there instead of connecting matters, since
 * a probe connection would itself be a client of the port. The constructor calls start(), which
 * first calls stop(), so a restart reuses the same configuration and port. A server in a network
 * namespace is started through ip and checked through its own /proc entry.
 */
#include "ser2net_server.h"
#include "wait_until.h"

#include <arpa/inet.h>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <fstream>
#include <netinet/in.h>
#include <sstream>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace testsupport {

namespace {

constexpr const char* kProgram = "/usr/sbin/ser2net";

}  // namespace

std::uint16_t freeLoopbackPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    std::uint16_t port = 0;
    // The port in the address is still 0, which lets the kernel choose a free one; getsockname
    // tells which. Any failure leaves the result at 0.
    if (fd >= 0 && bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0
        && getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) == 0)
        port = ntohs(address.sin_port);
    if (fd >= 0)
        close(fd);
    return port;
}

bool listensOnLoopback(std::uint16_t port, Ser2netServer::Loopback loopback)
{
    const bool ipv6 = loopback == Ser2netServer::Loopback::Ipv6;
    std::ifstream table(ipv6 ? "/proc/net/tcp6" : "/proc/net/tcp");
    std::string line;
    // A socket bound to the wildcard address listens on loopback too.
    char wanted[48];
    char wildcard[48];
    std::snprintf(wanted, sizeof wanted, "%s:%04X", ipv6 ? "00000000000000000000000001000000" : "0100007F", port);
    std::snprintf(wildcard, sizeof wildcard, "%s:%04X", ipv6 ? "00000000000000000000000000000000" : "00000000", port);
    std::getline(table, line);  // header
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if ((local == wanted || local == wildcard) && state == "0A")
            return true;
    }
    return false;
}

bool Ser2netServer::available()
{
    return access(kProgram, X_OK) == 0;
}

Ser2netServer::Ser2netServer(const std::string& device, Protocol protocol, Loopback loopback)
    : Ser2netServer(device, protocol,
                    Options { true, {}, loopback == Loopback::Ipv6 ? "::1" : "127.0.0.1", freeLoopbackPort() })
{
}

Ser2netServer::Ser2netServer(const std::string& device, Protocol protocol, Options options)
    : m_options(std::move(options))
    , m_device(device)
    , m_protocol(protocol)
    , m_loopback(m_options.address.find(':') != std::string::npos ? Loopback::Ipv6 : Loopback::Ipv4)
    , m_port(m_options.port)
{
    const std::string accepter = std::string(protocol == Protocol::Rfc2217 ? "telnet(rfc2217),tcp," : "tcp,")
        + m_options.address + "," + std::to_string(m_port);
    std::string config = "connection: &port\n  accepter: " + accepter + "\n  connector: serialdev," + device
        + ",9600n81,local\n";
    if (m_options.kickOldUser)
        config += "  options:\n    kickolduser: true\n";
    m_dir.write("ser2net.yaml", config);
    start();
}

bool Ser2netServer::listening() const
{
    if (m_options.netns.empty())
        return listensOnLoopback(m_port, m_loopback);
    // The server's own view of its namespace's sockets.
    std::ifstream table("/proc/" + std::to_string(m_process->pid()) + "/net/tcp");
    std::string line;
    char wanted[16];
    std::snprintf(wanted, sizeof wanted, ":%04X", m_port);
    std::getline(table, line);
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (local.size() > 5 && local.compare(local.size() - 5, 5, wanted) == 0 && state == "0A")
            return true;
    }
    return false;
}

Ser2netServer::~Ser2netServer()
{
    // Runs before the members go, so the configuration folder outlasts the server.
    stop();
}

std::string Ser2netServer::url() const
{
    // An IPv6 address needs brackets, or its colons would run into the one before the port.
    const bool v6 = m_options.address.find(':') != std::string::npos;
    return std::string(m_protocol == Protocol::Rfc2217 ? "rfc2217" : "socket") + "://" + (v6 ? "[" : "")
        + m_options.address + (v6 ? "]:" : ":") + std::to_string(m_port);
}

bool Ser2netServer::start()
{
    stop();
    std::vector<std::string> arguments { "-n", "-u", "-c", m_dir.file("ser2net.yaml"), "-P", m_dir.file("pid") };
    if (m_options.netns.empty()) {
        m_process = std::make_unique<ChildProcess>(kProgram, arguments);
    } else {
        // ip execs the server in place, so the child is the server itself.
        arguments.insert(arguments.begin(), { "netns", "exec", m_options.netns, kProgram });
        m_process = std::make_unique<ChildProcess>("/usr/sbin/ip", arguments);
    }
    // Ready when its socket listens; a bounded look, since a broken configuration never listens.
    bool ended = false;
    // The 10 ms wait is both the pause between looks and the check for an early exit. An exit ends
    // the loop at once instead of using up the five seconds, and the final test turns it into
    // false. After a failure m_process stays set until stop().
    return waitUntil([&] { return ended || listening(); },
                     [&] { ended = m_process->wait(std::chrono::milliseconds(10)).has_value(); },
                     std::chrono::seconds(5))
        && !ended;
}

void Ser2netServer::stop()
{
    if (!m_process)
        return;
    m_process->signal(SIGTERM);
    // A server halted with SIGSTOP does not act on SIGTERM until it is continued, but SIGKILL ends
    // it all the same. Destroying the ChildProcess then reaps it.
    if (!m_process->wait(std::chrono::seconds(5)))
        m_process->signal(SIGKILL);
    m_process.reset();
}

}  // namespace testsupport
