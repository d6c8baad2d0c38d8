// The Telnet / RFC 2217 encoder, decoder and negotiation as pure logic: byte strings in, data
// and events out, at every split of the input.
#include "rfc2217_line.h"
#include "telnet_codec.h"

#include <gtest/gtest.h>

using namespace zendrik::comm;
using namespace zendrik::comm::telnet;

namespace {

// Takes ints so a test can write 255 or 0 as plain numbers. The length comes from the list, so a
// zero byte stays inside the string instead of ending it.
std::string bytes(std::initializer_list<int> values)
{
    std::string text;
    for (int value : values)
        text.push_back(static_cast<char>(value));
    return text;
}

// What one pass of decoding gives: the data bytes in one string, and the commands taken out from
// between them in the order they came.
struct Decoded {
    std::string data;
    std::vector<Event> events;
};

// One Decoder lives across the pieces, so a command cut in half must be carried from one feed() to
// the next. The last piece may be shorter than the others. A piece of 0 would never advance the
// loop.
Decoded decodeInPieces(const std::string& wire, std::size_t piece)
{
    Decoded out;
    Decoder decoder;
    for (std::size_t at = 0; at < wire.size(); at += piece)
        decoder.feed(wire.data() + at, std::min(piece, wire.size() - at), out.data, out.events);
    return out;
}

TEST(TelnetCodec, DataEscapingRoundTripsEveryByte)
{
    std::string all;
    for (int i = 0; i < 256; ++i)
        all.push_back(static_cast<char>(i));
    all += bytes({ 255, 255, 13, 0, 13, 10 });  // 0xFF runs; CR NUL stays data in binary mode
    std::string wire;
    appendData(wire, all.data(), all.size());
    // Three bytes of 0xFF are in the input, one from the run 0 to 255 and two appended, and each
    // is sent doubled: 262 bytes become 265.
    EXPECT_EQ(wire.size(), all.size() + 3);
    // The 255 that ends the run stands next to the two appended ones, so 254 is followed by three
    // doubled pairs. CR NUL comes after them unchanged.
    EXPECT_NE(wire.find(bytes({ 254, 255, 255, 255, 255, 255, 255, 13, 0 })), std::string::npos);
    // Size 1 cuts every doubled 0xFF in the middle, while 4096 is more than the 265 bytes and
    // delivers them in one call.
    for (std::size_t piece : { 1, 2, 3, 7, 4096 }) {
        SCOPED_TRACE(piece);
        const auto out = decodeInPieces(wire, piece);
        EXPECT_EQ(out.data, all);
        EXPECT_TRUE(out.events.empty());
    }
}

TEST(TelnetCodec, CommandsAreTakenOutOfTheDataAtAnySplit)
{
    // Data, a negotiation, a modem-state notification with an escaped 0xFF, a NOP, a
    // rate answer, data.
    const std::string wire = bytes({ 'a', 255, 251, 3, 'b', 255, 250, 44, 107, 255, 255, 255, 240, 'c', 255, 241,
                                     255, 250, 44, 101, 0, 0, 37, 128, 255, 240, 'd' });
    // Each size from one byte to the whole wire, so that every command is cut at different places
    // and must still decode to the same result.
    for (std::size_t piece = 1; piece <= wire.size(); ++piece) {
        SCOPED_TRACE(piece);
        const auto out = decodeInPieces(wire, piece);
        EXPECT_EQ(out.data, "abcd");
        ASSERT_EQ(out.events.size(), 4u);
        EXPECT_EQ(out.events[0].kind, Event::Kind::Negotiation);
        EXPECT_EQ(out.events[0].verb, kWill);
        EXPECT_EQ(out.events[0].option, kOptionSuppressGoAhead);
        // A position is the number of data bytes decoded ahead of the event. Only 'a' precedes
        // this one; the NOP's own bytes do not count, which is why the rate answer still stands at
        // 3.
        EXPECT_EQ(out.events[0].position, 1u);
        EXPECT_EQ(out.events[1].kind, Event::Kind::Subnegotiation);
        EXPECT_EQ(out.events[1].option, kOptionComPort);
        // The doubled 255 is one payload byte; the 255 240 after it is the end mark and belongs to
        // no payload.
        EXPECT_EQ(out.events[1].payload, bytes({ 107, 255 }));
        EXPECT_EQ(out.events[1].position, 2u);
        EXPECT_EQ(out.events[2].kind, Event::Kind::Command);
        EXPECT_EQ(out.events[2].verb, 241);
        // The option byte 44 is not part of the payload. The four value bytes are big-endian: 37 *
        // 256 + 128 = 9600.
        EXPECT_EQ(out.events[3].payload, bytes({ 101, 0, 0, 37, 128 }));
        EXPECT_EQ(out.events[3].position, 3u);
    }
}

TEST(TelnetCodec, HostileSubnegotiationsStayBounded)
{
    Decoder decoder;
    std::string data;
    std::vector<Event> events;
    // With the leading 100 the payload is 100001 bytes long. It is still reported as one event,
    // cut at the decoder's limit.
    std::string wire = bytes({ 255, 250, 44, 100 }) + std::string(100000, 'x') + bytes({ 255, 240 });
    decoder.feed(wire.data(), wire.size(), data, events);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].payload.size(), Decoder::kMaxSubnegotiation);
    // An unfinished subnegotiation cut by another command leaves the stream in step.
    wire = bytes({ 255, 250, 44, 101, 1, 255, 251, 0, 'z' });
    // feed() appends to both outputs, so the first round's results must go before the second is
    // counted.
    data.clear();
    events.clear();
    // The same decoder is used again, so anything left over from the oversized subnegotiation
    // would show here.
    decoder.feed(wire.data(), wire.size(), data, events);
    EXPECT_EQ(data, "z");
    // The cut subnegotiation gives no event of its own; just the WILL that interrupted it is
    // reported, and 'z' is data again.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Event::Kind::Negotiation);
}

