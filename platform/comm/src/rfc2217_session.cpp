#include "rfc2217_session.h"

#include "platform/base.h"

#include <algorithm>

namespace zendrik::comm::rfc2217 {

using namespace telnet;

namespace {

// How long a setting and a purge wait for the server's answers: as long as an open may take,
// so that a lossy link's repeats (TCP resends after 0.2, 0.6, 1.4 s ...) still make it.
constexpr auto kAnswerWait = std::chrono::milliseconds(3000);

}  // namespace

Session::Session(Link& link, std::string label)
    : m_link(link)
    , m_label(std::move(label))
{
}

Session::Opening Session::open(Clock::time_point deadline)
{
    // Everything in one round trip: the queries ride with the negotiation, and a server that
    // takes up the option answers them at once (it ignores them if it refuses it). The line's
    // answers may take the whole open's time: on a lossy link TCP repeats what got lost.
    m_negotiator.start(m_owed);
    m_link.await(Clock::now());  // what the server already said is answered first
    // The masks go first, so the server's first notifications of its lines come while the
    // line is awaited; neither server at hand answers them, so they are not awaited.
    auto queries = lineQueries();
    queries.insert(queries.begin(), { Request { kSetLineStateMask, std::string(1, static_cast<char>(kLineErrorMask)), false },
                                      Request { kSetModemStateMask, std::string(1, static_cast<char>(kModemLineMask)), false },
                                      Request { kSignature, {}, false } });
    post(queries, false);
    if (base::tracing())
        m_untraced = queries;  // traced once the server took up the option
    while (m_negotiator.comPort() == Negotiator::ComPort::Unknown && !m_link.gone()) {
        if (!m_link.await(deadline))
            return Opening::NoOption;
    }
    if (m_link.gone())
        return Opening::Gone;
    if (m_negotiator.comPort() == Negotiator::ComPort::Refused) {
        if (base::tracing())
            base::trace("comm", "%s: RFC 2217: the server refuses the COM-PORT option", m_label.c_str());
        m_untraced.clear();
        return Opening::OptionRefused;
    }
    // A refusing server sends its text and closes instead of answering.
    switch (collect(queries, deadline)) {
    case Exchange::Gone:
        return Opening::Gone;
    case Exchange::NoAnswer:
        return Opening::NoLine;
    case Exchange::Confirmed:
    case Exchange::Differs:
        break;
    }
    return Opening::Ready;
}

// ---- What comes in.

void Session::receive(const char* bytes, std::size_t size, std::string& data)
{
    const std::size_t before = data.size();
    const std::size_t received = m_received;
    m_events.clear();
    m_decoder.feed(bytes, size, data, m_events);
    m_received += data.size() - before;
    for (auto& event : m_events) {
        event.position = received + (event.position - before);
        handle(event);
    }
}

void Session::handle(const Event& event)
{
    if (event.kind == Event::Kind::Negotiation) {
        m_negotiator.receive(event.verb, event.option, m_owed);
        if (!m_untraced.empty() && m_negotiator.comPort() == Negotiator::ComPort::Accepted) {
            for (const auto& request : m_untraced)
                traceRequest(request);
            m_untraced.clear();
        }
        return;
    }
    if (event.kind != Event::Kind::Subnegotiation || event.option != kOptionComPort || event.payload.empty())
        return;
    const auto code = static_cast<std::uint8_t>(event.payload[0]);
    std::string value = event.payload.substr(1);
    // A signature without text asks for ours. A server sends its commands with 100 added; a
    // signature query without it is answered too.
    if ((code == kSignature || code == kServerAnswerOffset + kSignature) && value.empty()) {
        if (base::tracing())
            base::trace("comm", "%s: RFC 2217: the server asks for our signature", m_label.c_str());
        appendComPort(m_owed, kSignature, "Zendrik");
        return;
    }
    if (code < kServerAnswerOffset)
        return;
    const auto command = static_cast<std::uint8_t>(code - kServerAnswerOffset);
    switch (command) {
    case kNotifyLineState:
    case kNotifyModemState: {
        // Taken in, never shown as data.
        const auto state = value.empty() ? std::uint8_t(0) : static_cast<std::uint8_t>(value[0]);
        if (command == kNotifyLineState)
            m_lineErrors |= lineErrorsFromLineState(state);
        else
            m_modemStatus = modemStatusFromModemState(state);
        if (base::tracing() && (command == kNotifyModemState || lineErrorsFromLineState(state)))
            base::trace("comm", "%s: RFC 2217: %s", m_label.c_str(), describeCommand(command, value).c_str());
        return;
    }
    case kFlowControlSuspend:
    case kFlowControlResume:
        m_suspended = command == kFlowControlSuspend;
        if (base::tracing())
            base::trace("comm", "%s: RFC 2217: %s: output %s", m_label.c_str(), describeCommand(command, value).c_str(),
                        m_suspended ? "held until the server resumes it" : "goes on");
        return;
    case kSignature:
        m_signature = printableLine(value);
        break;
    default:
        break;
    }
    // The queries went out with the negotiation: what a server that refused the option
    // answers to them is no answer.
    if (m_negotiator.comPort() == Negotiator::ComPort::Refused)
        return;
    if (base::tracing())
        base::trace("comm", "%s: RFC 2217 answer %s", m_label.c_str(), describeCommand(command, value).c_str());
    m_answers.push_back({ command, std::move(value), event.position });
}

// ---- What goes out.

void Session::flush()
{
    while (!m_owed.empty() && !m_link.gone()) {
        const std::size_t n = m_link.send(m_owed);
        if (n == 0)
            return;
        m_owed.erase(0, n);
    }
}

void Session::oweEscapeTail()
{
    m_owed.insert(0, 1, static_cast<char>(kIac));
    flush();
}

void Session::traceRequest(const Request& request) const
{
    base::trace("comm", "%s: RFC 2217 request %s", m_label.c_str(),
                describeCommand(request.command, request.value).c_str());
}

void Session::control(std::uint8_t value)
{
    const Request request { kSetControl, std::string(1, static_cast<char>(value)), false };
    if (base::tracing())
        traceRequest(request);
    appendComPort(m_owed, request.command, request.value);
    flush();
}

void Session::purgeToDevice()
{
    const Request request { kPurgeData, std::string(1, static_cast<char>(kPurgeToDevice)), false };
    if (base::tracing())
        traceRequest(request);
    appendComPort(m_owed, request.command, request.value);
    flush();
}

bool Session::purgeFromDevice(std::size_t& answeredAt)
{
    m_answeredAt = 0;
    const Exchange result = exchange({ { kPurgeData, std::string(1, static_cast<char>(kPurgeFromDevice)), true } },
                                     Clock::now() + kAnswerWait);
    answeredAt = m_answeredAt;
    return result == Exchange::Confirmed;
}

std::size_t Session::sendData(std::string_view wire)
{
    flush();
    if (owes() || m_suspended)
        return 0;
    return m_link.send(wire);
}

Session::Exchange Session::exchange(const std::vector<Request>& requests, Clock::time_point until)
{
    post(requests);
    return collect(requests, until);
}

void Session::post(const std::vector<Request>& requests, bool trace)
{
    m_answers.clear();  // late answers to earlier commands would be taken for these
    for (const auto& request : requests) {
        if (trace && base::tracing())
            traceRequest(request);
        appendComPort(m_owed, request.command, request.value);
    }
    flush();
}

Session::Exchange Session::collect(const std::vector<Request>& requests, Clock::time_point until)
{
    std::vector<bool> answered(requests.size());
    bool differs = false;
    for (;;) {
        // Answers come in any order (a server answers each once it took effect); match each
        // to the first open request it can answer.
        for (auto& answer : m_answers) {
            for (std::size_t i = 0; i < requests.size(); ++i) {
                if (answered[i] || !requests[i].awaitAnswer || !answers(requests[i], answer.command, answer.value))
                    continue;
                answered[i] = true;
                m_answeredAt = std::max(m_answeredAt, answer.position);
                applyAnswer(answer.command, answer.value, m_line);
                if (!isQuery(requests[i]) && !confirms(requests[i], answer.value)) {
                    differs = true;
                    if (base::tracing())
                        base::trace("comm", "%s: RFC 2217: the server refused %s: it answered %s", m_label.c_str(),
                                    describeCommand(requests[i].command, requests[i].value).c_str(),
                                    describeCommand(answer.command, answer.value).c_str());
                }
                break;
            }
        }
        m_answers.clear();
        bool complete = true;
        for (std::size_t i = 0; i < requests.size(); ++i)
            complete = complete && (answered[i] || !requests[i].awaitAnswer);
        if (complete)
            return differs ? Exchange::Differs : Exchange::Confirmed;
        if (m_link.gone())
            return Exchange::Gone;
        if (!m_link.await(until)) {
            if (base::tracing()) {
                for (std::size_t i = 0; i < requests.size(); ++i) {
                    if (!answered[i] && requests[i].awaitAnswer)
                        base::trace("comm", "%s: RFC 2217: no answer to %s in time", m_label.c_str(),
                                    describeCommand(requests[i].command, requests[i].value).c_str());
                }
            }
            return differs ? Exchange::Differs : Exchange::NoAnswer;
        }
    }
}

std::optional<Session::Exchange> Session::setLine(const LineConfig& line)
{
    const auto requests = requestsForLine(line);
    if (!requests)
        return std::nullopt;
    if (m_link.gone())
        return Exchange::Gone;
    const LineConfig previous = m_line;
    const Exchange result = exchange(*requests, Clock::now() + kAnswerWait);
    if (result == Exchange::Confirmed) {
        m_line = line;
        return result;
    }
    if (result == Exchange::Gone)
        return result;
    // A refused value changes nothing, as on a local line: the old settings go back.
    if (base::tracing())
        base::trace("comm", "%s: RFC 2217: the previous line goes back: %s", m_label.c_str(),
                    describeLine(previous).c_str());
    if (const auto back = requestsForLine(previous))
        exchange(*back, Clock::now() + kAnswerWait);
    m_line = previous;
    return result;
}

}  // namespace zendrik::comm::rfc2217
