// The Telnet stream (RFC 854, binary transmission RFC 856) with the COM-PORT-OPTION of
// RFC 2217, as pure logic: an encoder that escapes data and builds commands, a decoder that
// splits a received stream into data and protocol events, and the option negotiation. Nothing
// here touches a socket, so tests and the fuzzer feed it bytes directly.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zendrik::comm::telnet {

constexpr std::uint8_t kIac = 255;
constexpr std::uint8_t kDont = 254;
constexpr std::uint8_t kDo = 253;
constexpr std::uint8_t kWont = 252;
constexpr std::uint8_t kWill = 251;
constexpr std::uint8_t kSb = 250;
constexpr std::uint8_t kSe = 240;

constexpr std::uint8_t kOptionBinary = 0;
constexpr std::uint8_t kOptionEcho = 1;
constexpr std::uint8_t kOptionSuppressGoAhead = 3;
constexpr std::uint8_t kOptionComPort = 44;

// COM-PORT-OPTION commands as the client sends them; the server answers with the code + 100.
enum ComPortCommand : std::uint8_t {
    kSignature = 0,
    kSetBaudRate = 1,
    kSetDataSize = 2,
    kSetParity = 3,
    kSetStopSize = 4,
    kSetControl = 5,
    kNotifyLineState = 6,
    kNotifyModemState = 7,
    kFlowControlSuspend = 8,
    kFlowControlResume = 9,
    kSetLineStateMask = 10,
    kSetModemStateMask = 11,
    kPurgeData = 12,
};
constexpr std::uint8_t kServerAnswerOffset = 100;

// SET-CONTROL values.
enum ControlValue : std::uint8_t {
    kControlRequestFlow = 0,
    kControlFlowNone = 1,
    kControlFlowXonXoff = 2,
    kControlFlowHardware = 3,
    kControlBreakOn = 5,
    kControlBreakOff = 6,
    kControlDtrOn = 8,
    kControlDtrOff = 9,
    kControlRtsOn = 11,
    kControlRtsOff = 12,
    kControlFlowDcd = 17,
    kControlFlowDsr = 19,
};

// PURGE-DATA values: the server's buffer of bytes from the device, of bytes to it, or both.
constexpr std::uint8_t kPurgeFromDevice = 1;
constexpr std::uint8_t kPurgeToDevice = 2;

// ---- Encoder: appends to a wire buffer.

// Data with every 0xFF doubled.
void appendData(std::string& wire, const void* data, std::size_t size);
// IAC verb option.
void appendNegotiation(std::string& wire, std::uint8_t verb, std::uint8_t option);
// IAC SB COM-PORT-OPTION command value... IAC SE, 0xFF in the value doubled.
void appendComPort(std::string& wire, std::uint8_t command, std::string_view value);
// A 32-bit value in network order, as SET-BAUDRATE carries it.
std::string bigEndian32(std::uint32_t value);

// ---- Decoder.

struct Event {
    enum class Kind : std::uint8_t {
        Negotiation,   // verb (WILL/WONT/DO/DONT) and option
        Subnegotiation,  // option, then `payload` (unescaped, without IAC SE)
        Command,       // a two-byte command such as NOP or AYT, in `verb`
    };
    Kind kind = Kind::Command;
    std::uint8_t verb = 0;
    std::uint8_t option = 0;
    std::string payload;
    std::size_t position = 0;  // the size of the data output when the event was complete
};

// Splits a received stream into data and events, across any split of the input. A
// subnegotiation longer than kMaxSubnegotiation is cut there (its tail is dropped), so a
// hostile peer cannot grow it without bound; a lone CR is data (binary mode).
class Decoder {
public:
    static constexpr std::size_t kMaxSubnegotiation = 512;

    void feed(const void* input, std::size_t size, std::string& data, std::vector<Event>& events);

private:
    enum class State : std::uint8_t { Data, Iac, Verb, Sb, SbData, SbIac };
    State m_state = State::Data;
    std::uint8_t m_verb = 0;
    Event m_sub;
};

// ---- Negotiation: which options this client takes, and the replies that keep both sides in
// step without loops (an answer only where the state changes, RFC 854's rule).

class Negotiator {
public:
    enum class ComPort : std::uint8_t { Unknown, Accepted, Refused };

    // The client's opening: WILL COM-PORT-OPTION, WILL and DO BINARY.
    void start(std::string& wire);
    // Handles a received WILL/WONT/DO/DONT, appending any reply.
    void receive(std::uint8_t verb, std::uint8_t option, std::string& wire);

    ComPort comPort() const { return m_comPort; }
    bool binaryBothWays() const { return m_local[kOptionBinary] && m_remote[kOptionBinary]; }

private:
    static bool weDo(std::uint8_t option);    // options we enable on our side
    static bool theyMay(std::uint8_t option);  // options we let the server enable

    bool m_local[256] {};        // our side enabled
    bool m_remote[256] {};       // the server's side enabled
    bool m_askedLocal[256] {};   // we sent WILL and wait for DO/DONT
    bool m_askedRemote[256] {};  // we sent DO and wait for WILL/WONT
    ComPort m_comPort = ComPort::Unknown;
};

}  // namespace zendrik::comm::telnet
