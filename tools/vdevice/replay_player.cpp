#include "replay_player.h"

namespace zendrik::vdevice {

using tools::Flow;
using tools::PatternItem;
using tools::quoteBytes;

RequestMatcher::RequestMatcher(const std::vector<PatternItem>& pattern)
    : m_pattern(&pattern), m_active(pattern.size() + 1, 0)
{
    m_active[0] = 1;
    close(m_active);
}

// A '*' may also match nothing: the position after it is reachable too.
void RequestMatcher::close(std::vector<char>& positions) const
{
    for (std::size_t i = 0; i < m_pattern->size(); ++i)
        if (positions[i] && (*m_pattern)[i].kind == PatternItem::Kind::AnyRun)
            positions[i + 1] = 1;
}

RequestMatcher::State RequestMatcher::feed(unsigned char byte)
{
    std::vector<char> next(m_active.size(), 0);
    bool any = false;
    for (std::size_t i = 0; i < m_pattern->size(); ++i) {
        if (!m_active[i])
            continue;
        const PatternItem& item = (*m_pattern)[i];
        switch (item.kind) {
        case PatternItem::Kind::Byte:
            if (item.byte == byte)
                next[i + 1] = any = 1;
            break;
        case PatternItem::Kind::AnyByte:
            next[i + 1] = any = 1;
            break;
        case PatternItem::Kind::AnyRun:
            next[i] = any = 1;
            break;
        }
    }
    close(next);
    m_active.swap(next);
    if (m_active.back())
        return State::Complete;
    return any ? State::Partial : State::Mismatch;
}

ReplayPlayer::ReplayPlayer(std::vector<tools::RecordStep> steps)
    : m_steps(std::move(steps))
{
    startRequest();
}

void ReplayPlayer::startRequest()
{
    m_request.clear();
    m_matcher.reset();
    if (m_step < m_steps.size() && m_steps[m_step].flow == Flow::ToDevice)
        m_matcher.emplace(m_steps[m_step].pattern);
}

void ReplayPlayer::take(std::string_view bytes)
{
    if (failed())
        return;
    m_input.append(bytes);
    advance();
}

void ReplayPlayer::advance()
{
    std::size_t used = 0;
    while (!failed() && used < m_input.size() && m_matcher) {
        const char byte = m_input[used++];
        m_request.push_back(byte);
        const auto state = m_matcher->feed(static_cast<unsigned char>(byte));
        if (state == RequestMatcher::State::Complete) {
            ++m_step;
            startRequest();
        } else if (state == RequestMatcher::State::Mismatch || m_request.size() > ReplayPlayer::kMaxRequest) {
            const auto& step = m_steps[m_step];
            m_failure = "line " + std::to_string(step.line) + ": expected " + step.source + ", received "
                + quoteBytes(m_request + m_input.substr(used));
        }
    }
    m_input.erase(0, used);
    if (!failed() && m_step == m_steps.size() && !m_input.empty())
        m_failure = "received " + quoteBytes(m_input) + " after the end of the session";
}

std::optional<ReplayPlayer::Response> ReplayPlayer::due() const
{
    if (failed() || m_step >= m_steps.size() || m_steps[m_step].flow != Flow::FromDevice)
        return std::nullopt;
    const auto before = m_step == 0 ? 0 : m_steps[m_step - 1].timeMs;
    return Response { m_steps[m_step].bytes, std::chrono::milliseconds(m_steps[m_step].timeMs - before) };
}

void ReplayPlayer::sent()
{
    if (!due())
        return;
    ++m_step;
    startRequest();
    advance();
}

std::string ReplayPlayer::position() const
{
    if (failed())
        return m_failure;
    if (m_step == m_steps.size())
        return "played all " + std::to_string(m_steps.size()) + " steps";
    const auto& step = m_steps[m_step];
    std::string text = "stopped at line " + std::to_string(step.line) + " (step " + std::to_string(m_step + 1)
        + " of " + std::to_string(m_steps.size()) + "): ";
    if (step.flow == Flow::FromDevice)
        return text + "the response " + step.source + " was not sent";
    text += "waiting for " + step.source;
    if (!m_request.empty())
        text += ", received so far " + quoteBytes(m_request);
    return text;
}

}  // namespace zendrik::vdevice
