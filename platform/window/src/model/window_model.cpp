// The process's one model and the lookups in it.
#include "model/window_model.h"

#include <chrono>
#include <cstdint>
#include <sys/syscall.h>
#include <unistd.h>

namespace zendrik::window {

// Holds the process-wide state and the lookups, clocks and string comparison that work on or
// beside it. The lookups do not lock: the mutex is not recursive, so the caller takes it once and
// keeps it for as long as it uses the pointer it got back.
State& state()
{
    static State* instance = new State;
    return *instance;
}

DWORD currentThreadId()
{
    // Cached per thread, so the system call is made once for each thread.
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
        // Stopping at the terminator keeps the loop from reading past the end of `b`: "edit"
        // against "ed" fails at index 2.
        if (y == '\0')
            return false;
        if (x >= 'A' && x <= 'Z')
            x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != y)
            return false;
    }
    // Rejects a longer `b`, such as "edit" when `a` is "ed".
    return b[i] == '\0';
}

ThreadQueue::ThreadQueue(DWORD threadId)
    : m_threadId(threadId)
    , m_wake(std::make_shared<WakeSignal>())
{
}

ThreadQueue::~ThreadQueue() = default;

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
    // A Gone window may still be in the map but counts as missing; one in Destroying is still
    // found.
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

void killWindowTimers(ThreadQueue& q, HWND hwnd)
{
    // Matches by window alone, so its timers go whatever their ids.
    std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd; });
}

}  // namespace zendrik::window
