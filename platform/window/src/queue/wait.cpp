#include "queue/wait.h"
#include "inspector/inspector.h"
#include "desktop/presenter.h"

#include <cerrno>
#include <poll.h>
#include <vector>

namespace zendrik::window {

namespace {
constexpr int kSpinLooks = 64;
}

void waitForWake(ThreadQueue& queue, int timeoutMs, std::span<const int> extra)
{
    std::vector<pollfd> fds;
    fds.reserve(2 + extra.size());
    fds.push_back(pollfd { queue.wakeDescriptor(), POLLIN, 0 });
    if (Presenter* p = presenter(); p && p->inputDescriptor() >= 0)
        fds.push_back(pollfd { p->inputDescriptor(), POLLIN, 0 });
    if (int inspector = inspectorDescriptor(); inspector >= 0)
        fds.push_back(pollfd { inspector, POLLIN, 0 });
    for (int fd : extra)
        fds.push_back(pollfd { fd, POLLIN, 0 });
    // A cross-thread send is answered within microseconds when both threads are busy, while
    // waking a thread that went to sleep costs tens of microseconds on virtual machines: look
    // a few times before sleeping, so a channel echoing byte by byte is not paced by wake-ups.
    int n = 0;
    for (int spin = 0; spin < kSpinLooks && timeoutMs != 0; ++spin) {
        n = poll(fds.data(), fds.size(), 0);
        if (n > 0)
            break;
    }
    while (n <= 0) {
        n = poll(fds.data(), fds.size(), timeoutMs);
        if (n >= 0 || errno != EINTR)
            break;
    }
    queue.clearWake();
}

}  // namespace zendrik::window
