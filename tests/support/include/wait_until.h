// Waiting on a point the test can observe: a condition checked again and again until it
// holds, with the work that makes it come true done between the checks (serving the
// thread's messages, reading a pipe) or else a short pause. Header only.
#pragma once

#include <chrono>
#include <functional>
#include <thread>

namespace testsupport {

// Checks `condition` until it holds, calling `pump` between the checks; false when `timeout`
// passed first. The time-out only bounds a failing test: nothing waits for it to pass.
inline bool waitUntil(const std::function<bool()>& condition, const std::function<void()>& pump,
                      std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pump();
    }
    return true;
}

// The same for a state that another thread or process changes: a few milliseconds' pause
// between the checks.
inline bool waitUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    return waitUntil(condition, [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); }, timeout);
}

}  // namespace testsupport
