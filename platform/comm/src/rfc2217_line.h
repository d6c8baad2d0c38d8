// A line configuration as RFC 2217 requests, and the server's answers checked against them:
// pure logic, no socket. The values the protocol cannot carry are refused here, before
// anything is sent, as the local mapping refuses what termios cannot carry.
#pragma once

#include "platform/comm_line.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendrik::comm::rfc2217 {

struct Request {
    std::uint8_t command = 0;  // telnet::ComPortCommand
    std::string value;
    bool awaitAnswer = true;  // DTR and RTS are not awaited: ser2net never answers them on a line without modem lines
};

// The requests that set `line`, in the order RFC 2217 recommends (rate, data size, parity,
// stop size), then flow control, then the DTR and RTS levels. Nothing when the protocol cannot
// carry the line: XON/XOFF characters other than DC1/DC3, or more than one kind of output flow
// control at once (a server keeps one).
std::optional<std::vector<Request>> requestsForLine(const LineConfig& line);

// The queries that ask the server for its current line (value 0 of each setting).
std::vector<Request> lineQueries();

// Whether a request only asks for the server's value (value 0, or an empty signature).
bool isQuery(const Request& request);

// Whether a server answer with `command` (already reduced by 100) can be the answer to
// `request`: SET-CONTROL answers about BREAK, DTR and RTS are not answers about flow control.
bool answers(const Request& request, std::uint8_t command, std::string_view value);

// Whether the answer confirms the request: the same value, a rate within the 3 % tolerance.
bool confirms(const Request& request, std::string_view value);

// Takes a server's answer about its line into `line`; unknown values change nothing.
void applyAnswer(std::uint8_t command, std::string_view value, LineConfig& line);

// "9600 8-N-1, flow none" for a report.
std::string describeLine(const LineConfig& line);

// A COM-PORT command and its value in words, as the trace shows requests and answers:
// "SET-BAUDRATE 19200", "SET-PARITY query", "SET-CONTROL DTR on".
std::string describeCommand(std::uint8_t command, std::string_view value);

// The server's line and modem state notifications in their Windows meaning. RFC 2217 numbers
// the bits as Windows does: break, framing, parity and overrun errors are CE_BREAK, CE_FRAME,
// CE_RXPARITY and CE_OVERRUN; CD, RI, DSR and CTS are MS_RLSD_ON .. MS_CTS_ON.
constexpr std::uint8_t kLineErrorMask = 0x1E;   // SET-LINESTATE-MASK: the four errors only
constexpr std::uint8_t kModemLineMask = 0xF0;   // SET-MODEMSTATE-MASK: the four lines, no deltas
DWORD lineErrorsFromLineState(std::uint8_t state);
DWORD modemStatusFromModemState(std::uint8_t state);

// A server's text trimmed to one printable line (at most 200 bytes looked at), for a report.
std::string printableLine(std::string_view text);

}  // namespace zendrik::comm::rfc2217
