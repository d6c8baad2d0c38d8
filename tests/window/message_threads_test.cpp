// Messages between threads: sending waits for the owner thread, a waiting sender still
// serves sends to itself, sent messages go before posted ones, windows of ended threads
// or destroyed windows answer 0 instead of hanging, and a thread may end right after a send.
#include "test_window.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <pthread.h>
#include <sched.h>
#include <thread>

using namespace windowtest;
using testsupport::waitUntil;

namespace {

// A thread that owns one window and pumps until told to stop (or until `stop` is posted).
class OwnerThread {
public:
    explicit OwnerThread(TestWindow& object, bool pumping = true)
    {
        std::promise<HWND> made;
        auto madeFuture = made.get_future();
        m_thread = std::thread([this, &object, &made, pumping] {
            HWND h = makeWindow(object, WS_POPUP);
            m_threadId = GetCurrentThreadId();
            made.set_value(h);
            if (!pumping) {
                m_release.get_future().wait();
                return;
            }
            MSG msg;
            while (GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
        });
        m_hwnd = madeFuture.get();
    }
    ~OwnerThread() { stop(); }

    HWND hwnd() const { return m_hwnd; }
    DWORD threadId() const { return m_threadId; }
    void release() { m_release.set_value(); }
    void stop()
    {
        if (!m_thread.joinable())
            return;
        PostThreadMessageA(m_threadId, WM_QUIT, 0, 0);
        m_thread.join();
    }

private:
    std::thread m_thread;
    HWND m_hwnd = nullptr;
    std::atomic<DWORD> m_threadId { 0 };
    std::promise<void> m_release;
};

TEST(MessageThreads, SendWaitsForTheOwnerThreadAndReturnsItsResult)
{
    TestWindow w;
    w.handler = [](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER)
            return static_cast<LRESULT>(wp + 1);
        return std::nullopt;
    };
    OwnerThread owner(w);
    UINT echo = RegisterWindowMessageA("MSG_V24MONITOR_SEND_CHAR");
    // The echo's byte arrives sign-extended; the receiver keeps its low 8 bits.
    WPARAM byte = static_cast<WPARAM>(static_cast<LONG_PTR>(static_cast<signed char>(0xE6)));
    EXPECT_EQ(byte, static_cast<WPARAM>(0xFFFFFFFFFFFFFFE6ull));
    for (int i = 0; i < 200; ++i)
        ASSERT_EQ(SendMessageA(owner.hwnd(), WM_USER, static_cast<WPARAM>(i), 0), i + 1);
    SendMessageA(owner.hwnd(), echo, byte, 0);
    auto seen = w.messages(WM_USER);
    ASSERT_EQ(seen.size(), 200u);
    for (const Recorded& r : seen)
        EXPECT_EQ(r.thread, owner.threadId()) << "handlers run on the window's own thread";
    auto echoes = w.messages(echo);
    ASSERT_EQ(echoes.size(), 1u);
    EXPECT_EQ(echoes[0].wParam & 0xFF, 0xE6u);
}

TEST(MessageThreads, AThreadWaitingInItsOwnSendServesSendsToIt)
{
    // Each thread's handler sends to the other thread's window before answering.
    TestWindow mine, theirs;
    HWND myWindow = makeWindow(mine, WS_POPUP);
    mine.handler = [](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1)
            return static_cast<LRESULT>(wp * 10);
        return std::nullopt;
    };
    theirs.handler = [myWindow](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER)
            return SendMessageA(myWindow, WM_USER + 1, wp, 0) + 1;
        return std::nullopt;
    };
    OwnerThread owner(theirs);
    EXPECT_EQ(SendMessageA(owner.hwnd(), WM_USER, 4, 0), 41);
    auto nested = mine.messages(WM_USER + 1);
    ASSERT_EQ(nested.size(), 1u);
    EXPECT_EQ(nested[0].thread, GetCurrentThreadId());
    owner.stop();
    DestroyWindow(myWindow);
}

