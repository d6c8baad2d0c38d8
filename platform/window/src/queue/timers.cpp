// Timers: WM_TIMER is made, like WM_PAINT, only when the thread has nothing else pending.
#include "manager/core.h"
#include "queue/queue_parts.h"

#include <algorithm>

namespace zendrik::window {

bool takeTimer(ThreadQueue& q, HWND filter, bool remove, MSG& out)
{
    std::uint64_t now = steadyMilliseconds();
    for (Timer& t : q.timers) {
        if (t.due > now || !windowFilterMatches(t.hwnd, filter))
            continue;
        out = MSG {};
        out.hwnd = t.hwnd;
        out.message = WM_TIMER;
        out.wParam = t.id;
        out.lParam = reinterpret_cast<LPARAM>(t.proc);
        out.time = GetTickCount();
        out.pt = state().cursor;
        if (remove)
            t.due = now + std::max<UINT>(t.elapse, 1);
        return true;
    }
    return false;
}

int nextTimerTimeout(const ThreadQueue& q)
{
    if (q.timers.empty())
        return -1;
    std::uint64_t now = steadyMilliseconds();
    std::uint64_t next = UINT64_MAX;
    for (const Timer& t : q.timers)
        next = std::min(next, t.due);
    return next <= now ? 0 : static_cast<int>(std::min<std::uint64_t>(next - now, 1u << 30));
}

}  // namespace zendrik::window

using namespace zendrik::window;

UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc)
{
    ThreadQueue& self = currentQueue();
    Lock lock = lockState();
    ThreadQueue* q = &self;
    if (hwnd) {
        Window* w = findWindowOrFail(hwnd);
        if (!w)
            return 0;
        if (w->threadId != self.threadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return 0;
        }
    } else {
        // A thread timer gets an id of its own that no window timer uses.
        static UINT_PTR nextThreadTimer = 0x7FFF0000;
        id = ++nextThreadTimer;
    }
    auto it = std::find_if(q->timers.begin(), q->timers.end(), [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    Timer timer { hwnd, id, elapse, proc, steadyMilliseconds() + std::max<UINT>(elapse, 1), false };
    if (it != q->timers.end())
        *it = timer;
    else
        q->timers.push_back(timer);
    q->wake();
    return hwnd ? (id ? id : 1) : id;
}

BOOL KillTimer(HWND hwnd, UINT_PTR id)
{
    ThreadQueue& q = currentQueue();
    Lock lock = lockState();
    auto before = q.timers.size();
    std::erase_if(q.timers, [&](const Timer& t) { return t.hwnd == hwnd && t.id == id; });
    if (q.timers.size() == before) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A WM_TIMER already in the queue is made on demand, so nothing else is left to remove.
    return TRUE;
}
