// Posting, peeking, getting and dispatching. The order in which a thread sees its messages:
// messages sent from other threads (delivered inside the call), posted messages, WM_QUIT,
// input, then WM_PAINT and WM_TIMER, which are made only when nothing else is pending.
#include "manager/core.h"
#include "model/presenter.h"
#include "queue/pump_hook.h"
#include "queue/queue_parts.h"
#include "queue/wait.h"

#include <algorithm>
#include <array>

namespace zendrik::window {

namespace {

bool rangeMatches(UINT message, UINT low, UINT high)
{
    if (low == 0 && high == 0)
        return true;
    return message >= low && message <= high;
}

MSG makeMsg(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    MSG msg {};
    msg.hwnd = hwnd;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    msg.pt = state().cursor;
    return msg;
}

bool takePosted(ThreadQueue& q, MSG* out, HWND filter, UINT low, UINT high, bool remove)
{
    for (auto it = q.posted.begin(); it != q.posted.end(); ++it) {
        if (!rangeMatches(it->message, low, high) || !windowFilterMatches(it->hwnd, filter))
            continue;
        *out = *it;
        if (remove)
            q.posted.erase(it);
        return true;
    }
    return false;
}

bool takeInput(ThreadQueue& q, Lock& lock, MSG* out, HWND filter, UINT low, UINT high, bool remove)
{
    for (std::size_t i = 0; i < q.input.size(); ++i) {
        if (!q.input[i].resolved) {
            lock.unlock();
            resolveInput(q, i);
            lock.lock();
        }
        QueuedInput& in = q.input[i];
        if (in.dropped) {
            q.input.erase(q.input.begin() + static_cast<std::ptrdiff_t>(i));
            --i;
            continue;
        }
        if (!rangeMatches(in.msg.message, low, high) || !windowFilterMatches(in.msg.hwnd, filter))
            continue;
        *out = in.msg;
        if (remove) {
            noteInputTaken(in);
            q.input.erase(q.input.begin() + static_cast<std::ptrdiff_t>(i));
        }
        return true;
    }
    return false;
}

// How long after serving a message sent from another thread WM_PAINT still waits: a channel
// echoing byte by byte sends the next one within microseconds, and painting between every two
// of them would cost a whole paint per byte.
constexpr std::uint64_t kPaintGraceUs = 1000;

// A steady stream still shows: a paint waits at most this long.
constexpr std::uint64_t kMaxPaintDeferralUs = 40000;

// Microseconds until a pending paint may be made (0: now). Called only while one is pending.
int paintGraceLeftUs(ThreadQueue& q)
{
    const std::uint64_t now = steadyMicroseconds();
    if (q.sentServedAtUs == 0 || now - q.sentServedAtUs >= kPaintGraceUs)
        return 0;
    if (q.paintDeferredSinceUs == 0)
        q.paintDeferredSinceUs = now;
    else if (now - q.paintDeferredSinceUs >= kMaxPaintDeferralUs)
        return 0;
    return static_cast<int>(kPaintGraceUs - (now - q.sentServedAtUs));
}

bool takeMessage(ThreadQueue& q, MSG* out, HWND filter, UINT low, UINT high, UINT flags)
{
    bool remove = (flags & PM_REMOVE) != 0;
    Lock lock = lockState();
    if (takePosted(q, out, filter, low, high, remove))
        return true;
    if (q.quitPosted) {
        // WM_QUIT ends any loop, whatever its filter.
        *out = makeMsg(nullptr, WM_QUIT, static_cast<WPARAM>(q.quitCode), 0);
        if (remove)
            q.quitPosted = false;
        return true;
    }
    if (takeInput(q, lock, out, filter, low, high, remove))
        return true;
    if (rangeMatches(WM_PAINT, low, high)) {
        if (HWND hwnd = findPaintWindow(q, filter); hwnd && paintGraceLeftUs(q) == 0) {
            q.paintDeferredSinceUs = 0;
            *out = makeMsg(hwnd, WM_PAINT, 0, 0);
            return true;
        }
    }
    if (rangeMatches(WM_TIMER, low, high) && takeTimer(q, filter, remove, *out))
        return true;
    return false;
}

bool filterValid(HWND filter)
{
    if (!filter || filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)))
        return true;
    Lock lock = lockState();
    return findWindowOrFail(filter) != nullptr;
}