TEST(MessageThreads, SentMessagesAreDeliveredBeforePostedOnes)
{
    TestWindow w;
    std::vector<UINT> order;
    std::mutex orderMutex;
    w.handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER || m == WM_USER + 1) {
            std::lock_guard lock(orderMutex);
            order.push_back(m);
        }
        return std::nullopt;
    };
    std::promise<HWND> made;
    std::promise<void> sendQueued;
    std::thread owner([&] {
        HWND h = makeWindow(w, WS_POPUP);
        PostMessageA(h, WM_USER, 0, 0);
        made.set_value(h);
        sendQueued.get_future().wait();
        // Wait until the other thread's send has reached this queue, then pump once.
        while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE))
            std::this_thread::yield();
        MSG msg;
        ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
        DispatchMessageA(&msg);
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        DestroyWindow(h);
    });
    HWND h = made.get_future().get();
    std::thread sender([&] { SendMessageA(h, WM_USER + 1, 0, 0); });
    sendQueued.set_value();
    sender.join();
    DWORD ownerId = GetWindowThreadProcessId(h, nullptr);
    PostThreadMessageA(ownerId, WM_QUIT, 0, 0);
    owner.join();
    EXPECT_EQ(order, (std::vector<UINT> { WM_USER + 1, WM_USER }));
}

