/*
 * Turns data and commands into Telnet wire bytes, splits received bytes back into data and events,
 * and answers option negotiation. The append functions only add to the caller's wire string, and
 * nothing here sends. Decoder keeps its state between calls, so a sequence may be cut anywhere by
 * the transport. It only reports negotiations as events; the caller passes their verb and option
 * to Negotiator, which appends any reply due and tracks whether the peer accepted COM-PORT.
 */
#include "telnet_codec.h"

#include <cstring>

namespace zendrik::comm::telnet {

void appendData(std::string& wire, const void* data, std::size_t size)
{
    // One pass into room for the worst case (every byte doubled): a write of megabytes of
    // 0xFF costs no more than any other.
    const auto* bytes = static_cast<const unsigned char*>(data);
    const std::size_t start = wire.size();
    wire.resize(start + 2 * size);
    char* out = wire.data() + start;
    for (std::size_t i = 0; i < size; ++i) {
        *out++ = static_cast<char>(bytes[i]);
        if (bytes[i] == kIac)
            *out++ = static_cast<char>(kIac);
    }
    // Cuts off the unused room: three bytes with one 0xFF among them reserve six and keep four.
    wire.resize(static_cast<std::size_t>(out - wire.data()));
}

void appendNegotiation(std::string& wire, std::uint8_t verb, std::uint8_t option)
{
    wire.push_back(static_cast<char>(kIac));
    wire.push_back(static_cast<char>(verb));
    wire.push_back(static_cast<char>(option));
}

void appendComPort(std::string& wire, std::uint8_t command, std::string_view value)
{
    wire.push_back(static_cast<char>(kIac));
    wire.push_back(static_cast<char>(kSb));
    wire.push_back(static_cast<char>(kOptionComPort));
    wire.push_back(static_cast<char>(command));
    // The value goes through the escaping, so a 0xFF inside it cannot be taken for the IAC that
    // ends the subnegotiation.
    appendData(wire, value.data(), value.size());
    wire.push_back(static_cast<char>(kIac));
    wire.push_back(static_cast<char>(kSe));
}

// Most significant byte first: 9600 is 0x2580 and gives the bytes 00 00 25 80. The zero bytes are
// kept, since the string is built from a list of characters and not from C text.
std::string bigEndian32(std::uint32_t value)
{
    return { static_cast<char>(value >> 24), static_cast<char>(value >> 16), static_cast<char>(value >> 8),
             static_cast<char>(value) };
}

// Appends to `data` and `events` without clearing them. Each event's position is the size of
// `data` when the event was complete, counting what the string held before the call, so the caller
// can tell which data came before it.
void Decoder::feed(const void* input, std::size_t size, std::string& data, std::vector<Event>& events)
{
    const auto* p = static_cast<const unsigned char*>(input);
    const unsigned char* end = p + size;
    while (p < end) {
        switch (m_state) {
        case State::Data: {
            // The common case: a run of plain bytes up to the next IAC.
            const auto* iac = static_cast<const unsigned char*>(std::memchr(p, kIac, static_cast<std::size_t>(end - p)));
            const unsigned char* stop = iac ? iac : end;
            data.append(reinterpret_cast<const char*>(p), static_cast<std::size_t>(stop - p));
            p = stop;
            if (iac) {
                m_state = State::Iac;
                ++p;
            }
            continue;
        }
        case State::Iac: {
            const unsigned char byte = *p++;
            // Tested before the range check below, because 0xFF is also at least kWill and a
            // doubled 0xFF would otherwise be read as a verb.
            if (byte == kIac) {
                data.push_back(static_cast<char>(kIac));
                m_state = State::Data;
            } else if (byte >= kWill) {  // WILL, WONT, DO, DONT
                m_verb = byte;
                m_state = State::Verb;
            } else if (byte == kSb) {
                m_state = State::Sb;
            } else {
                events.push_back(Event { Event::Kind::Command, byte, 0, {}, data.size() });
                m_state = State::Data;
            }
            continue;
        }
        case State::Verb:
            events.push_back(Event { Event::Kind::Negotiation, m_verb, *p++, {}, data.size() });
            m_state = State::Data;
            continue;
        case State::Sb:
            // The position is left for the end of the subnegotiation, and the payload may arrive
            // over several calls.
            m_sub = Event { Event::Kind::Subnegotiation, kSb, *p++, {} };
            m_state = State::SbData;
            continue;
        // Bytes beyond kMaxSubnegotiation are dropped, which bounds the memory a peer can make
        // this use. Scanning goes on to the closing IAC SE, so the event is still delivered, with
        // its payload cut short.
        case State::SbData: {
            const unsigned char byte = *p++;
            if (byte == kIac)
                m_state = State::SbIac;
            else if (m_sub.payload.size() < kMaxSubnegotiation)
                m_sub.payload.push_back(static_cast<char>(byte));
            continue;
        }
        case State::SbIac: {
            const unsigned char byte = *p++;
            if (byte == kIac) {
                if (m_sub.payload.size() < kMaxSubnegotiation)
                    m_sub.payload.push_back(static_cast<char>(kIac));
                m_state = State::SbData;
            } else if (byte == kSe) {
                m_sub.position = data.size();
                events.push_back(std::move(m_sub));
                m_sub = Event {};
                m_state = State::Data;
            } else {
                // IAC and a command inside a subnegotiation ends it unfinished (RFC 855 leaves
                // it undefined); the command is taken as such so the stream stays in step.
                m_sub = Event {};
                m_state = State::Iac;
                // Gives the byte back so that State::Iac reads it as if it directly followed its
                // IAC: IAC DO here starts an ordinary negotiation.
                --p;
            }
            continue;
        }
        }
    }
}

bool Negotiator::weDo(std::uint8_t option)
{
    return option == kOptionBinary || option == kOptionComPort || option == kOptionSuppressGoAhead;
}

bool Negotiator::theyMay(std::uint8_t option)
{
    // Not ECHO: the server would send our own bytes back as received data.
    return option == kOptionBinary || option == kOptionSuppressGoAhead;
}

// Marks each request as asked, so that receive() takes the peer's agreement as an answer and does
// not reply to it.
void Negotiator::start(std::string& wire)
{
    for (std::uint8_t option : { kOptionComPort, kOptionBinary }) {
        m_askedLocal[option] = true;
        appendNegotiation(wire, kWill, option);
    }
    m_askedRemote[kOptionBinary] = true;
    appendNegotiation(wire, kDo, kOptionBinary);
}

// Replies only to a change the peer began or to an option not supported, which keeps two ends from
// acknowledging each other forever. After start(), DO COM-PORT finds the asked flag set and only
// switches the option on; a repeated DO finds it on already and is silent too. An unasked DO for
// SUPPRESS-GO-AHEAD is answered with WILL.
void Negotiator::receive(std::uint8_t verb, std::uint8_t option, std::string& wire)
{
    switch (verb) {
    case kDo:
        if (weDo(option)) {
            if (!m_local[option] && !m_askedLocal[option])
                appendNegotiation(wire, kWill, option);
            m_local[option] = true;
        } else {
            appendNegotiation(wire, kWont, option);
        }
        m_askedLocal[option] = false;
        break;
    case kDont:
        // A DONT for an option that is not on, such as the refusal of our own WILL, needs no
        // reply.
        if (m_local[option])
            appendNegotiation(wire, kWont, option);
        m_local[option] = false;
        m_askedLocal[option] = false;
        break;
    case kWill:
        if (theyMay(option)) {
            if (!m_remote[option] && !m_askedRemote[option])
                appendNegotiation(wire, kDo, option);
            m_remote[option] = true;
        } else {
            appendNegotiation(wire, kDont, option);
        }
        m_askedRemote[option] = false;
        break;
    case kWont:
        if (m_remote[option])
            appendNegotiation(wire, kDont, option);
        m_remote[option] = false;
        m_askedRemote[option] = false;
        break;
    default:
        return;
    }
    // Only DO and DONT speak about our side of the option, so a WILL or WONT for COM-PORT leaves
    // this as it was. A later DONT turns an accepted option into a refused one.
    if (option == kOptionComPort && (verb == kDo || verb == kDont))
        m_comPort = verb == kDo ? ComPort::Accepted : ComPort::Refused;
}

}  // namespace zendrik::comm::telnet
