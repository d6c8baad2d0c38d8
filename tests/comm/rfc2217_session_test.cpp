// The RFC 2217 session against a scripted server on a socketpair: the server answers only
// what it has read, from the session's own waits, so every exchange runs in one thread
// without sleeps. Opening, line settings confirmed, differing and put back, the server's
// suspend and resume of output, and what the trace says.
#include "rfc2217_session.h"
#include "test_support.h"
#include "trace_capture.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace {

using namespace zendrik::comm;
using namespace zendrik::comm::telnet;
using rfc2217::Clock;
using rfc2217::Session;
using namespace std::chrono_literals;

std::string byte(std::uint8_t value)
{
    return std::string(1, static_cast<char>(value));
}

// A connected pair of descriptors: the client's end and the server's.
struct SocketPair {
    SocketPair()
    {
        int fds[2];
        EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds), 0);
        client = fds[0];
        server = fds[1];
    }
    ~SocketPair()
    {
        ::close(client);
        if (server >= 0)
            ::close(server);
    }
    void closeServer()
    {
        ::close(server);
        server = -1;
    }
    int client = -1;
    int server = -1;
};

// The far end: reads what the client sent and answers it as a server with a line would.
class ScriptedServer {
public:
    explicit ScriptedServer(const int& fd)
        : m_fd(fd)
    {
    }

    bool takesComPort = true;   // DO COM-PORT-OPTION, else DONT
    bool negotiates = true;     // answers the client's options at all
    bool answersRequests = true;
    bool reversesAnswers = false;  // answers what it read at once in the opposite order
    // The server's line: a query is answered with it, a setting changes it.
    std::map<std::uint8_t, std::string> settings {
        { kSetBaudRate, bigEndian32(9600) }, { kSetDataSize, byte(8) }, { kSetParity, byte(1) },
        { kSetStopSize, byte(1) },           { kSetControl, byte(kControlFlowNone) },
    };
    // Settings the server holds at another value than asked: it answers with this one.
    std::map<std::uint8_t, std::string> overrides;
    std::string signature = "scripted server 1.0";

    // Every COM-PORT request the client sent, in order.
    std::vector<std::pair<std::uint8_t, std::string>> requests;
    std::vector<std::pair<std::uint8_t, std::uint8_t>> negotiations;  // verb, option
    std::string data;  // data bytes the client sent
    // For each read that brought anything: the negotiations and the requests in it.
    std::vector<std::pair<std::size_t, std::size_t>> batches;

    // Reads what came and answers it.
    void serve()
    {
        if (m_fd < 0)
            return;
        char buffer[4096];
        std::vector<std::string> replies;
        const std::size_t negotiationsBefore = negotiations.size();
        const std::size_t requestsBefore = requests.size();
        struct Batch {
            ScriptedServer& server;
            std::size_t negotiations, requests;
            ~Batch()
            {
                if (server.negotiations.size() > negotiations || server.requests.size() > requests)
                    server.batches.emplace_back(server.negotiations.size() - negotiations,
                                                server.requests.size() - requests);
            }
        } batch { *this, negotiationsBefore, requestsBefore };
        for (ssize_t n; (n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;) {
            std::vector<Event> events;
            m_decoder.feed(buffer, static_cast<std::size_t>(n), data, events);
            for (const auto& event : events)
                answer(event, replies.emplace_back());
        }
        if (reversesAnswers)
            std::reverse(replies.begin(), replies.end());
        for (const auto& reply : replies)
            send(reply);
    }
    void send(const std::string& wire) const
    {
        if (wire.empty())
            return;
        ASSERT_EQ(::send(m_fd, wire.data(), wire.size(), MSG_NOSIGNAL), static_cast<ssize_t>(wire.size()));
    }
    void sendComPort(std::uint8_t command, const std::string& value = {}) const
    {
        std::string wire;
        appendComPort(wire, command, value);
        send(wire);
    }

private:
    void answer(const Event& event, std::string& reply)
    {
        if (event.kind == Event::Kind::Negotiation) {
            negotiations.emplace_back(event.verb, event.option);
            if (!negotiates)
                return;
            if (event.verb == kWill)
                appendNegotiation(reply, event.option == kOptionComPort && !takesComPort ? kDont : kDo, event.option);
            else if (event.verb == kDo)
                appendNegotiation(reply, kWill, event.option);
            return;
        }
        if (event.kind != Event::Kind::Subnegotiation || event.option != kOptionComPort || event.payload.empty())
            return;
        const auto command = static_cast<std::uint8_t>(event.payload[0]);
        std::string value = event.payload.substr(1);
        requests.emplace_back(command, value);
        if (!answersRequests)
            return;
        if (command == kSignature) {
            if (value.empty())  // a query; a signature with text only informs
                appendComPort(reply, kServerAnswerOffset + kSignature, signature);
            return;
        }
        if (command == kSetControl && value[0] >= 4 && value[0] <= 12)
            return;  // BREAK, DTR, RTS: unanswered, as on a line without modem lines
        if (command == kPurgeData) {
            appendComPort(reply, kServerAnswerOffset + command, value);
            return;
        }
        const bool query = value.find_first_not_of('\0') == std::string::npos;
        if (!query)
            settings[command] = overrides.count(command) ? overrides[command] : value;
        appendComPort(reply, kServerAnswerOffset + command, settings[command]);
    }

    const int& m_fd;
    Decoder m_decoder;
};

// The client's end: the session's link over a real descriptor. The server answers from
// inside the session's waits, before the client looks for input.
class SocketLink final : public rfc2217::Link {
public:
    SocketLink(int fd, ScriptedServer& server)
        : m_fd(fd)
        , m_server(server)
    {
    }
    void attach(Session& session) { m_session = &session; }
    std::string data;  // what the session decoded as data

