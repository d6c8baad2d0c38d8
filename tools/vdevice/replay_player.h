// The pure part of replaying a session record: matching what a client sends against the
// recorded requests and handing out the recorded responses in order. No descriptors, no clock.
#pragma once

#include "session_record.h"

#include <chrono>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendrik::vdevice {

// Matches a request as its bytes come, one at a time. A request is complete at the first
// byte after which the whole pattern matches (a '*' takes the shortest run).
class RequestMatcher {
public:
    enum class State { Partial, Complete, Mismatch };

    explicit RequestMatcher(const std::vector<tools::PatternItem>& pattern);
    State feed(unsigned char byte);

private:
    void close(std::vector<char>& positions) const;

    const std::vector<tools::PatternItem>* m_pattern;
    std::vector<char> m_active;  // positions 0..size of the pattern still reachable
};

class ReplayPlayer {
public:
    // More bytes than this for one request without completing it count as a mismatch, so a
    // client that never sends the end of a '*' cannot make the device buffer without end.
    static constexpr std::size_t kMaxRequest = 64 * 1024;

    explicit ReplayPlayer(std::vector<tools::RecordStep> steps);

    // Bytes from the client; they wait while a response is due.
    void take(std::string_view bytes);

    struct Response {
        std::string bytes;
        std::chrono::milliseconds pause;  // since the step before it, as recorded
    };
    // The response due now, if the session stands at one.
    std::optional<Response> due() const;
    // The due response went out: moves on, matching what waited meanwhile.
    void sent();

    bool failed() const { return !m_failure.empty(); }
    // What came instead of what was expected.
    const std::string& failure() const { return m_failure; }
    // Every step played and nothing unexpected received.
    bool complete() const { return !failed() && m_step == m_steps.size() && m_input.empty(); }
    // Where the session stands, for the report at the stop.
    std::string position() const;
    std::size_t stepsPlayed() const { return m_step; }
    std::size_t stepCount() const { return m_steps.size(); }

private:
    void advance();
    void startRequest();

    std::vector<tools::RecordStep> m_steps;
    std::size_t m_step = 0;
    std::string m_input;    // received, not yet matched
    std::string m_request;  // matched so far for the current request
    std::optional<RequestMatcher> m_matcher;
    std::string m_failure;
};

}  // namespace zendrik::vdevice
