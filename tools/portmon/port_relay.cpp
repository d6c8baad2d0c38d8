#include "port_relay.h"

#include "terminal_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace zendrik::portmon {

namespace {

// As a device whose transmit buffer overflows: what does not fit is dropped, the relay never
// stops reading the port.
constexpr std::size_t kMostPending = 1 << 20;

}  // namespace

PortRelay::PortRelay(PortWatch& port, std::unique_ptr<tools::PseudoTerminal> pty)
    : m_port(port), m_pty(std::move(pty))
{
}

std::unique_ptr<PortRelay> PortRelay::open(PortWatch& port, const std::string& link, std::string& error)
{
    auto pty = tools::PseudoTerminal::open(error);
    if (!pty)
        return nullptr;
    std::unique_ptr<PortRelay> relay(new PortRelay(port, std::move(pty)));
    // The program finds the port's line on its terminal; what the kernel keeps of it is the
    // starting point for noticing changes.
    const int controller = relay->controller();
    std::optional<TerminalLine> seen;
    if (!writeTerminalLine(controller, terminalLineOf(port.line())) || !(seen = readTerminalLine(controller))) {
        error = std::string("cannot set the pseudo-terminal's line: ") + std::strerror(errno);
        return nullptr;
    }
    relay->m_seen = *seen;
    if (!relay->m_published.publish(link, relay->m_pty->devicePath(), error))
        return nullptr;
    relay->m_link = link;
    return relay;
}

std::optional<RelayedLine> PortRelay::lineChange()
{
    const auto now = readTerminalLine(controller());
    if (!now || *now == m_seen)
        return std::nullopt;
    const TerminalLine before = std::exchange(m_seen, *now);
    return lineAfterChange(m_port.line(), before, *now);
}

std::string PortRelay::fromProgram()
{
    // About ten bits a character; 50 shares of a second.
    const std::size_t most = std::max<std::size_t>(64, m_port.line().rate / 10 / 50);
    std::string bytes(most, '\0');
    std::size_t filled = 0;
    while (filled < most) {
        const ssize_t got = ::read(controller(), bytes.data() + filled, most - filled);
        if (got > 0) {
            filled += static_cast<std::size_t>(got);
            continue;
        }
        if (got < 0 && errno == EINTR)
            continue;
        break;  // EAGAIN: all read
    }
    bytes.resize(filled);
    return bytes;
}

std::size_t PortRelay::toProgram(std::string_view bytes)
{
    std::size_t dropped = 0;
    const std::size_t room = kMostPending - std::min(kMostPending, m_toProgram.size());
    if (bytes.size() > room) {
        dropped = bytes.size() - room;
        bytes = bytes.substr(0, room);
    }
    m_toProgram.append(bytes);
    while (!m_toProgram.empty()) {
        const ssize_t written = ::write(controller(), m_toProgram.data(), m_toProgram.size());
        if (written > 0) {
            m_toProgram.erase(0, static_cast<std::size_t>(written));
            continue;
        }
        if (written < 0 && errno == EINTR)
            continue;
        break;  // EAGAIN: the terminal is full until the program reads
    }
    return dropped;
}

}  // namespace zendrik::portmon