    std::size_t send(std::string_view bytes) override
    {
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno != EAGAIN)
            m_gone = true;
        return n > 0 ? static_cast<std::size_t>(n) : 0;
    }
    bool await(Clock::time_point until) override
    {
        m_server.serve();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(until - Clock::now()).count();
        pollfd p { m_fd, POLLIN, 0 };
        if (poll(&p, 1, static_cast<int>(std::max<long long>(left, 0))) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n <= 0)
            m_gone = true;
        else
            m_session->receive(buffer, static_cast<std::size_t>(n), data);
        return true;
    }
    bool gone() const override { return m_gone; }

private:
    int m_fd;
    ScriptedServer& m_server;
    Session* m_session = nullptr;
    bool m_gone = false;
};

// A session, its link and the server on one socketpair.
struct Rig {
    Rig() { link.attach(session); }
    SocketPair pair;
    ScriptedServer server { pair.server };
    SocketLink link { pair.client, server };
    Session session { link, "COM9 (scripted)" };
};

void openRig(Rig& rig)
{
    ASSERT_EQ(rig.session.open(Clock::now() + 2s), Session::Opening::Ready);
    rig.server.requests.clear();
}

class SessionTest : public ::testing::Test {
protected:
    void openSession() { openRig(m_rig); }
    // Takes in what the server sent until `done` holds; false after a second without it.
    bool pumpUntil(const std::function<bool()>& done)
    {
        const auto until = Clock::now() + 1s;
        return testsupport::waitUntil(done, [&] { m_link.await(until); }, 1s);
    }
    std::vector<std::uint8_t> requestedCommands() const
    {
        std::vector<std::uint8_t> commands;
        for (const auto& request : m_server.requests)
            commands.push_back(request.first);
        return commands;
    }

    Rig m_rig;
    ScriptedServer& m_server = m_rig.server;
    SocketLink& m_link = m_rig.link;
    Session& m_session = m_rig.session;
    const int& m_serverFd = m_rig.pair.server;
};