TEST(MessageThreads, SendToAWindowThatGoesAwayReturnsZeroWithoutHanging)
{
    // The owner does not pump; it destroys its window while a send waits for it.
    TestWindow w;
    std::promise<HWND> made;
    std::promise<void> destroyNow;
    std::promise<void> sendReturned;
    bool releasedByTheDestroy = false;
    std::thread owner([&] {
        HWND h = makeWindow(w, WS_POPUP);
        made.set_value(h);
        destroyNow.get_future().wait();
        while (!(GetQueueStatus(QS_SENDMESSAGE) & QS_SENDMESSAGE))
            std::this_thread::yield();
        DestroyWindow(h);
        // Alive until the send returned, so the end of this thread cannot be what released it.
        releasedByTheDestroy = sendReturned.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    HWND h = made.get_future().get();
    auto result = std::async(std::launch::async, [h, &sendReturned] {
        const LRESULT answer = SendMessageA(h, WM_USER, 0, 0);
        sendReturned.set_value();
        return answer;
    });
    destroyNow.set_value();
    EXPECT_EQ(result.get(), 0);
    owner.join();
    EXPECT_TRUE(releasedByTheDestroy);
    EXPECT_EQ(w.count(WM_USER), 0u);
}

TEST(MessageThreads, AThreadsWindowsAreDestroyedWhenItEnds)
{
    TestWindow w;
    HWND h = nullptr;
    DWORD thread = 0;
    std::thread([&] {
        h = makeWindow(w, WS_POPUP);
        thread = GetCurrentThreadId();
    }).join();
    EXPECT_FALSE(IsWindow(h));
    auto destroyed = w.messages(WM_DESTROY);
    ASSERT_EQ(destroyed.size(), 1u);
    EXPECT_EQ(destroyed[0].thread, thread);
    EXPECT_EQ(SendMessageA(h, WM_USER, 0, 0), 0);
    EXPECT_FALSE(PostThreadMessageA(thread, WM_USER, 0, 0));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_THREAD_ID);
}

TEST(MessageThreads, DestroyingAnotherThreadsWindowFailsAndChangesNothing)
{
    TestWindow w;
    OwnerThread owner(w);
    EXPECT_FALSE(DestroyWindow(owner.hwnd()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(IsWindow(owner.hwnd()));
    EXPECT_EQ(w.count(WM_DESTROY), 0u);
    // Asking the owner to close it works.
    SendMessageA(owner.hwnd(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(owner.hwnd()));
}

TEST(MessageThreads, PostedMessagesWakeAThreadWaitingInGetMessage)
{
    TestWindow w;
    OwnerThread owner(w);
    for (int i = 0; i < 50; ++i)
        ASSERT_TRUE(PostMessageA(owner.hwnd(), WM_USER + 2, static_cast<WPARAM>(i), 0));
    waitUntil([&] { return w.count(WM_USER + 2) >= 50; }, std::chrono::seconds(10));
    auto posted = w.messages(WM_USER + 2);
    ASSERT_EQ(posted.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(posted[static_cast<std::size_t>(i)].wParam, static_cast<WPARAM>(i));
}

// The two threads of a send on one processor, one of them at idle priority: whenever the other
// can run it takes the processor at once, also in the middle of a step of the idle one.
void shareOneProcessor(bool idlePriority)
{
    cpu_set_t set;
    if (sched_getaffinity(0, sizeof set, &set) != 0)
        return;
    for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu) {
        if (CPU_ISSET(cpu, &set)) {
            CPU_ZERO(&set);
            CPU_SET(cpu, &set);
            pthread_setaffinity_np(pthread_self(), sizeof set, &set);
            break;
        }
    }
    if (idlePriority) {
        sched_param none {};
        pthread_setschedparam(pthread_self(), SCHED_IDLE, &none);
    }
}

// Posts to a thread until it is gone, so that it wakes and looks at its state again and again.
class Poster {
public:
    Poster()
        : m_thread([this] {
            while (!m_stop.load()) {
                if (DWORD id = target.load())
                    PostThreadMessageA(id, WM_NULL, 0, 0);
                std::this_thread::yield();
            }
        })
    {
    }
    ~Poster()
    {
        m_stop = true;
        m_thread.join();
    }

    std::atomic<DWORD> target { 0 };

private:
    std::atomic<bool> m_stop { false };
    std::thread m_thread;
};

constexpr int kEndingRounds = 1000;

// Both sides wake each other after letting go of the state lock; by then the other thread may
// have seen what it waited for and ended, taking its queue down. A sanitizer build sees any
// touch of that queue.
TEST(MessageThreads, ASenderMayEndRightAfterItsAnswer)
{
    TestWindow w;
    w.handler = [](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER)
            return static_cast<LRESULT>(wp + 1);
        return std::nullopt;
    };
    std::promise<HWND> made;
    std::atomic<DWORD> ownerId { 0 };
    std::thread owner([&] {
        shareOneProcessor(true);
        HWND h = makeWindow(w, WS_POPUP);
        ownerId = GetCurrentThreadId();
        made.set_value(h);
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        DestroyWindow(h);
    });
    HWND h = made.get_future().get();
    for (int i = 0; i < kEndingRounds; ++i) {
        LRESULT answer = -1;
        Poster poster;
        std::thread([&] {
            shareOneProcessor(false);
            poster.target = GetCurrentThreadId();
            answer = SendMessageA(h, WM_USER, static_cast<WPARAM>(i), 0);
        }).join();
        ASSERT_EQ(answer, i + 1) << "round " << i;
    }
    PostThreadMessageA(ownerId, WM_QUIT, 0, 0);
    owner.join();
}

TEST(MessageThreads, AnOwnerMayEndRightAfterAnswering)
{
    std::atomic<int> served { 0 };
    TestWindow w;
    w.handler = [&served](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER)
            return std::nullopt;
        ++served;
        return static_cast<LRESULT>(wp + 1);
    };
    for (int i = 0; i < kEndingRounds; ++i) {
        std::promise<HWND> made;
        Poster poster;
        std::thread owner([&] {
            shareOneProcessor(false);
            HWND h = makeWindow(w, WS_POPUP);
            poster.target = GetCurrentThreadId();
            made.set_value(h);
            MSG msg;
            while (served.load() <= i && GetMessageA(&msg, nullptr, 0, 0) > 0)
                DispatchMessageA(&msg);
        });
        HWND h = made.get_future().get();
        LRESULT answer = -1;
        std::thread([&] {
            shareOneProcessor(true);
            answer = SendMessageA(h, WM_USER, static_cast<WPARAM>(i), 0);
        }).join();
        owner.join();
        ASSERT_EQ(answer, i + 1) << "round " << i;
    }
}

}  // namespace
