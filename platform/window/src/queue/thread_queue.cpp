// Thread queues' lifetime: a thread's queue is made on its first call into the window manager
// and taken down, with the thread's windows, when it ends.
#include "manager/core.h"
#include "manager/lifetime.h"

#include <unistd.h>

namespace zendrik::window {

namespace {

// Owns the calling thread's queue; its destructor runs when the thread ends.
struct QueueHolder {
    std::unique_ptr<ThreadQueue> queue;

    ~QueueHolder()
    {
        if (!queue)
            return;
        // At process exit the main thread's modules may already be unloaded, so its windows
        // go without calling their procedures; other threads' windows get their messages.
        bool processExit = static_cast<pid_t>(queue->threadId()) == getpid();
        destroyThreadWindows(processExit ? Teardown::Silent : Teardown::WithMessages);
        Lock lock = lockState();
        State& s = state();
        queue->alive = false;
        // Senders still waiting on this thread get 0 instead of hanging.
        for (auto& sent : queue->sent) {
            sent->done = true;
            sent->result = 0;
            if (sent->sender)
                sent->sender->wake();
        }
        queue->sent.clear();
        s.threads.erase(queue->threadId());
        lock.unlock();
        queue.reset();
    }
};

thread_local QueueHolder t_holder;

}  // namespace

ThreadQueue& currentQueue()
{
    if (!t_holder.queue) {
        auto queue = std::make_unique<ThreadQueue>(currentThreadId());
        Lock lock = lockState();
        state().threads[queue->threadId()] = queue.get();
        t_holder.queue = std::move(queue);
    }
    return *t_holder.queue;
}

}  // namespace zendrik::window

DWORD GetCurrentThreadId()
{
    return zendrik::window::currentThreadId();
}
