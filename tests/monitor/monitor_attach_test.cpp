// A monitor on its own thread attached to a channel on a pseudo-terminal: the echo, and the
// release from either side, also while another thread writes through the channel.
#include "monitor_attach.h"
#include "v24_monitor.h"

#include "serial/serial_port.h"
#include "dialog_driver.h"
#include "test_support.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;
using testsupport::waitUntil;

constexpr COLORREF kSent = RGB(0, 0, 160);
constexpr COLORREF kReceived = RGB(176, 0, 0);

zendrik::ui::MonitorOptions options()
{
    zendrik::ui::MonitorOptions chosen;
    chosen.sentColour = kSent;
    chosen.receivedColour = kReceived;
    return chosen;
}

TEST(V24Monitor, UserInterfaceThreadByItsRunTimeClass)
{
    CRuntimeClass* runtimeClass = RUNTIME_CLASS(CV24Monitor);
    EXPECT_STREQ(runtimeClass->m_lpszClassName, "CV24Monitor");
    EXPECT_EQ(runtimeClass->m_wSchema, 0xFFFFu);
    EXPECT_EQ(runtimeClass->m_pBaseClass, RUNTIME_CLASS(CWinThread));

    CWinThread* thread = AfxBeginThread(runtimeClass, 0, 0, CREATE_SUSPENDED);
    ASSERT_TRUE(thread);
    ASSERT_TRUE(thread->IsKindOf(RUNTIME_CLASS(CV24Monitor)));
    EXPECT_FALSE(static_cast<CV24Monitor*>(thread)->m_wnd.GetSafeHwnd());  // InitInstance creates nothing
    thread->m_bAutoDelete = FALSE;
    thread->ResumeThread();
    // Its loop runs until WM_QUIT (the post fails until the thread has its queue).
    EXPECT_TRUE(waitUntil([&] { return thread->PostThreadMessage(WM_QUIT, 0, 0) != FALSE; }));
    EXPECT_EQ(WaitForSingleObject(thread->m_hThread, 5000), WAIT_OBJECT_0);
    delete thread;
}

class MonitorAttach : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM1", m_pty.devicePath().c_str(), "ports.ini"));
        PortSettings settings;
        settings.port = 0;
        ASSERT_TRUE(m_channel.Open(settings));
    }

    CMonitorView& view() { return static_cast<CV24Monitor*>(m_channel.m_monitor)->m_wnd.m_view; }
    bool detached() const
    {
        return !m_channel.m_monitor && !m_channel.m_monitorWnd && !m_channel.m_sendMsg && !m_channel.m_receiveMsg;
    }

    testsupport::ConfigHome m_home;
    testsupport::PtyPair m_pty;
    CSerialPort m_channel;
};

TEST_F(MonitorAttach, EveryByteIsInTheBufferWhenTheCallReturns)
{
    HWND frame = zendrik::ui::AttachMonitor(m_channel, options());
    ASSERT_TRUE(frame);
    ASSERT_NE(GetWindowThreadProcessId(frame, nullptr), GetCurrentThreadId());
    ASSERT_TRUE(m_channel.m_monitor);
    EXPECT_EQ(m_channel.m_monitorWnd, &static_cast<CV24Monitor*>(m_channel.m_monitor)->m_wnd);

    ASSERT_TRUE(m_channel.WriteString("Hello"));
    EXPECT_STREQ(view().m_lineText[0], "Hello");
    m_pty.send("World");
    ASSERT_TRUE(testsupport::waitForQueued(m_pty.devicePath(), 5));
    char buffer[16] = {};
    ASSERT_EQ(m_channel.Read(buffer, sizeof buffer), 5);
    EXPECT_STREQ(view().m_lineText[0], "HelloWorld");
    EXPECT_EQ(view().m_lineColours[0][0], kSent);
    EXPECT_EQ(view().m_lineColours[0][5], kReceived);
    EXPECT_EQ(m_pty.receive(5), "Hello");
}

TEST_F(MonitorAttach, ClosingTheWindowDetachesIt)
{
    HWND frame = zendrik::ui::AttachMonitor(m_channel, options());
    ASSERT_TRUE(frame);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    // The detach waits for this thread, which owns the channel.
    EXPECT_TRUE(waitUntil([&] { return detached(); }, [] { dialogtest::pump(); }));
    EXPECT_TRUE(waitUntil([&] { return !IsWindow(frame); }, [] { dialogtest::pump(); }));
    EXPECT_TRUE(m_channel.WriteString("still writes"));
    EXPECT_EQ(m_pty.receive(12), "still writes");
}

