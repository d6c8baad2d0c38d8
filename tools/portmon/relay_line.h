// What a relay carries over from the line settings a program sets on its pseudo-terminal to
// the real port: the rate, the stop bits and the flow control. A pseudo-terminal always reports
// 8 data bits and no parity, so those stay as the relay's command line gave them. Pure.
#pragma once

#include <cstdint>
#include <optional>

namespace zendrik::portmon {

// The part of a terminal's settings that a pseudo-terminal keeps.
struct TerminalLine {
    std::uint32_t rate = 9600;  // bit/s, output rate
    bool twoStopBits = false;   // CSTOPB: two stop bits, one and a half with 5 data bits
    bool rtscts = false;        // CRTSCTS
    bool xonxoff = false;       // IXON or IXOFF

    bool operator==(const TerminalLine&) const = default;
};

// The port's line fields that the relay works with, in the codes of the stored settings.
struct RelayedLine {
    std::uint32_t rate = 9600;
    std::uint8_t byteSize = 8;
    std::uint8_t stopBits = 0;   // 0 one, 1 one and a half, 2 two
    std::uint8_t handshake = 0;  // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 DTR/DSR

    bool operator==(const RelayedLine&) const = default;
};

// How the pseudo-terminal shows the port's line at the start (a terminal has no DTR/DSR flow,
// and XON/XOFF is left to the program: set on the pseudo-terminal it would swallow bytes).
TerminalLine terminalLineOf(const RelayedLine& line);

// The port's line after the program changed its terminal from `before` to `now`: only what
// changed is taken over (so a DTR/DSR handshake of the command line survives a change of the
// rate). nullopt when nothing the port carries changed.
std::optional<RelayedLine> lineAfterChange(const RelayedLine& port, const TerminalLine& before,
                                           const TerminalLine& now);

}  // namespace zendrik::portmon
