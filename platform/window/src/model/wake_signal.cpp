#include "model/wake_signal.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zendrik::window {

WakeSignal::WakeSignal()
    : m_fd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
}

WakeSignal::~WakeSignal()
{
    if (m_fd >= 0)
        close(m_fd);
}

void WakeSignal::wake()
{
    // Paired with beginSleep: either the waiter sees the flag or the waker sees it asleep.
    m_pending.store(true, std::memory_order_seq_cst);
    if (!m_sleeping.load(std::memory_order_seq_cst))
        return;
    std::uint64_t one = 1;
    ssize_t written = write(m_fd, &one, sizeof one);
    (void)written;  // a full counter is still a wake-up
}

bool WakeSignal::take()
{
    return m_pending.load(std::memory_order_relaxed) && m_pending.exchange(false, std::memory_order_acquire);
}

bool WakeSignal::beginSleep()
{
    m_sleeping.store(true, std::memory_order_seq_cst);
    if (!m_pending.load(std::memory_order_seq_cst))
        return true;
    m_sleeping.store(false, std::memory_order_relaxed);
    return false;
}

void WakeSignal::endSleep(bool descriptorReadable)
{
    m_sleeping.store(false, std::memory_order_relaxed);
    if (descriptorReadable) {
        std::uint64_t value = 0;
        ssize_t got = read(m_fd, &value, sizeof value);
        (void)got;
    }
}

}  // namespace zendrik::window
