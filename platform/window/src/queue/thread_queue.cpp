// The process state, thread queues and their lifetime. A thread's queue is made on its first
// call into the window manager and taken down, with the thread's windows, when it ends.
#include "manager/core.h"
#include "manager/lifetime.h"

#include <chrono>
#include <cstdint>
#include <sys/syscall.h>
#include <unistd.h>

namespace zendrik::window {

State& state()
{
    static State* instance = new State;
    return *instance;
}

DWORD currentThreadId()
{
    thread_local DWORD id = static_cast<DWORD>(syscall(SYS_gettid));
    return id;
}

std::uint64_t steadyMilliseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

std::uint64_t steadyMicroseconds()
{
    using namespace std::chrono;
    return static_cast<std::uint64_t>(duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

bool equalsNoCase(const std::string& a, const char* b)
{
    std::size_t i = 0;
    for (; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (y == '\0')
            return false;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    return b[i] == '\0';
}

ThreadQueue::ThreadQueue(DWORD threadId)
    : m_threadId(threadId)
    , m_wake(std::make_shared<WakeSignal>())
{
}

ThreadQueue::~ThreadQueue() = default;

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

ThreadQueue* findQueue(DWORD threadId)
{
    auto& threads = state().threads;
    auto it = threads.find(threadId);
    return it == threads.end() ? nullptr : it->second;
}

Window* findWindow(HWND hwnd)
{
    auto& windows = state().windows;
    auto it = windows.find(hwnd);
    if (it == windows.end() || it->second->lifecycle == Lifecycle::Gone)
        return nullptr;
    return it->second.get();
}

Window* findWindowOrFail(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    if (!w)
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return w;
}

}  // namespace zendrik::window

DWORD GetCurrentThreadId()
{
    return zendrik::window::currentThreadId();
}