TEST_F(SessionTest, OpeningNegotiatesAndTakesTheServersLine)
{
    m_server.sendComPort(kServerAnswerOffset + kSignature);  // the server asks who we are
    std::string echo;
    appendNegotiation(echo, kWill, kOptionEcho);
    m_server.send(echo);
    m_server.settings = { { kSetBaudRate, bigEndian32(19200) }, { kSetDataSize, byte(7) }, { kSetParity, byte(3) },
                          { kSetStopSize, byte(2) },            { kSetControl, byte(kControlFlowHardware) } };
    ASSERT_EQ(m_session.open(Clock::now() + 2s), Session::Opening::Ready);
    EXPECT_EQ(m_session.signature(), "scripted server 1.0");
    const std::vector<std::pair<std::uint8_t, std::uint8_t>> offered {
        { kWill, kOptionComPort }, { kWill, kOptionBinary }, { kDo, kOptionBinary }, { kDont, kOptionEcho }
    };
    for (const auto& option : offered)
        EXPECT_NE(std::find(m_server.negotiations.begin(), m_server.negotiations.end(), option),
                  m_server.negotiations.end())
            << int(option.first) << " " << int(option.second);
    // The answer to the server's question, the notifications asked for, then the queries.
    EXPECT_EQ(requestedCommands(),
              (std::vector<std::uint8_t> { kSignature, kSetLineStateMask, kSetModemStateMask, kSignature, kSetBaudRate,
                                           kSetDataSize, kSetParity, kSetStopSize, kSetControl }));
    EXPECT_EQ(m_server.requests[1].second, byte(0x1E));  // break, framing, parity, overrun
    EXPECT_EQ(m_server.requests[2].second, byte(0xF0));  // CD, RI, DSR, CTS
    EXPECT_EQ(m_server.requests[0].second, "Zendrik");  // the answer to the server's question
    LineConfig line;
    line.rate = 19200;
    line.dataBits = 7;
    line.parity = Parity::Even;
    line.stopBits = StopBits::Two;
    line.rtsCtsFlow = true;
    EXPECT_EQ(m_session.line(), line);
    EXPECT_TRUE(m_link.data.empty());
}

TEST_F(SessionTest, OpeningReportsWhyItFailed)
{
    const struct {
        const char* name;
        std::function<void(Rig&)> script;
        Session::Opening opening;
    } rows[] = {
        { "ready", [](Rig&) {}, Session::Opening::Ready },
        { "option refused", [](Rig& r) { r.server.takesComPort = false; }, Session::Opening::OptionRefused },
        { "silent", [](Rig& r) { r.server.negotiates = false; }, Session::Opening::NoOption },
        { "line unreported", [](Rig& r) { r.server.answersRequests = false; }, Session::Opening::NoLine },
        { "closed", [](Rig& r) { r.pair.closeServer(); }, Session::Opening::Gone },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        row.script(rig);
        EXPECT_EQ(rig.session.open(Clock::now() + 200ms), row.opening);
    }
}

LineConfig lineOf(DWORD rate, Parity parity, bool rtsCts = false)
{
    LineConfig line;
    line.rate = rate;
    line.parity = parity;
    line.rtsCtsFlow = rtsCts;
    return line;
}

TEST_F(SessionTest, LineSettingsAreConfirmedOrPutBack)
{
    const LineConfig previous = lineOf(38400, Parity::None);
    const struct {
        const char* name;
        LineConfig line;
        std::map<std::uint8_t, std::string> overrides;
        Session::Exchange result;
    } rows[] = {
        { "confirmed", lineOf(19200, Parity::Even, true), {}, Session::Exchange::Confirmed },
        { "confirmed in another order", lineOf(2400, Parity::Space), {}, Session::Exchange::Confirmed },
        { "rate rounded within 3 %", lineOf(115200, Parity::None), { { kSetBaudRate, bigEndian32(113636) } },
          Session::Exchange::Confirmed },
        { "rate rounded further", lineOf(115200, Parity::None), { { kSetBaudRate, bigEndian32(100000) } },
          Session::Exchange::Differs },
        { "parity held at mark", lineOf(4800, Parity::Odd), { { kSetParity, byte(4) } }, Session::Exchange::Differs },
        { "flow control not offered", lineOf(4800, Parity::None, true), { { kSetControl, byte(kControlFlowNone) } },
          Session::Exchange::Differs },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig;
        openRig(rig);
        ASSERT_EQ(rig.session.setLine(previous), Session::Exchange::Confirmed);
        rig.server.requests.clear();
        rig.server.overrides = row.overrides;
        rig.server.reversesAnswers = std::string(row.name) == "confirmed in another order";

        EXPECT_EQ(rig.session.setLine(row.line), row.result);
        const auto asked = rfc2217::requestsForLine(row.line);
        ASSERT_TRUE(asked);
        std::vector<std::pair<std::uint8_t, std::string>> expected;
        for (const auto& request : *asked)
            expected.emplace_back(request.command, request.value);
        if (row.result == Session::Exchange::Confirmed) {
            EXPECT_EQ(rig.session.line(), row.line);
        } else {
            // The previous line goes out again, and the session holds it.
            const auto back = rfc2217::requestsForLine(previous);
            for (const auto& request : *back)
                expected.emplace_back(request.command, request.value);
            EXPECT_EQ(rig.session.line(), previous);
        }
        EXPECT_EQ(rig.server.requests, expected);
    }
}

