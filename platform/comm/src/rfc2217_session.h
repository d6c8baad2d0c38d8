// The client side of an RFC 2217 session: option negotiation, COM-PORT requests and the
// server's answers to them, line settings confirmed or put back, and the holds on output
// from the server (FLOWCONTROL-SUSPEND until -RESUME). It speaks over a Link and
// knows nothing of sockets: the network device gives it its connection, a test a socketpair.
#pragma once

#include "platform/comm_line.h"
#include "rfc2217_line.h"
#include "telnet_codec.h"

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zendrik::comm::rfc2217 {

using Clock = std::chrono::steady_clock;

// What the session speaks over.
class Link {
public:
    virtual ~Link() = default;
    // Hands over what it can of `bytes` without waiting: how many it took (0 while it is full,
    // and once it is gone).
    virtual std::size_t send(std::string_view bytes) = 0;
    // Waits at most until `until` for input and passes what came to the session's receive();
    // false when the time was up.
    virtual bool await(Clock::time_point until) = 0;
    // The far end closed or the link broke.
    virtual bool gone() const = 0;
};

class Session {
public:
    enum class Opening {
        Ready,          // the option taken up, the server's line reported
        Gone,           // the link went (a refusing server sends its text and closes)
        NoOption,       // the server did not take up the COM-PORT option in time
        OptionRefused,  // the server refuses it
        NoLine,         // the server did not report its line in time
    };
    enum class Exchange { Confirmed, Differs, NoAnswer, Gone };

    // `label` names the port in the trace.
    Session(Link& link, std::string label);

    // Negotiates and asks for the server's signature and line, all sent at once and all
    // answered before `deadline`.
    Opening open(Clock::time_point deadline);

    // Decodes bytes that came over the link: data is appended to `data`, the protocol is
    // handled here.
    void receive(const char* bytes, std::size_t size, std::string& data);
    // Sends what is owed (replies, commands); bytes owed go out before any data.
    void flush();
    bool owes() const { return !m_owed.empty(); }
    // Owes the second half of a doubled 0xFF whose first half went: it must come next.
    void oweEscapeTail();

    // Sends `requests` and waits until `until` for the answers to those that await one.
    Exchange exchange(const std::vector<Request>& requests, Clock::time_point until);
    // Sets the server's line to `line` and waits for its answers; a line that differs or is
    // not confirmed in time puts the previous one back. Nothing when RFC 2217 cannot carry the
    // line, which is refused before anything is sent.
    std::optional<Exchange> setLine(const LineConfig& line);
    // SET-CONTROL without waiting: a server answers BREAK, DTR and RTS only where the line has
    // modem lines.
    void control(std::uint8_t value);
    // PURGE-DATA for the server's buffer of bytes to the device, not awaited.
    void purgeToDevice();
    // PURGE-DATA for its buffer of bytes from the device: true when the answer came in time,
    // with `answeredAt` the data position (counted over all data received) at which it came;
    // what came before it is stale.
    bool purgeFromDevice(std::size_t& answeredAt);

    // Hands data (already escaped) to the link unless output waits: while bytes are owed and
    // while the server asked to suspend it (FLOWCONTROL-SUSPEND until -RESUME). How many the
    // link took; 0 while held.
    std::size_t sendData(std::string_view wire);
    bool suspended() const { return m_suspended; }

    // The input lines as the server last notified them (NOTIFY-MODEMSTATE), MS_ flags; 0 until
    // it did. The errors it notified (NOTIFY-LINESTATE) since the last call, CE_ flags. Both
    // are asked for at open with SET-MODEMSTATE-MASK and SET-LINESTATE-MASK.
    DWORD modemStatus() const { return m_modemStatus; }
    DWORD takeLineErrors() { return std::exchange(m_lineErrors, 0); }

    // The server's line as last confirmed or reported, and what it told about itself.
    const LineConfig& line() const { return m_line; }
    const std::string& signature() const { return m_signature; }

private:
    struct Answer {
        std::uint8_t command;  // the client's command code (the server's code - 100)
        std::string value;
        std::size_t position;  // where in the received data it came
    };

    // Sends `requests` (traced with `trace`); collect() then waits for the answers to those
    // that await one.
    void post(const std::vector<Request>& requests, bool trace = true);
    Exchange collect(const std::vector<Request>& requests, Clock::time_point until);
    void handle(const telnet::Event& event);
    void traceRequest(const Request& request) const;

    Link& m_link;
    std::string m_label;
    telnet::Decoder m_decoder;
    telnet::Negotiator m_negotiator;
    std::vector<telnet::Event> m_events;
    std::size_t m_received = 0;  // data bytes decoded so far
    std::string m_owed;          // wire bytes that go out before anything else
    std::vector<Answer> m_answers;
    std::vector<Request> m_untraced;  // the open's queries, sent before the option was agreed
    std::size_t m_answeredAt = 0;  // the latest position of an answer that exchange() matched
    LineConfig m_line;
    std::string m_signature;
    bool m_suspended = false;  // FLOWCONTROL-SUSPEND from the server
    DWORD m_modemStatus = 0;
    DWORD m_lineErrors = 0;
};

}  // namespace zendrik::comm::rfc2217
