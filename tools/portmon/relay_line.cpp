#include "relay_line.h"

namespace zendrik::portmon {

namespace {

constexpr std::uint8_t kNone = 0;
constexpr std::uint8_t kXonXoff = 1;
constexpr std::uint8_t kRtsCts = 2;

}  // namespace

TerminalLine terminalLineOf(const RelayedLine& line)
{
    TerminalLine terminal;
    terminal.rate = line.rate;
    terminal.twoStopBits = line.stopBits != 0;
    terminal.rtscts = line.handshake == kRtsCts;
    return terminal;
}

std::optional<RelayedLine> lineAfterChange(const RelayedLine& port, const TerminalLine& before,
                                           const TerminalLine& now)
{
    RelayedLine line = port;
    if (now.rate != before.rate)
        line.rate = now.rate;
    if (now.twoStopBits != before.twoStopBits)
        line.stopBits = !now.twoStopBits ? 0 : port.byteSize == 5 ? 1 : 2;
    if (now.rtscts != before.rtscts || now.xonxoff != before.xonxoff) {
        // One handshake at a time: hardware flow wins when a program asks for both.
        line.handshake = now.rtscts ? kRtsCts : now.xonxoff ? kXonXoff : kNone;
    }
    if (line == port)
        return std::nullopt;
    return line;
}

}  // namespace zendrik::portmon
