// SIGINT, SIGTERM and SIGHUP as a stop request: blocked from construction on, so they can only
// arrive inside the device loop's wait (ppoll with waitMask()), never in the middle of a step.
#pragma once

#include <csignal>

namespace zendrik::vdevice {

class StopSignals {
public:
    StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    const sigset_t& waitMask() const { return m_waitMask; }
    bool requested() const;
    int signal() const;

private:
    sigset_t m_waitMask {};
};

}  // namespace zendrik::vdevice
