// How a thread is told that something for it may have arrived. Shared, so that a waker that
// let go of the state lock can still wake a thread whose queue is being taken down.
#pragma once

#include <atomic>

namespace zendrik::window {

class WakeSignal {
public:
    WakeSignal();
    ~WakeSignal();
    WakeSignal(const WakeSignal&) = delete;
    WakeSignal& operator=(const WakeSignal&) = delete;

    int descriptor() const { return m_fd; }
    // A thread blocked in its wait is woken through the descriptor; one that is running (or
    // looking) finds the flag when it next looks, which costs the waker no system call.
    void wake();
    // Owner thread: takes a wake-up that came since the last look.
    bool take();
    bool pending() const { return m_pending.load(std::memory_order_relaxed); }
    // Owner thread: from beginSleep to endSleep a wake-up goes through the descriptor;
    // beginSleep is false when one came meanwhile (then there is no need to sleep).
    bool beginSleep();
    void endSleep(bool descriptorReadable);
    // Whether the owner thread is blocked in its wait (not running, not about to look).
    bool sleeping() const { return m_sleeping.load(std::memory_order_seq_cst); }

private:
    int m_fd = -1;
    std::atomic<bool> m_pending{false};
    std::atomic<bool> m_sleeping{false};
};

}  // namespace zendrik::window