TEST_F(SessionTest, LineTheProtocolCannotCarrySendsNothing)
{
    openSession();
    LineConfig line;
    line.xonXoffOutput = true;
    line.xonChar = 'Q';
    EXPECT_FALSE(m_session.setLine(line).has_value());
    line = LineConfig {};
    line.rtsCtsFlow = true;
    line.dsrOutputFlow = true;
    EXPECT_FALSE(m_session.setLine(line).has_value());
    m_server.serve();
    EXPECT_TRUE(m_server.requests.empty());
}

TEST_F(SessionTest, OpeningSendsTheQueriesWithTheNegotiation)
{
    // One round trip: the server reads the options and every query at once, and its answers
    // to all of them complete the open.
    ASSERT_EQ(m_session.open(Clock::now() + 2s), Session::Opening::Ready);
    ASSERT_FALSE(m_server.batches.empty());
    // Three options; two masks, the signature and five line queries.
    EXPECT_EQ(m_server.batches[0], (std::pair<std::size_t, std::size_t> { 3, 8 }));
    EXPECT_EQ(m_server.batches.size(), 1u);
}

TEST_F(SessionTest, PurgeAnswerMarksWhereFreshDataBegins)
{
    openSession();
    // Data a reader took already: positions count all data received, not what is left.
    m_server.send("read");
    ASSERT_TRUE(pumpUntil([&] { return m_link.data == "read"; }));
    m_link.data.clear();
    // Line data around the answer: what came before it is stale.
    m_server.answersRequests = false;
    std::string wire = "old";
    appendComPort(wire, kServerAnswerOffset + kPurgeData, byte(kPurgeFromDevice));
    wire += "new";
    m_server.send(wire);
    std::size_t answeredAt = 0;
    EXPECT_TRUE(m_session.purgeFromDevice(answeredAt));
    EXPECT_EQ(m_link.data, "oldnew");
    EXPECT_EQ(answeredAt, 7u);
}

TEST_F(SessionTest, SuspendHoldsDataUntilResumeWhileCommandsStillGo)
{
    openSession();
    m_server.sendComPort(kServerAnswerOffset + kFlowControlSuspend);
    ASSERT_TRUE(pumpUntil([&] { return m_session.suspended(); }));
    EXPECT_EQ(m_session.sendData("held"), 0u);
    m_session.control(kControlBreakOn);  // commands are not held back
    m_server.serve();
    EXPECT_EQ(m_server.data, "");
    ASSERT_EQ(m_server.requests.size(), 1u);
    EXPECT_EQ(m_server.requests[0], std::make_pair(std::uint8_t(kSetControl), byte(kControlBreakOn)));

    m_server.sendComPort(kServerAnswerOffset + kFlowControlResume);
    ASSERT_TRUE(pumpUntil([&] { return !m_session.suspended(); }));
    EXPECT_EQ(m_session.sendData("held"), 4u);
    m_server.serve();
    EXPECT_EQ(m_server.data, "held");
    EXPECT_TRUE(m_link.data.empty());  // neither notice was data
}