DWORD queueStatusLocked(const ThreadQueue& q)
{
    DWORD status = 0;
    if (!q.posted.empty() || q.quitPosted)
        status |= QS_POSTMESSAGE | QS_ALLPOSTMESSAGE;
    if (!q.sent.empty())
        status |= QS_SENDMESSAGE;
    for (const QueuedInput& in : q.input)
        status |= in.raw.kind == RawInput::Kind::Key ? QS_KEY
                  : in.raw.kind == RawInput::Kind::MouseMove ? QS_MOUSEMOVE : QS_MOUSEBUTTON;
    if (findPaintWindow(q, nullptr))
        status |= QS_PAINT;
    if (nextTimerTimeout(q) == 0)
        status |= QS_TIMER;
    return status;
}

}  // namespace

void postToQueue(ThreadQueue& queue, const MSG& msg)
{
    queue.posted.push_back(msg);
    queue.wake();
}

}  // namespace zendrik::window

using namespace zendrik::window;

BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!hwnd)
        return PostThreadMessageA(GetCurrentThreadId(), message, wParam, lParam);
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w || !w->queue || !w->queue->alive)
        return FALSE;
    postToQueue(*w->queue, makeMsg(hwnd, message, wParam, lParam));
    return TRUE;
}

BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (threadId == GetCurrentThreadId())
        currentQueue();
    Lock lock = lockState();
    ThreadQueue* q = findQueue(threadId);
    if (!q || !q->alive) {
        SetLastError(ERROR_INVALID_THREAD_ID);
        return FALSE;
    }
    postToQueue(*q, makeMsg(nullptr, message, wParam, lParam));
    return TRUE;
}

void PostQuitMessage(int exitCode)
{
    ThreadQueue& q = currentQueue();
    Lock lock = lockState();
    q.quitPosted = true;
    q.quitCode = exitCode;
    q.wake();
}

BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags)
{
    ThreadQueue& q = currentQueue();
    if (!msg || !filterValid(hwnd))
        return FALSE;
    servePumpHook();
    pumpPresenter();
    deliverSentMessages(q);
    if (!takeMessage(q, msg, hwnd, filterMin, filterMax, removeFlags))
        return FALSE;
    if (removeFlags & PM_REMOVE) {
        q.lastTime = msg->time;
        q.lastPos = msg->pt;
    }
    return TRUE;
}

BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax)
{
    ThreadQueue& q = currentQueue();
    if (!msg || !filterValid(hwnd))
        return -1;
    for (;;) {
        if (PeekMessageA(msg, hwnd, filterMin, filterMax, PM_REMOVE))
            return msg->message == WM_QUIT ? FALSE : TRUE;
        if (!filterValid(hwnd))
            return -1;
        int timeout;
        {
            Lock lock = lockState();
            timeout = nextTimerTimeout(q);
            if (findPaintWindow(q, hwnd)) {
                const int graceUs = paintGraceLeftUs(q);
                const int graceMs = (graceUs + 999) / 1000;
                if (graceUs > 0)
                    timeout = timeout < 0 ? graceMs : std::min(timeout, graceMs);
            }
        }
        // A thread fed sent messages one by one (an echo per byte) gets the next one soon.
        const bool fed = q.sentServedAtUs != 0 && steadyMicroseconds() - q.sentServedAtUs < kPaintGraceUs;
        waitForWake(q, timeout, {}, fed ? WakeExpected::SoonFromRunningPeer : WakeExpected::Unknown);
    }
}

BOOL WaitMessage()
{
    ThreadQueue& q = currentQueue();
    {
        Lock lock = lockState();
        if (!q.posted.empty() || !q.input.empty() || !q.sent.empty() || q.quitPosted)
            return TRUE;
    }
    int timeout;
    {
        Lock lock = lockState();
        timeout = nextTimerTimeout(q);
    }
    waitForWake(q, timeout, {});
    deliverSentMessages(q);
    return TRUE;
}

LRESULT DispatchMessageA(const MSG* msg)
{
    if (!msg)
        return 0;
    if (msg->message == WM_TIMER && msg->lParam) {
        auto proc = reinterpret_cast<TIMERPROC>(msg->lParam);
        proc(msg->hwnd, WM_TIMER, msg->wParam, GetTickCount());
        return 0;
    }
    if (!msg->hwnd)
        return 0;
    ThreadQueue& q = currentQueue();
    Lock lock = lockState();
    Window* w = findWindowOrFail(msg->hwnd);
    if (!w)
        return 0;
    if (w->threadId != q.threadId()) {
        SetLastError(ERROR_WINDOW_OF_OTHER_THREAD);
        return 0;
    }
    WNDPROC proc = w->proc;
    unsigned paintsBefore = w->paintCount;
    lock.unlock();
    LRESULT result = proc ? proc(msg->hwnd, msg->message, msg->wParam, msg->lParam) : 0;
    if (msg->message == WM_PAINT) {
        // A procedure that ignored WM_PAINT would get it forever; what it left is taken as done.
        lock.lock();
        if (Window* after = findWindow(msg->hwnd); after && after->paintCount == paintsBefore) {
            after->updatePending = false;
            after->erasePending = false;
            after->framePending = false;
            after->internalPaint = false;
        }
    }
    return result;
}

