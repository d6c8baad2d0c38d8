// The Telnet / RFC 2217 decoder on arbitrary server bytes: the same data and events whatever
// the split into reads, data that re-encodes and decodes to itself, bounded subnegotiations,
// and negotiation replies and line answers that stay well-formed.
#include "fuzz_input.h"
#include "rfc2217_line.h"
#include "telnet_codec.h"

#include <cstdlib>

using namespace zendrik::comm;
using namespace zendrik::comm::telnet;

namespace {

struct Decoded {
    std::string data;
    std::vector<Event> events;
};

bool sameEvents(const std::vector<Event>& a, const std::vector<Event>& b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i].kind != b[i].kind || a[i].verb != b[i].verb || a[i].option != b[i].option
            || a[i].payload != b[i].payload || a[i].position != b[i].position)
            return false;
    }
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, std::size_t size)
{
    fuzzing::FuzzInput input(bytes, size);
    const auto piece = static_cast<std::size_t>(input.take<std::uint8_t>() % 17) + 1;
    const std::string_view wire = input.rest();

    Decoded whole;
    Decoder().feed(wire.data(), wire.size(), whole.data, whole.events);

    Decoded split;
    Decoder decoder;
    for (std::size_t at = 0; at < wire.size(); at += piece)
        decoder.feed(wire.data() + at, std::min(piece, wire.size() - at), split.data, split.events);
    if (split.data != whole.data || !sameEvents(split.events, whole.events))
        std::abort();

    std::size_t lastPosition = 0;
    Negotiator negotiator;
    std::string replies;
    negotiator.start(replies);
    LineConfig line;
    for (const auto& event : whole.events) {
        if (event.position < lastPosition || event.position > whole.data.size())
            std::abort();
        lastPosition = event.position;
        if (event.payload.size() > Decoder::kMaxSubnegotiation)
            std::abort();
        if (event.kind == Event::Kind::Negotiation)
            negotiator.receive(event.verb, event.option, replies);
        if (event.kind == Event::Kind::Subnegotiation && event.option == kOptionComPort && !event.payload.empty()
            && static_cast<std::uint8_t>(event.payload[0]) >= kServerAnswerOffset)
            rfc2217::applyAnswer(static_cast<std::uint8_t>(static_cast<std::uint8_t>(event.payload[0]) - kServerAnswerOffset),
                                 std::string_view(event.payload).substr(1), line);
    }
    // Replies are whole IAC verb option triples, and what they say reads back as negotiations.
    Decoded echo;
    Decoder().feed(replies.data(), replies.size(), echo.data, echo.events);
    if (!echo.data.empty() || replies.size() != echo.events.size() * 3)
        std::abort();
    for (const auto& event : echo.events) {
        if (event.kind != Event::Kind::Negotiation)
            std::abort();
    }
    if (line.rate == 0 || line.dataBits < 5 || line.dataBits > 8)
        std::abort();

    // Data re-encoded for the wire decodes to itself, with no events.
    std::string encoded;
    appendData(encoded, whole.data.data(), whole.data.size());
    Decoded again;
    Decoder().feed(encoded.data(), encoded.size(), again.data, again.events);
    if (again.data != whole.data || !again.events.empty())
        std::abort();
    return 0;
}