TEST_F(SessionTest, BytesOwedGoOutBeforeData)
{
    openSession();
    // A full link: the second half of a doubled 0xFF whose first half went cannot follow yet,
    // and no data may pass it.
    const std::string block(4096, 'x');
    while (m_session.sendData(block) > 0) {
    }
    m_session.oweEscapeTail();
    EXPECT_TRUE(m_session.owes());
    EXPECT_EQ(m_session.sendData("a"), 0u);
    char buffer[65536];
    std::string arrived;
    for (ssize_t n; (n = recv(m_serverFd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
        arrived.append(buffer, static_cast<std::size_t>(n));
    ASSERT_EQ(arrived.find_first_not_of('x'), std::string::npos);

    EXPECT_EQ(m_session.sendData("a"), 1u);
    EXPECT_FALSE(m_session.owes());
    EXPECT_EQ(recv(m_serverFd, buffer, sizeof buffer, MSG_DONTWAIT), 2);
    EXPECT_EQ(std::string(buffer, 2), "\xff" "a");
}

class SessionTraceTest : public SessionTest {
protected:
    std::vector<std::string> traced() const { return m_trace.lines(); }
    testsupport::TraceCapture m_trace;
};

TEST_F(SessionTraceTest, EachRequestAndAnswerIsTracedAndARefusalIsExplainedInOneLine)
{
    openSession();
    ASSERT_EQ(m_session.setLine(lineOf(38400, Parity::None)), Session::Exchange::Confirmed);
    m_server.overrides = { { kSetParity, byte(4) } };
    EXPECT_EQ(m_session.setLine(lineOf(4800, Parity::Odd)), Session::Exchange::Differs);

    const auto lines = traced();
    for (const auto& line : lines)
        EXPECT_EQ(line.rfind("comm: COM9 (scripted): ", 0), 0u) << line;  // every line names its port
    auto count = [&](const std::string& text) { return std::count(lines.begin(), lines.end(), text); };
    const std::string prefix = "comm: COM9 (scripted): ";
    EXPECT_EQ(count(prefix + "RFC 2217 request SIGNATURE query"), 1);
    EXPECT_EQ(count(prefix + "RFC 2217 answer SIGNATURE \"scripted server 1.0\""), 1);
    EXPECT_EQ(count(prefix + "RFC 2217 request SET-BAUDRATE 4800"), 1);
    EXPECT_EQ(count(prefix + "RFC 2217 answer SET-BAUDRATE 4800"), 1);
    EXPECT_EQ(count(prefix + "RFC 2217 request SET-CONTROL DTR on"), 3);  // twice set, once put back
    EXPECT_EQ(count(prefix + "RFC 2217: the server refused SET-PARITY odd: it answered SET-PARITY mark"), 1);
    EXPECT_EQ(count(prefix + "RFC 2217: the previous line goes back: 38400 8-N-1, flow none"), 1);
}

TEST_F(SessionTraceTest, RefusedOptionAndServerFlowAreTraced)
{
    m_server.takesComPort = false;
    EXPECT_EQ(m_session.open(Clock::now() + 2s), Session::Opening::OptionRefused);
    m_server.sendComPort(kServerAnswerOffset + kFlowControlSuspend);
    ASSERT_TRUE(pumpUntil([&] { return m_session.suspended(); }));
    EXPECT_EQ(traced(), (std::vector<std::string> {
                            "comm: COM9 (scripted): RFC 2217: the server refuses the COM-PORT option",
                            "comm: COM9 (scripted): RFC 2217: FLOWCONTROL-SUSPEND: output held until the server resumes it",
                        }));
}

// The server's line and modem state notifications are kept as line errors and modem status,
// never as data: errors add up until the next look, the lines are the latest state.
TEST_F(SessionTest, NotificationsAreLineErrorsAndModemStatus)
{
    m_server.sendComPort(kServerAnswerOffset + kNotifyModemState, byte(0xB3));  // CD, DSR, CTS; deltas
    openSession();
    EXPECT_EQ(m_session.modemStatus(), MS_RLSD_ON | MS_DSR_ON | MS_CTS_ON);
    EXPECT_EQ(m_session.takeLineErrors(), 0u);

    const struct { std::uint8_t state; DWORD errors; } rows[] = {
        { 0x02, CE_OVERRUN }, { 0x04, CE_RXPARITY }, { 0x08, CE_FRAME }, { 0x10, CE_BREAK },
        { 0xE1, 0 },  // time-out, shift registers, data ready: no line errors
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(int(row.state));
        m_server.sendComPort(kServerAnswerOffset + kNotifyLineState, byte(row.state));
        m_server.send("x");
        ASSERT_TRUE(pumpUntil([&] { return !m_link.data.empty(); }));
        m_link.data.clear();
        EXPECT_EQ(m_session.takeLineErrors(), row.errors);
    }
    std::string wire = "ab";
    appendComPort(wire, kServerAnswerOffset + kNotifyLineState, byte(0x08));
    wire += "c";
    appendComPort(wire, kServerAnswerOffset + kNotifyLineState, byte(0x04));
    appendComPort(wire, kServerAnswerOffset + kNotifyModemState, byte(0x40));
    wire += "d";
    m_server.send(wire);
    ASSERT_TRUE(pumpUntil([&] { return m_link.data.size() == 4; }));
    EXPECT_EQ(m_link.data, "abcd");
    EXPECT_EQ(m_session.takeLineErrors(), CE_FRAME | CE_RXPARITY);
    EXPECT_EQ(m_session.takeLineErrors(), 0u);     // counted since the last look
    EXPECT_EQ(m_session.modemStatus(), MS_RING_ON);  // the latest state, not an accumulation
}

}  // namespace
