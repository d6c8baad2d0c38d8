// The control lines of an RFC 2217 session against a scripted server: the masks asked for at
// open, and the line and modem state notifications kept as line errors and modem status,
// never as data. (The real servers, ser2net and the pyserial example, are in the network
// tests; neither can produce a framing or parity error on demand.)
#include "rfc2217_session.h"

#include <gtest/gtest.h>

#include <deque>

using namespace zendrik::comm;
using namespace zendrik::comm::telnet;

namespace {

std::string comPort(std::uint8_t code, std::string value)
{
    std::string wire;
    appendComPort(wire, code, value);
    return wire;
}

std::string byte(std::uint8_t value)
{
    return std::string(1, static_cast<char>(value));
}

// Answers each wait with the next scripted reply of the server.
class ScriptedServer final : public rfc2217::Link {
public:
    std::size_t send(std::string_view bytes) override
    {
        sent.append(bytes);
        return bytes.size();
    }
    bool await(rfc2217::Clock::time_point) override
    {
        if (replies.empty())
            return false;
        const std::string reply = replies.front();
        replies.pop_front();
        session->receive(reply.data(), reply.size(), data);
        return true;
    }
    bool gone() const override { return false; }

    rfc2217::Session* session = nullptr;
    std::deque<std::string> replies;
    std::string sent;
    std::string data;
};

constexpr std::uint8_t kAnswer = kServerAnswerOffset;

}  // namespace

TEST(Rfc2217Lines, MasksAtOpenAndNotificationsKeptAsLinesAndErrors)
{
    ScriptedServer server;
    rfc2217::Session session(server, "COM2 (rfc2217://scripted)");
    server.session = &session;
    std::string take { static_cast<char>(kIac), static_cast<char>(kDo), static_cast<char>(kOptionComPort) };
    server.replies.push_back(take);
    // The line's answers, with the first notifications among them, as ser2net sends them.
    server.replies.push_back(comPort(kAnswer + kSetBaudRate, bigEndian32(9600)) + comPort(kAnswer + kSetDataSize, byte(8))
                             + comPort(kAnswer + kNotifyModemState, byte(0xB3))  // CD, DSR, CTS; deltas
                             + comPort(kAnswer + kSetParity, byte(1)) + comPort(kAnswer + kSetStopSize, byte(1))
                             + comPort(kAnswer + kSetControl, byte(kControlFlowNone))
                             + comPort(kAnswer + kNotifyLineState, byte(0x60)));  // no errors: shift registers empty
    ASSERT_EQ(session.open(rfc2217::Clock::now() + std::chrono::seconds(1)), rfc2217::Session::Opening::Ready);
    EXPECT_NE(server.sent.find(comPort(kSetLineStateMask, byte(0x1E))), std::string::npos);
    EXPECT_NE(server.sent.find(comPort(kSetModemStateMask, byte(0xF0))), std::string::npos);
    EXPECT_EQ(session.modemStatus(), MS_RLSD_ON | MS_DSR_ON | MS_CTS_ON);
    EXPECT_EQ(session.takeLineErrors(), 0u);

    // Each error bit alone, then several notifications between two looks: they add up, and
    // the data around them stays data.
    const struct { std::uint8_t state; DWORD errors; } rows[] = {
        { 0x02, CE_OVERRUN }, { 0x04, CE_RXPARITY }, { 0x08, CE_FRAME }, { 0x10, CE_BREAK },
        { 0xE1, 0 },  // time-out, shift registers, data ready: no line errors
    };
    for (const auto& row : rows) {
        const std::string note = comPort(kAnswer + kNotifyLineState, byte(row.state));
        session.receive(note.data(), note.size(), server.data);
        EXPECT_EQ(session.takeLineErrors(), row.errors) << int(row.state);
    }
    server.data.clear();
    const std::string burst = "ab" + comPort(kAnswer + kNotifyLineState, byte(0x08)) + "c"
        + comPort(kAnswer + kNotifyLineState, byte(0x04)) + comPort(kAnswer + kNotifyModemState, byte(0x40)) + "d";
    session.receive(burst.data(), burst.size(), server.data);
    EXPECT_EQ(server.data, "abcd");
    EXPECT_EQ(session.takeLineErrors(), CE_FRAME | CE_RXPARITY);
    EXPECT_EQ(session.takeLineErrors(), 0u);  // counted since the last look
    EXPECT_EQ(session.modemStatus(), MS_RING_ON);  // the latest state, not an accumulation
}
