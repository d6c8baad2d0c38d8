/*
 * Translates between a LineConfig and the one-byte or four-byte values of RFC 2217 commands, in
 * both directions, and words them for traces and reports. A session posts what requestsForLine()
 * or lineQueries() returns, pairs each incoming answer with a request through answers(), takes it
 * into its line with applyAnswer(), and uses confirms() to see whether a setting was accepted.
 * Nothing here keeps state, so the pairing and the waiting are the caller's work.
 */
#include "rfc2217_line.h"

#include "telnet_codec.h"

#include <iterator>

namespace zendrik::comm::rfc2217 {

using namespace telnet;

namespace {

constexpr char kDc1 = 0x11;
constexpr char kDc3 = 0x13;

std::string byteValue(std::uint8_t value)
{
    return std::string(1, static_cast<char>(value));
}

std::uint8_t parityValue(Parity parity)
{
    // Relies on Parity being numbered none, odd, even, mark, space from 0. applyAnswer() subtracts
    // the 1 again, and describeLine() indexes its letters by the same order.
    return static_cast<std::uint8_t>(static_cast<int>(parity) + 1);  // 1 none .. 5 space
}

std::uint8_t stopValue(StopBits stop)
{
    // The protocol puts 1.5 stop bits after 2, as value 3, so this is spelled out case by case.
    switch (stop) {
    case StopBits::One: return 1;
    case StopBits::Two: return 2;
    case StopBits::OneAndHalf: return 3;
    }
    return 1;
}

bool isLineControl(std::uint8_t value)
{
    return value >= 4 && value <= 12;  // BREAK, DTR and RTS requests and states
}

std::uint32_t rateOf(std::string_view value)
{
    // Most significant byte first: 00 00 25 80 gives 0x2580, which is 9600. The cast keeps a byte
    // such as 0x80 from being sign-extended over the higher ones. Fewer than four bytes give a
    // smaller, meaningless number, so code that acts on the rate checks the length first.
    std::uint32_t rate = 0;
    for (char byte : value.substr(0, 4))
        rate = (rate << 8) | static_cast<std::uint8_t>(byte);
    return rate;
}

}  // namespace

std::optional<std::vector<Request>> requestsForLine(const LineConfig& line)
{
    const bool xonXoff = line.xonXoffOutput || line.xonXoffInput;
    // The characters matter only when XON/XOFF is in use; otherwise any values pass.
    if (xonXoff && (line.xonChar != kDc1 || line.xoffChar != kDc3))
        return std::nullopt;
    // XON/XOFF counts once whether it is on for input, output or both. RTS/CTS together with DSR
    // flow makes 2 and is refused.
    if (int(line.rtsCtsFlow) + int(xonXoff) + int(line.dsrOutputFlow) > 1)
        return std::nullopt;
    const std::uint8_t flow = line.rtsCtsFlow ? kControlFlowHardware
        : xonXoff                            ? kControlFlowXonXoff
        : line.dsrOutputFlow                 ? kControlFlowDsr
                                             : kControlFlowNone;
    std::vector<Request> requests {
        { kSetBaudRate, bigEndian32(line.rate), true },
        { kSetDataSize, byteValue(line.dataBits), true },
        { kSetParity, byteValue(parityValue(line.parity)), true },
        { kSetStopSize, byteValue(stopValue(line.stopBits)), true },
        { kSetControl, byteValue(flow), true },
        { kSetControl, byteValue(line.dtrHigh ? kControlDtrOn : kControlDtrOff), false },
    };
    // Under RTS/CTS flow control the handshake drives RTS, so no fixed level is requested for it.
    if (!line.rtsCtsFlow)
        requests.push_back({ kSetControl, byteValue(line.rtsHigh ? kControlRtsOn : kControlRtsOff), false });
    return requests;
}

std::vector<Request> lineQueries()
{
    return {
        { kSetBaudRate, bigEndian32(0), true },
        { kSetDataSize, byteValue(0), true },
        { kSetParity, byteValue(0), true },
        { kSetStopSize, byteValue(0), true },
        { kSetControl, byteValue(kControlRequestFlow), true },
    };
}

bool isQuery(const Request& request)
{
    // Covers an empty value and one made only of zero bytes, such as the four of a rate query. A
    // session does not check answers to queries with confirms(), because any value the server
    // reports is right.
    return request.value.find_first_not_of('\0') == std::string::npos;
}

bool answers(const Request& request, std::uint8_t command, std::string_view value)
{
    if (command != request.command || value.empty())
        return false;
    // A truncated rate is no answer; the request stays open.
    if (command == kSetBaudRate)
        return value.size() >= 4;
    // A server may report DTR on (8) while a flow control request is still open. Taking that as
    // the answer would close the request with the wrong value.
    if (command == kSetControl)
        return !isLineControl(static_cast<std::uint8_t>(value[0]));
    if (command == kPurgeData)  // each purge is answered with its own value
        return !request.value.empty() && value[0] == request.value[0];
    return true;
}

bool confirms(const Request& request, std::string_view value)
{
    // A server may answer with the nearest rate its hardware reaches, so rates are compared with a
    // tolerance; every other setting must come back with the same first byte.
    if (request.command == kSetBaudRate)
        return value.size() >= 4 && rateAccepted(rateOf(request.value), rateOf(value));
    return !value.empty() && !request.value.empty() && value[0] == request.value[0];
}

void applyAnswer(std::uint8_t command, std::string_view value, LineConfig& line)
{
    if (value.empty())
        return;
    const auto byte = static_cast<std::uint8_t>(value[0]);
    switch (command) {
    case kSetBaudRate:
        // Rate 0 is the query value, never a speed, so it must not overwrite the known rate.
        if (value.size() >= 4 && rateOf(value) != 0)
            line.rate = rateOf(value);
        break;
    case kSetDataSize:
        if (byte >= 5 && byte <= 8)
            line.dataBits = byte;
        break;
    case kSetParity:
        // Undoes parityValue(): an answer of 3 becomes 2, even parity.
        if (byte >= 1 && byte <= 5)
            line.parity = static_cast<Parity>(byte - 1);
        break;
    case kSetStopSize:
        if (byte >= 1 && byte <= 3)
            line.stopBits = byte == 1 ? StopBits::One : byte == 2 ? StopBits::Two : StopBits::OneAndHalf;
        break;
    case kSetControl:
        // BREAK, DTR and RTS answers share this command and must leave the flow settings alone. A
        // flow answer sets all the flags at once, so no earlier kind stays on beside the new one;
        // XON/XOFF sets both directions.
        if (byte == kControlFlowNone || byte == kControlFlowXonXoff || byte == kControlFlowHardware
            || byte == kControlFlowDsr) {
            line.rtsCtsFlow = byte == kControlFlowHardware;
            line.xonXoffOutput = line.xonXoffInput = byte == kControlFlowXonXoff;
            line.dsrOutputFlow = byte == kControlFlowDsr;
        }
        break;
    default:
        break;
    }
}

std::string describeLine(const LineConfig& line)
{
    static constexpr char kParity[] = { 'N', 'O', 'E', 'M', 'S' };
    const char* stop = line.stopBits == StopBits::One ? "1" : line.stopBits == StopBits::Two ? "2" : "1.5";
    // The same precedence as in requestsForLine(): RTS/CTS, then XON/XOFF, then DSR.
    const char* flow = line.rtsCtsFlow ? "RTS/CTS"
        : line.xonXoffOutput || line.xonXoffInput ? "XON/XOFF"
        : line.dsrOutputFlow ? "DSR"
                             : "none";
    return std::to_string(line.rate) + " " + std::to_string(line.dataBits) + "-"
        + kParity[static_cast<int>(line.parity)] + "-" + stop + ", flow " + flow;
}

std::string describeCommand(std::uint8_t command, std::string_view value)
{
    // Indexed by command number, so the order is fixed; the tables below are indexed by value in
    // the same way, with 0 mostly the query.
    static constexpr const char* kNames[] = {
        "SIGNATURE", "SET-BAUDRATE", "SET-DATASIZE", "SET-PARITY", "SET-STOPSIZE",
        "SET-CONTROL", "NOTIFY-LINESTATE", "NOTIFY-MODEMSTATE", "FLOWCONTROL-SUSPEND",
        "FLOWCONTROL-RESUME", "SET-LINESTATE-MASK", "SET-MODEMSTATE-MASK", "PURGE-DATA",
    };
    static constexpr const char* kParities[] = { "query", "none", "odd", "even", "mark", "space" };
    static constexpr const char* kStops[] = { "query", "1", "2", "1.5" };
    static constexpr const char* kControls[] = {
        "flow query", "flow none", "flow XON/XOFF", "flow RTS/CTS", "BREAK query", "BREAK on",
        "BREAK off", "DTR query", "DTR on", "DTR off", "RTS query", "RTS on", "RTS off",
        "inbound flow query", "inbound flow none", "inbound flow XON/XOFF", "inbound flow RTS/CTS",
        "flow DCD", "inbound flow DTR", "flow DSR",
    };
    static constexpr const char* kPurges[] = { "?", "receive buffer", "transmit buffer", "both buffers" };
    if (command >= std::size(kNames))
        return "command " + std::to_string(command);
    std::string text = kNames[command];
    // The signature is the one command whose value is text, so it is handled before the first byte
    // is read as a number. The text comes from the other side and goes through printableLine().
    if (command == kSignature)
        return value.empty() ? text + " query" : text + " \"" + printableLine(value) + "\"";
    if (command == kFlowControlSuspend || command == kFlowControlResume)
        return text;
    if (value.empty())
        return text + " (no value)";
    const auto byte = static_cast<std::uint8_t>(value[0]);
    // A value beyond its table is shown as a number: parity 9 gives "SET-PARITY 9".
    auto named = [&](const auto& names) {
        return byte < std::size(names) ? std::string(names[byte]) : std::to_string(byte);
    };
    switch (command) {
    case kSetBaudRate: {
        const std::uint32_t rate = rateOf(value);
        return text + " " + (rate == 0 ? std::string("query") : std::to_string(rate));
    }
    case kSetDataSize: return text + " " + (byte == 0 ? std::string("query") : std::to_string(byte));
    case kSetParity: return text + " " + named(kParities);
    case kSetStopSize: return text + " " + named(kStops);
    case kSetControl: return text + " " + named(kControls);
    case kPurgeData: return text + " " + named(kPurges);
    default: {
        // State notifications and masks are bit sets, so they are shown as two hex digits, such as
        // 0xB0.
        static constexpr char kHex[] = "0123456789ABCDEF";
        return text + " 0x" + kHex[byte >> 4] + kHex[byte & 15];
    }
    }
}

DWORD lineErrorsFromLineState(std::uint8_t state)
{
    // Bits add up: 0x0A gives CE_OVERRUN and CE_FRAME. Bits other than these four are dropped,
    // even if the server sends them despite the mask.
    DWORD errors = 0;
    if (state & 0x02)
        errors |= CE_OVERRUN;
    if (state & 0x04)
        errors |= CE_RXPARITY;
    if (state & 0x08)
        errors |= CE_FRAME;
    if (state & 0x10)
        errors |= CE_BREAK;
    return errors;
}

DWORD modemStatusFromModemState(std::uint8_t state)
{
    // Only the upper four bits, the current levels, are read: 0xB0 means CTS, DSR and RLSD are on
    // and RING is off. The lower four never reach the result.
    DWORD status = 0;
    if (state & 0x10)
        status |= MS_CTS_ON;
    if (state & 0x20)
        status |= MS_DSR_ON;
    if (state & 0x40)
        status |= MS_RING_ON;
    if (state & 0x80)
        status |= MS_RLSD_ON;
    return status;
}

std::string printableLine(std::string_view text)
{
    std::string line;
    // The limit applies before filtering, so the result may be much shorter than 200. Line ends
    // become spaces to keep words apart; other control bytes and everything from 0x7F up are
    // dropped, so a server's text cannot send escape sequences to a terminal.
    for (char c : text.substr(0, 200)) {
        if (c == '\r' || c == '\n')
            line.push_back(' ');
        else if (static_cast<unsigned char>(c) >= 0x20 && static_cast<unsigned char>(c) < 0x7F)
            line.push_back(c);
    }
    // A closing line end has become spaces by now: "ready\r\n" comes out as "ready".
    while (!line.empty() && line.back() == ' ')
        line.pop_back();
    return line;
}

}  // namespace zendrik::comm::rfc2217