DWORD GetQueueStatus(UINT flags)
{
    ThreadQueue& q = currentQueue();
    pumpPresenter();
    Lock lock = lockState();
    DWORD status = queueStatusLocked(q) & flags;
    return MAKELONG(static_cast<WORD>(status), static_cast<WORD>(status));
}

LONG GetMessageTime()
{
    return static_cast<LONG>(currentQueue().lastTime);
}

DWORD GetMessagePos()
{
    POINT p = currentQueue().lastPos;
    return MAKELONG(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
}

DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask, DWORD flags)
{
    using zendrik::base::KernelObject;
    using Use = KernelObject::SignalUse;
    ThreadQueue& q = currentQueue();
    if (count >= MAXIMUM_WAIT_OBJECTS || (count && !handles)) {  // one slot is the queue's
        SetLastError(ERROR_INVALID_PARAMETER);
        return WAIT_FAILED;
    }
    std::vector<KernelObject*> objects;
    for (DWORD i = 0; i < count; ++i) {
        KernelObject* object = zendrik::base::objectOf(handles[i]);
        if (!object)
            return WAIT_FAILED;
        if (object->waitSource().fd < 0) {
            SetLastError(ERROR_INVALID_HANDLE);  // nothing about it can be waited for
            return WAIT_FAILED;
        }
        objects.push_back(object);
    }
    bool waitAll = (flags & MWMO_WAITALL) != 0;
    std::uint64_t start = steadyMilliseconds();
    std::vector<pollfd> fds;
    for (;;) {
        // As PeekMessageA does: the pump hook's socket (the inspector's) wakes this wait, so
        // it is served here, or the wait would wake for it again at once.
        servePumpHook();
        pumpPresenter();
        deliverSentMessages(q);
        if (waitAll && count > 0) {
            bool all = true;
            for (KernelObject* o : objects)
                all = all && o->checkSignal(Use::Peek);
            if (all) {
                for (KernelObject* o : objects)
                    o->checkSignal(Use::Take);
                return WAIT_OBJECT_0;
            }
        } else {
            for (DWORD i = 0; i < count; ++i) {
                if (objects[i]->checkSignal(Use::Take))
                    return WAIT_OBJECT_0 + i;
            }
        }
        int timeout;
        {
            Lock lock = lockState();
            const DWORD status = queueStatusLocked(q) & wakeMask;
            timeout = nextTimerTimeout(q);
            // A paint held back just after a sent message is not there for PeekMessageA yet:
            // waking for it would only spin until its grace is over.
            const int graceUs = status == QS_PAINT ? paintGraceLeftUs(q) : 0;
            if (status && graceUs == 0)
                return WAIT_OBJECT_0 + count;
            if (graceUs > 0) {
                const int graceMs = (graceUs + 999) / 1000;
                timeout = timeout < 0 ? graceMs : std::min(timeout, graceMs);
            }
        }
        if (milliseconds != INFINITE) {
            std::uint64_t elapsed = steadyMilliseconds() - start;
            if (elapsed >= milliseconds)
                return WAIT_TIMEOUT;
            int left = static_cast<int>(milliseconds - elapsed);
            timeout = timeout < 0 ? left : std::min(timeout, left);
        }
        // The sources are asked on every round: what an object waits for may change with
        // its state (a device's pending write waits for room, then for the line to drain).
        fds.clear();
        for (KernelObject* o : objects) {
            const KernelObject::WaitSource source = o->waitSource();
            if (source.fd >= 0 && source.events)
                fds.push_back(pollfd { source.fd, source.events, 0 });
            if (source.timeoutMs >= 0)
                timeout = timeout < 0 ? source.timeoutMs : std::min(timeout, source.timeoutMs);
        }
        waitForWake(q, timeout, fds);
    }
}

DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask)
{
    return MsgWaitForMultipleObjectsEx(count, handles, milliseconds, wakeMask, waitAll ? MWMO_WAITALL : 0);
}
