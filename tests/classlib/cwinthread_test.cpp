// User-interface threads made from their run-time class: their own message loop, windows
// served on the thread, the end of the loop, and what the end of the thread takes with it.
#include "classlib/classlib.h"
#include "classlib/cwnd.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

namespace {

using testsupport::waitUntil;

class HeadlessDesktop : public ::testing::Environment {
public:
    void SetUp() override { setenv("ZENDRIK_DESKTOP", "headless", 1); }
};
const auto* const g_desktop = ::testing::AddGlobalTestEnvironment(new HeadlessDesktop);

constexpr UINT WM_RECORD = WM_USER + 10;
constexpr UINT WM_STOP_LOOP = WM_USER + 11;

std::mutex g_mutex;
std::vector<std::string> g_events;
std::atomic<HWND> g_window{nullptr};

void record(const std::string& event)
{
    std::lock_guard lock(g_mutex);
    g_events.push_back(event);
}
std::vector<std::string> events()
{
    std::lock_guard lock(g_mutex);
    return g_events;
}
const DWORD g_mainThread = GetCurrentThreadId();
std::string where() { return GetCurrentThreadId() == g_mainThread ? "main" : "thread"; }

class ThreadWnd : public CWnd {
public:
    LRESULT OnRecord(WPARAM w, LPARAM) { record("record " + std::to_string(w) + " on " + where()); return 5; }
    LRESULT OnStop(WPARAM code, LPARAM) { PostQuitMessage(static_cast<int>(code)); return 0; }
    void OnDestroy()
    {
        record("destroy on " + where());
        CWnd::OnDestroy();
    }
    void PostNcDestroy() override { delete this; }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(ThreadWnd, CWnd)
    ON_MESSAGE(WM_RECORD, OnRecord)
    ON_MESSAGE(WM_STOP_LOOP, OnStop)
    ON_WM_DESTROY()
END_MESSAGE_MAP()

class UiThread : public CWinThread {
    DECLARE_DYNCREATE(UiThread)
public:
    static inline std::atomic<bool> failInit{false};
    static inline std::atomic<int> alive{0};
    UiThread() { ++alive; }
    ~UiThread() override
    {
        record("~UiThread on " + where());
        --alive;
    }
    BOOL InitInstance() override
    {
        record("InitInstance on " + where());
        if (failInit)
            return FALSE;
        auto* window = new ThreadWnd;  // left for the end of the thread to destroy
        if (!window->CreateEx(0, nullptr, "thread window", WS_OVERLAPPEDWINDOW, 0, 0, 80, 40, nullptr, nullptr))
            return FALSE;
        g_window = window->m_hWnd;
        return TRUE;
    }
    int ExitInstance() override
    {
        record("ExitInstance " + std::to_string(CWinThread::ExitInstance()));
        return CWinThread::ExitInstance();
    }
};
IMPLEMENT_DYNCREATE(UiThread, CWinThread)

class CWinThreadTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::lock_guard lock(g_mutex);
        g_events.clear();
        g_window = nullptr;
        UiThread::failInit = false;
    }
};

TEST_F(CWinThreadTest, AThreadServesItsWindowsAndEndsWithThem)
{
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(UiThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(thread->IsKindOf(RUNTIME_CLASS(UiThread)));
    thread->m_bAutoDelete = FALSE;  // kept, so that its end can be waited for
    EXPECT_NE(thread->m_nThreadID, 0u);
    EXPECT_EQ(thread->ResumeThread(), 1u);
    ASSERT_TRUE(waitUntil([] { return g_window.load() != nullptr; }));
    // A message sent from this thread is handled on the window's own thread.
    EXPECT_EQ(SendMessageA(g_window.load(), WM_RECORD, 3, 0), 5);
    EXPECT_TRUE(PostMessageA(g_window.load(), WM_STOP_LOOP, 9, 0));
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
    EXPECT_FALSE(IsWindow(g_window.load()));
    EXPECT_EQ(events(), (std::vector<std::string>{"InitInstance on thread", "record 3 on thread", "ExitInstance 9",
                                                  "destroy on thread"}));
    delete thread;
}

TEST_F(CWinThreadTest, AnAutoDeletedThreadGoesWithItsLoop)
{
    const int before = UiThread::alive;
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(UiThread));
    ASSERT_NE(thread, nullptr);
    ASSERT_TRUE(waitUntil([] { return g_window.load() != nullptr; }));
    PostMessageA(g_window.load(), WM_STOP_LOOP, 0, 0);
    waitUntil([&] { return UiThread::alive == before; });
    EXPECT_EQ(UiThread::alive, before);
    waitUntil([] { return !IsWindow(g_window.load()); });
    EXPECT_FALSE(IsWindow(g_window.load()));
    // The object goes first (on its own thread), then the windows it left behind.
    EXPECT_EQ(events(), (std::vector<std::string>{"InitInstance on thread", "ExitInstance 0", "~UiThread on thread",
                                                  "destroy on thread"}));
}

TEST_F(CWinThreadTest, InitInstanceFalseEndsTheThreadThroughExitInstance)
{
    UiThread::failInit = true;
    CWinThread* thread = AfxBeginThread(RUNTIME_CLASS(UiThread), THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(events(), (std::vector<std::string>{"InitInstance on thread", "ExitInstance 0"}));
    delete thread;
}

TEST_F(CWinThreadTest, ClassesThatAreNoThreadsAreRefused)
{
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWnd)), nullptr);
    EXPECT_EQ(AfxBeginThread(RUNTIME_CLASS(CWinThread)), nullptr);  // not dynamically creatable
    EXPECT_EQ(AfxBeginThread(static_cast<CRuntimeClass*>(nullptr)), nullptr);
}

TEST_F(CWinThreadTest, WorkerThreadsRunTheirFunction)
{
    static std::atomic<int> ran{0};
    static int seven = 7;
    CWinThread* thread = AfxBeginThread([](LPVOID param) -> UINT {
        ran = *static_cast<int*>(param);
        return 0;
    }, &seven, THREAD_PRIORITY_NORMAL, 0, CREATE_SUSPENDED);
    ASSERT_NE(thread, nullptr);
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    ASSERT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
    EXPECT_EQ(ran, 7);
    delete thread;
}

}  // namespace
