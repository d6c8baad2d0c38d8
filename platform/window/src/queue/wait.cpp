#include "queue/wait.h"
#include "model/presenter.h"
#include "queue/pump_hook.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <poll.h>
#include <sched.h>
#include <vector>

namespace zendrik::window {

namespace {

// Waking a thread that went to sleep costs tens of microseconds on virtual machines, while a
// running peer answers a sent message within a few. So a wait that expects a running peer
// looks at its flag for a while first, without system calls, but never longer than a wake-up
// would take, and less and less while looking does not pay (the peer has no processor).
constexpr int kMaxLookUs = 40;
constexpr unsigned kRetryAfterSkips = 64;
// A retry long enough for a peer that has to be woken first: a shorter one never pays while
// both threads sleep on every message, so they would go on sleeping after the load has gone.
constexpr int kRetryLookUs = 20;

bool severalProcessors()
{
    static const bool several = [] {
        cpu_set_t set;
        return sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 1;
    }();
    return several;
}

void relax()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

// True when a wake-up came while looking.
bool lookBriefly(ThreadQueue& queue)
{
    if (!severalProcessors())
        return false;  // the peer cannot run while this thread looks
    if (queue.spinBudgetUs <= 0) {
        if (++queue.spinsSkipped % kRetryAfterSkips != 0)
            return false;
        queue.spinBudgetUs = kRetryLookUs;  // now and then try again: the load may have gone
    }
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::microseconds(queue.spinBudgetUs);
    for (unsigned i = 1;; ++i) {
        if (queue.wakePending()) {
            queue.spinBudgetUs = std::min(kMaxLookUs, queue.spinBudgetUs * 2);
            return true;
        }
        relax();
        if (i % 64 == 0 && Clock::now() >= deadline)
            break;
    }
    queue.spinBudgetUs /= 2;
    return false;
}

}  // namespace

void waitForWake(ThreadQueue& queue, int timeoutMs, std::span<const pollfd> extra, WakeExpected expected)
{
    if (queue.takeWake())
        return;
    if (timeoutMs != 0 && expected == WakeExpected::SoonFromRunningPeer && lookBriefly(queue)) {
        queue.takeWake();
        return;
    }
    std::vector<pollfd> fds;
    fds.reserve(3 + extra.size());
    fds.push_back(pollfd { queue.wakeDescriptor(), POLLIN, 0 });
    Presenter* p = presenter();
    const int presenterFd = p ? p->inputDescriptor() : -1;
    if (presenterFd >= 0)
        fds.push_back(pollfd { presenterFd, POLLIN, 0 });
    if (int hook = pumpHookDescriptor(); hook >= 0)
        fds.push_back(pollfd { hook, POLLIN, 0 });
    for (const pollfd& wanted : extra)
        fds.push_back(pollfd { wanted.fd, wanted.events, 0 });
    if (!queue.beginSleep()) {
        queue.takeWake();
        return;
    }
    int n = 0;
    for (;;) {
        n = poll(fds.data(), fds.size(), timeoutMs);
        if (n >= 0 || errno != EINTR)
            break;
    }
    if (presenterFd >= 0 && n > 0 && fds[1].revents)
        p->inputSignalled();
    queue.endSleep(n > 0 && (fds[0].revents & POLLIN));
    queue.takeWake();
}

}  // namespace zendrik::window
