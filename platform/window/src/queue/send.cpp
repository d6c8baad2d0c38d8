// Sending: a direct call on the window's own thread; across threads the sender waits for the
// owner's reply and serves messages sent to itself meanwhile, so two threads sending to each
// other never deadlock.
#include "manager/core.h"
#include "model/presenter.h"
#include "queue/queue_parts.h"
#include "queue/wait.h"

#include <algorithm>

namespace zendrik::window {

namespace {

WNDPROC procOf(HWND hwnd)
{
    Window* w = findWindow(hwnd);
    return w ? w->proc : nullptr;
}

// Takes a message that is no longer wanted out of the target queue. Lock held.
void withdraw(ThreadQueue* target, const std::shared_ptr<SentMessage>& message)
{
    if (!target)
        return;
    auto& list = target->sent;
    list.erase(std::remove(list.begin(), list.end(), message), list.end());
}

}  // namespace

void deliverSentMessages(ThreadQueue& queue)
{
    Lock lock = lockState();
    while (!queue.sent.empty()) {
        std::shared_ptr<SentMessage> message = queue.sent.front();
        queue.sent.pop_front();
        WNDPROC proc = procOf(message->hwnd);
        lock.unlock();

        LRESULT result = 0;
        if (proc) {
            ++queue.sendDepth;
            result = proc(message->hwnd, message->message, message->wParam, message->lParam);
            --queue.sendDepth;
        }

        queue.sentServedAtUs = steadyMicroseconds();
        lock.lock();
        message->result = result;
        message->done = true;
        // Woken only once the lock is free, so the sender does not wake into a wait for it. The
        // signal is its own: the sender's thread may end as soon as the lock is let go.
        std::shared_ptr<WakeSignal> sender = std::move(message->sender);
        const bool more = !queue.sent.empty();
        lock.unlock();
        if (sender)
            sender->wake();
        if (!more)
            return;
        lock.lock();
    }
}

LRESULT sendTo(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    ThreadQueue& self = currentQueue();
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w)
        return 0;
    if (w->threadId == self.threadId()) {
        WNDPROC proc = w->proc;
        lock.unlock();
        return proc ? proc(hwnd, msg, wParam, lParam) : 0;
    }
    ThreadQueue* target = w->queue;
    DWORD targetThread = w->threadId;
    if (!target || !target->alive)
        return 0;
    auto message = std::make_shared<SentMessage>();
    message->hwnd = hwnd;
    message->message = msg;
    message->wParam = wParam;
    message->lParam = lParam;
    message->sender = self.wakeSignal();
    target->sent.push_back(message);
    // Woken once the lock is free, through a signal that outlives the target's queue.
    std::shared_ptr<WakeSignal> targetWake = target->wakeSignal();
    lock.unlock();
    targetWake->wake();

    for (;;) {
        deliverSentMessages(self);
        // Input of the display that woke this wait goes to its queues, so the wait does not spin.
        pumpPresenter();
        lock.lock();
        if (message->done)
            return message->result;
        // The window went away, or its thread ended: answer 0 rather than wait forever.
        ThreadQueue* stillThere = findQueue(targetThread);
        if (!findWindow(hwnd) || !stillThere) {
            withdraw(stillThere, message);
            message->sender = nullptr;
            return 0;
        }
        lock.unlock();
        // A woken owner answers within microseconds as well, if it gets a processor.
        waitForWake(self, -1, {}, WakeExpected::SoonFromRunningPeer);
    }
}

}  // namespace zendrik::window

using namespace zendrik::window;

LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return sendTo(hwnd, message, wParam, lParam);
}

BOOL InSendMessage()
{
    return currentQueue().sendDepth > 0 ? TRUE : FALSE;
}

LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return proc ? proc(hwnd, message, wParam, lParam) : 0;
}