TEST_F(MonitorAttach, ReleaseFromTheChannelSide)
{
    struct Case {
        const char* name;
        void (*release)(CSerialPort&);
    };
    const Case cases[] = {
        {"DetachMonitor", [](CSerialPort& channel) { channel.DetachMonitor(); }},
        {"Close", [](CSerialPort& channel) { EXPECT_TRUE(channel.Close()); }},
        {"Reattach", [](CSerialPort& channel) { EXPECT_TRUE(zendrik::ui::AttachMonitor(channel, options())); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!m_channel.m_isOpen) {
            PortSettings settings;
            settings.port = 0;
            ASSERT_TRUE(m_channel.Open(settings));
        }
        HWND frame = zendrik::ui::AttachMonitor(m_channel, options());
        ASSERT_TRUE(frame);
        ASSERT_TRUE(m_channel.WriteString("x"));
        c.release(m_channel);
        // The window and the monitor's thread are gone when the call returns.
        EXPECT_FALSE(IsWindow(frame));
        m_pty.drain();
    }
    m_channel.DetachMonitor();
    EXPECT_TRUE(detached());
}

TEST_F(MonitorAttach, ClosingTheChannelWhileTheUserClosesTheWindow)
{
    HWND frame = zendrik::ui::AttachMonitor(m_channel, options());
    ASSERT_TRUE(frame);
    PostMessageA(frame, WM_CLOSE, 0, 0);
    // The race itself: the monitor's thread has sent its detach request to this thread and
    // waits for it, and this thread closes the channel instead of serving it first.
    ASSERT_TRUE(waitUntil([] { return (HIWORD(GetQueueStatus(QS_SENDMESSAGE)) & QS_SENDMESSAGE) != 0; }));
    EXPECT_TRUE(m_channel.Close());
    EXPECT_TRUE(detached());
    EXPECT_FALSE(IsWindow(frame));
}

// The channel is used by a thread of its own that keeps writing; this thread plays the user
// who closes the monitor window in the middle of it.
TEST_F(MonitorAttach, ClosingTheWindowWhileAnotherThreadWrites)
{
    std::atomic<bool> attached{false};  // the attach returned
    std::atomic<bool> stop{false};
    std::atomic<HWND> frame{nullptr};
    std::atomic<int> writesWithMonitor{0};
    std::atomic<int> writesAfterDetach{0};
    std::thread reader([&] {
        while (!stop)
            m_pty.drain(5ms);
    });
    std::thread writer([&] {
        frame = zendrik::ui::AttachMonitor(m_channel, options());
        attached = true;
        while (!stop) {
            m_channel.WriteString("0123456789\n");
            if (!m_channel.m_monitorWnd)
                ++writesAfterDetach;
            else
                ++writesWithMonitor;
            if (writesAfterDetach > 5)
                break;
        }
        m_channel.Close();
    });
    // Closed while the writer is in the middle of its echoing writes, not before the first.
    const bool writing = waitUntil([&] { return writesWithMonitor >= 3 || (attached && !frame.load()); });
    ASSERT_TRUE(frame.load());
    PostMessageA(frame, WM_CLOSE, 0, 0);
    waitUntil([&] { return writesAfterDetach > 5; });
    stop = true;
    writer.join();
    reader.join();
    EXPECT_TRUE(writing);
    EXPECT_GE(writesWithMonitor, 3);
    EXPECT_GT(writesAfterDetach, 5);
    EXPECT_FALSE(IsWindow(frame));
    EXPECT_TRUE(detached());
}

// The device vanishes while a monitor is attached: writes and reads return, closing takes
// the monitor with it, and the port opens again on the device that comes back.
TEST_F(MonitorAttach, TheDeviceVanishesWithTheMonitorAttached)
{
    HWND frame = zendrik::ui::AttachMonitor(m_channel, options());
    ASSERT_TRUE(frame);
    ASSERT_TRUE(m_channel.WriteString("before"));
    m_pty.hangUp();
    m_channel.WriteString("after");
    char buffer[8];
    EXPECT_GE(m_channel.Read(buffer, sizeof buffer), 0);
    EXPECT_EQ(std::string(view().m_lineText[0]).rfind("before", 0), 0u);
    EXPECT_TRUE(m_channel.Close());
    EXPECT_TRUE(detached());
    EXPECT_FALSE(IsWindow(frame));

    testsupport::PtyPair back;
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM1", back.devicePath().c_str(), "ports.ini"));
    PortSettings settings;
    settings.port = 0;
    ASSERT_TRUE(m_channel.Open(settings));
    ASSERT_TRUE(zendrik::ui::AttachMonitor(m_channel, options()));
    EXPECT_TRUE(m_channel.WriteString("again"));
    EXPECT_EQ(back.receive(5), "again");
    EXPECT_STREQ(view().m_lineText[0], "again");
    EXPECT_TRUE(m_channel.Close());
}

// Without a desktop no window can be made: the attach fails and leaves no monitor, thread or
// link behind. The desktop is chosen once per process, so this runs in a child of its own.
TEST_F(MonitorAttach, WithoutDesktopTheAttachFails)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    testsupport::ScopedEnv noDesktop("ZENDRIK_DESKTOP", std::string("none"));
    EXPECT_EXIT(
        {
            const HWND frame = zendrik::ui::AttachMonitor(m_channel, options());
            const bool clean = !frame && detached() && m_channel.WriteString("x");
            std::exit(clean ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

}  // namespace
