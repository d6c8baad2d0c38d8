#include "wait.h"
#include "inspector.h"
#include "presenter.h"

#include <cerrno>
#include <poll.h>
#include <vector>

namespace zendrik::window {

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
    int n;
    do {
        n = poll(fds.data(), fds.size(), timeoutMs);
    } while (n < 0 && errno == EINTR);
    queue.clearWake();
}

}  // namespace zendrik::window