TEST(TelnetCodec, ComPortCommandsEscapeTheirValue)
{
    std::string wire;
    // 0x0001C2FF is sent as 0, 1, 194, 255. The last byte equals the Telnet command mark, so it is
    // doubled ahead of the closing 255 240.
    appendComPort(wire, kSetBaudRate, bigEndian32(0x0001C2FF));
    EXPECT_EQ(wire, bytes({ 255, 250, 44, 1, 0, 1, 194, 255, 255, 255, 240 }));
}

TEST(TelnetCodec, NegotiationAnswersWhatSer2netOffersWithoutLooping)
{
    Negotiator negotiator;
    std::string wire;
    negotiator.start(wire);
    // WILL COM-PORT, then WILL and DO BINARY, since each direction is negotiated apart. COM-PORT
    // stays Unknown until the peer answers.
    EXPECT_EQ(wire, bytes({ 255, 251, 44, 255, 251, 0, 255, 253, 0 }));
    EXPECT_EQ(negotiator.comPort(), Negotiator::ComPort::Unknown);

    // ser2net's opening: WILL SGA, DO SGA, WILL ECHO, DONT ECHO, DO BINARY, WILL BINARY, DO COM-PORT.
    const struct {
        std::uint8_t verb;
        std::uint8_t option;
        std::string reply;
    } rows[] = {
        { kWill, kOptionSuppressGoAhead, bytes({ 255, 253, 3 }) },
        { kDo, kOptionSuppressGoAhead, bytes({ 255, 251, 3 }) },
        { kWill, kOptionEcho, bytes({ 255, 254, 1 }) },  // our own bytes must not come back
        { kDont, kOptionEcho, "" },
        { kDo, kOptionBinary, "" },  // the answer to our WILL
        { kWill, kOptionBinary, "" },
        { kDo, kOptionComPort, "" },
        { kWill, kOptionSuppressGoAhead, "" },  // already on: no answer, no loop
        { kDo, 99, bytes({ 255, 252, 99 }) },
        { kDont, kOptionBinary, bytes({ 255, 252, 0 }) },
        { kDont, kOptionBinary, "" },
    };
    // One negotiator takes the rows in order, and the expected replies depend on it: DO BINARY
    // counts as an answer because start() has already sent WILL BINARY. Moving a row can change
    // what a later one should give.
    for (const auto& row : rows) {
        SCOPED_TRACE(std::to_string(row.verb) + " " + std::to_string(row.option));
        wire.clear();
        negotiator.receive(row.verb, row.option, wire);
        EXPECT_EQ(wire, row.reply);
        if (row.option == kOptionComPort) {
            EXPECT_EQ(negotiator.comPort(), Negotiator::ComPort::Accepted);
        }
        // DO BINARY stands earlier in the table, so with this WILL both directions are on.
        if (row.verb == kWill && row.option == kOptionBinary) {
            EXPECT_TRUE(negotiator.binaryBothWays());
        }
    }
    // The DONT BINARY near the end took our direction away, which is enough to end binary both
    // ways.
    EXPECT_FALSE(negotiator.binaryBothWays());

    // A fresh negotiator, because the first one has already had its COM-PORT offer accepted.
    Negotiator refused;
    wire.clear();
    refused.start(wire);
    refused.receive(kDont, kOptionComPort, wire);
    EXPECT_EQ(refused.comPort(), Negotiator::ComPort::Refused);
}

