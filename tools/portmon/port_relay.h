// A relay: the real port stays with its PortWatch, and a pseudo-terminal published under a
// link stands in for it towards another program. Bytes pass unchanged both ways; the rate,
// stop bits and flow control that the program sets on its terminal go on to the real port.
#pragma once

#include "port_watch.h"
#include "pseudo_terminal.h"
#include "relay_line.h"
#include "relay_link.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zendrik::portmon {

class PortRelay {
public:
    // Makes the pseudo-terminal, shows the port's line on it and publishes it as `link`.
    // nullptr and a message in `error` when that fails.
    static std::unique_ptr<PortRelay> open(PortWatch& port, const std::string& link, std::string& error);
    PortRelay(const PortRelay&) = delete;
    PortRelay& operator=(const PortRelay&) = delete;

    PortWatch& port() const { return m_port; }
    const std::string& link() const { return m_link; }
    int controller() const { return m_pty->controller(); }
    // Bytes for the program wait until its terminal takes them.
    bool hasPending() const { return !m_toProgram.empty(); }

    // The line the program set on its terminal, when it changed since the last look: the port's
    // new line (not yet applied). One ioctl, so it is cheap enough for every look.
    std::optional<RelayedLine> lineChange();
    // What the program wrote since the last look, at most about 20 ms of the port's line: the
    // port's write waits until its bytes left, and the other direction must not wait long.
    std::string fromProgram();
    // Queues bytes for the program and writes what its terminal takes; the count of bytes
    // dropped because more than 1 MiB waited (a program that does not read).
    std::size_t toProgram(std::string_view bytes);

private:
    PortRelay(PortWatch& port, std::unique_ptr<tools::PseudoTerminal> pty);

    PortWatch& m_port;
    std::unique_ptr<tools::PseudoTerminal> m_pty;
    std::string m_link;
    RelayLink m_published;
    TerminalLine m_seen;
    std::string m_toProgram;
};

}  // namespace zendrik::portmon
