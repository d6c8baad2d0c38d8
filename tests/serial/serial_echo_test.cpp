// The echo to a monitor window: one message per byte read (NUL included) and per byte written
// up to the first NUL, sign-extended, to a window of this thread or of another one, every
// message handled before the read or write returns.
#include "serial/serial_port.h"

#include "classlib/cwnd.h"
#include "platform/comm_fake.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <future>
#include <thread>
#include <utility>
#include <vector>

using namespace zendrik::comm;

namespace {

using Seen = std::vector<std::pair<UINT, WPARAM>>;
Seen g_seen;                      // written on the window's thread only
CSerialPort* g_detachOnFirst = nullptr;

LRESULT CALLBACK monitorProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message >= 0xC000) {
        g_seen.emplace_back(message, wParam);
        if (auto* port = std::exchange(g_detachOnFirst, nullptr))
            port->DetachMonitor();
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

HWND createMonitorWindow()
{
    static const ATOM atom = [] {
        WNDCLASSA wc {};
        wc.lpfnWndProc = monitorProc;
        wc.lpszClassName = "SerialEchoTestMonitor";
        return RegisterClassA(&wc);
    }();
    EXPECT_NE(atom, 0);
    return CreateWindowExA(0, "SerialEchoTestMonitor", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
}

WPARAM signExtended(int byte) { return static_cast<WPARAM>(static_cast<LPARAM>(static_cast<signed char>(byte))); }

class SerialEchoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_seen.clear();
        PortSettings settings;
        settings.port = 3;
        ASSERT_TRUE(m_port.Open(settings));
    }
    void attach(HWND hwnd)
    {
        m_wnd.m_hWnd = hwnd;
        m_port.AttachMonitor(nullptr, &m_wnd, m_receive, m_send);
    }
    // The echo of reading `input` and then writing `output`.
    void exchange(const std::string& input, const std::string& output)
    {
        m_fake->queueInput(input);
        char buffer[16];
        EXPECT_EQ(m_port.Read(buffer, sizeof buffer), static_cast<int>(input.size()));
        EXPECT_TRUE(m_port.Write(output.data(), static_cast<DWORD>(output.size())));
    }

    const UINT m_receive = RegisterWindowMessageA("MSG_V24MONITOR_RECEIVE_CHAR");
    const UINT m_send = RegisterWindowMessageA("MSG_V24MONITOR_SEND_CHAR");
    std::shared_ptr<FakePort> m_fake = std::make_shared<FakePort>();
    FakeRoute m_route { "COM4", m_fake };
    CWnd m_wnd;
    CSerialPort m_port;
};

}  // namespace

TEST_F(SerialEchoTest, OneMessagePerByte)
{
    HWND hwnd = createMonitorWindow();
    ASSERT_NE(hwnd, nullptr);
    attach(hwnd);
    exchange(std::string("A\0B\xE6", 4), std::string("A\0B", 3));
    EXPECT_TRUE(m_port.WriteByte(0));      // written, not echoed
    EXPECT_TRUE(m_port.WriteByte(0x180));  // 0x80 arrives negative
    const Seen expected { { m_receive, 'A' }, { m_receive, 0 }, { m_receive, 'B' }, { m_receive, signExtended(0xE6) },
                          { m_send, 'A' }, { m_send, signExtended(0x80) } };
    EXPECT_EQ(g_seen, expected);
    EXPECT_EQ(signExtended(0xE6), WPARAM(0xFFFFFFFFFFFFFFE6));
    m_wnd.m_hWnd = nullptr;
    DestroyWindow(hwnd);
}

TEST_F(SerialEchoTest, AHandlerThatDetachesEndsTheEcho)
{
    HWND hwnd = createMonitorWindow();
    attach(hwnd);
    g_detachOnFirst = &m_port;
    exchange("xyz", "uvw");
    EXPECT_EQ(g_seen, (Seen { { m_receive, 'x' } }));
    EXPECT_EQ(m_port.m_monitorWnd, nullptr);
    m_wnd.m_hWnd = nullptr;
    DestroyWindow(hwnd);
}

TEST_F(SerialEchoTest, AWindowOfAnotherThreadHandlesEveryByteBeforeTheCallReturns)
{
    std::promise<std::pair<HWND, DWORD>> started;
    std::thread monitorThread([&] {
        HWND own = createMonitorWindow();
        started.set_value({ own, GetCurrentThreadId() });
        MSG msg;
        while (GetMessageA(&msg, nullptr, 0, 0) > 0)
            DispatchMessageA(&msg);
        DestroyWindow(own);
    });
    const auto [hwnd, threadId] = started.get_future().get();
    ASSERT_NE(hwnd, nullptr);
    attach(hwnd);

    exchange(std::string("\x01\0\xFF", 3), "hi");
    // Read without any further synchronisation: SendMessageA returned after each handling.
    const Seen expected { { m_receive, 1 }, { m_receive, 0 }, { m_receive, signExtended(0xFF) },
                          { m_send, 'h' }, { m_send, 'i' } };
    EXPECT_EQ(g_seen, expected);

    m_port.DetachMonitor();
    m_wnd.m_hWnd = nullptr;
    PostThreadMessageA(threadId, WM_QUIT, 0, 0);
    monitorThread.join();
}