TEST(Rfc2217Line, RequestsCarryTheLineOrRefuseIt)
{
    LineConfig line;
    line.rate = 115200;
    line.dataBits = 7;
    line.parity = Parity::Mark;
    line.stopBits = StopBits::Two;
    line.rtsCtsFlow = true;
    line.dtrHigh = false;
    // The result is empty when the line cannot be expressed in requests, so it is tested before it
    // is dereferenced.
    auto requests = rfc2217::requestsForLine(line);
    ASSERT_TRUE(requests);
    std::string wire;
    for (const auto& request : *requests)
        appendComPort(wire, request.command, request.value);
    // Rate, size, parity (mark = 4), stop size, hardware flow, DTR off; RTS belongs to the flow.
    EXPECT_EQ(wire, bytes({ 255, 250, 44, 1, 0, 1, 194, 0, 255, 240, 255, 250, 44, 2, 7, 255, 240,
                            255, 250, 44, 3, 4, 255, 240, 255, 250, 44, 4, 2, 255, 240,
                            255, 250, 44, 5, 3, 255, 240, 255, 250, 44, 5, 9, 255, 240 }));
    // The DTR request comes last and is sent without waiting for a reply.
    EXPECT_FALSE(requests->back().awaitAnswer);

    const struct {
        const char* name;
        void (*change)(LineConfig&);
        bool carried;
    } rows[] = {
        { "space parity", [](LineConfig& l) { l.parity = Parity::Space; }, true },
        { "xon/xoff", [](LineConfig& l) { l.xonXoffOutput = l.xonXoffInput = true; }, true },
        { "xon/xoff with other characters", [](LineConfig& l) { l.xonXoffInput = true; l.xonChar = 'Q'; }, false },
        { "hardware and xon/xoff", [](LineConfig& l) { l.rtsCtsFlow = l.xonXoffOutput = true; }, false },
        { "dsr and hardware", [](LineConfig& l) { l.rtsCtsFlow = l.dsrOutputFlow = true; }, false },
        { "dsr", [](LineConfig& l) { l.dsrOutputFlow = true; }, true },
    };
    // Each row changes a default LineConfig of its own, so a refusal comes from that row's
    // settings alone. Two flow controls at once are refused as a whole rather than sent in part.
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        LineConfig changed;
        row.change(changed);
        EXPECT_EQ(rfc2217::requestsForLine(changed).has_value(), row.carried);
    }
}

TEST(Rfc2217Line, AnswersAreMatchedAndChecked)
{
    LineConfig line;
    line.rate = 19200;
    const auto requests = *rfc2217::requestsForLine(line);
    // The indexes follow the order in which requests are built: rate, data size, parity, stop
    // size, flow.
    const auto& rate = requests[0];
    const auto& flow = requests[4];
    // answers() tells whether a reply belongs to a request, confirms() whether the value in it
    // grants what was asked. 19700 is 500 over 19200, about 2.6 %, and passes; 9600 is half the
    // rate and does not.
    EXPECT_TRUE(rfc2217::confirms(rate, bigEndian32(19200)));
    EXPECT_TRUE(rfc2217::confirms(rate, bigEndian32(19700)));  // within 3 %
    EXPECT_FALSE(rfc2217::confirms(rate, bigEndian32(9600)));
    // A rate is four bytes long, so a two-byte value is not taken as an answer even though the
    // command matches.
    EXPECT_FALSE(rfc2217::answers(rate, kSetBaudRate, bytes({ 0, 0 })));
    // A DTR answer is no answer about flow control; ser2net's "14" for a flow it lacks is.
    EXPECT_FALSE(rfc2217::answers(flow, kSetControl, bytes({ kControlDtrOn })));
    EXPECT_TRUE(rfc2217::answers(flow, kSetControl, bytes({ 14 })));
    EXPECT_FALSE(rfc2217::confirms(flow, bytes({ 14 })));
    EXPECT_TRUE(rfc2217::confirms(flow, bytes({ kControlFlowNone })));
    // The answer to an output purge is no answer to the input purge sent with it.
    const rfc2217::Request purgeInput { kPurgeData, bytes({ kPurgeFromDevice }), true };
    EXPECT_FALSE(rfc2217::answers(purgeInput, kPurgeData, bytes({ kPurgeToDevice })));
    EXPECT_TRUE(rfc2217::answers(purgeInput, kPurgeData, bytes({ kPurgeFromDevice })));

    LineConfig reported;
    // The answers are applied in order to one line. The final data size of 9 is not a usable one
    // and must leave the 7 set earlier in place; parity 3 reads back as E and control value 2 as
    // XON/XOFF.
    for (const auto& [command, value] : std::vector<std::pair<std::uint8_t, std::string>> {
             { kSetBaudRate, bigEndian32(57600) }, { kSetDataSize, bytes({ 7 }) }, { kSetParity, bytes({ 3 }) },
             { kSetStopSize, bytes({ 2 }) }, { kSetControl, bytes({ 2 }) }, { kSetDataSize, bytes({ 9 }) } })
        rfc2217::applyAnswer(command, value, reported);
    EXPECT_EQ(rfc2217::describeLine(reported), "57600 7-E-2, flow XON/XOFF");
}

}  // namespace
