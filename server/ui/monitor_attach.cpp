#include "monitor_attach.h"

#include "monitor_link.h"
#include "monitor_messages.h"
#include "v24_monitor.h"

#include "serial/serial_port.h"

#include <condition_variable>
#include <mutex>

namespace zendrik::ui {

namespace {

constexpr char kLinkClassName[] = "ZendrikMonitorLink";
constexpr char kDetachRequestName[] = "ZENDRIK_MONITOR_DETACH_REQUEST";
constexpr UINT kViewId = 1;
constexpr int kLastLine = kMonitorLines - 1;
// The last first column that still shows a character: a line holds at most 79.
constexpr int kLastColumn = kMonitorColumns - 1;

UINT detachRequestMessage()
{
    static const UINT id = RegisterWindowMessageA(kDetachRequestName);
    return id;
}

// The link: a message-only window of the channel's thread through which the monitor's
// thread hands over the detach. Its user data is the channel.
LRESULT CALLBACK linkProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == detachRequestMessage() && message != 0) {
        auto* channel = reinterpret_cast<CSerialPort*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
        if (channel)
            releaseMonitorOf(*channel, *reinterpret_cast<CMonitorWnd*>(lParam));
        DestroyWindow(hwnd);  // one attachment, one link
        return 1;
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

// The class names a procedure of this module, so it must not outlive the module: a host that
// unloads the library and loads it again would otherwise find the name taken by a class whose
// procedure is gone.
class LinkClass {
public:
    LPCSTR name()
    {
        std::call_once(m_once, [this] {
            WNDCLASSA wc{};
            wc.lpfnWndProc = &linkProcedure;
            wc.hInstance = m_instance = AfxGetInstanceHandle();
            wc.lpszClassName = kLinkClassName;
            m_registered = RegisterClassA(&wc) != 0;
        });
        return m_registered ? kLinkClassName : nullptr;
    }
    ~LinkClass()
    {
        if (m_registered)
            UnregisterClassA(kLinkClassName, m_instance);
    }

private:
    std::once_flag m_once;
    HINSTANCE m_instance = nullptr;
    bool m_registered = false;
};
LinkClass s_linkClass;

LPCSTR linkClass()
{
    return s_linkClass.name();
}

// The monitor as AttachMonitor runs it: a CV24Monitor whose thread creates the window and
// view before its loop, and whose destruction from the channel's thread first closes the
// window on the monitor's own thread and waits for that thread to end.
class CChannelMonitor final : public CV24Monitor {
    DECLARE_DYNAMIC(CChannelMonitor)
public:
    CChannelMonitor(CSerialPort& channel, const MonitorOptions& options, HWND link)
        : m_channel(channel), m_options(options), m_link(link)
    {
        m_bAutoDelete = FALSE;  // the channel owns the object until the window is closed
    }

    ~CChannelMonitor() override
    {
        if (m_nThreadID != GetCurrentThreadId()) {
            // The window's handlers and the loop run on the monitor's thread: they end
            // there before anything of this object goes.
            if (m_frame)
                SendMessageA(m_frame, WM_CLOSE, 0, 0);
            PostThreadMessageA(m_nThreadID, WM_QUIT, 0, 0);
            waitForThreadEnd();
        }
        if (m_link && GetWindowThreadProcessId(m_link, nullptr) == GetCurrentThreadId())
            ::DestroyWindow(m_link);
    }

    // Waits on the channel's thread until the window exists (or could not be made).
    HWND waitForWindow()
    {
        std::unique_lock lock(m_mutex);
        m_ready.wait(lock, [&] { return m_created; });
        return m_frame;
    }

    HWND link() const { return m_link; }

    BOOL InitInstance() override
    {
        const BOOL made = createWindows();
        // Notified under the lock: a failed attach deletes this object as soon as it sees
        // m_created.
        std::lock_guard lock(m_mutex);
        m_frame = made ? m_wnd.GetSafeHwnd() : nullptr;
        m_created = true;
        m_ready.notify_all();
        return made && CV24Monitor::InitInstance();
    }

private:
    // The ending thread may still send to this one (the detach request): serve it meanwhile.
    void waitForThreadEnd()
    {
        for (;;) {
            const DWORD result = MsgWaitForMultipleObjects(1, &m_hThread, FALSE, INFINITE, 0);
            if (result == WAIT_OBJECT_0 || result == WAIT_FAILED)
                return;
        }
    }

    BOOL createWindows()
    {
        if (!CreateMonitorWindow(m_wnd, m_options))
            return FALSE;
        m_wnd.m_pChannel = &m_channel;
        m_pMainWnd = &m_wnd;
        return TRUE;
    }

    CSerialPort& m_channel;
    const MonitorOptions m_options;
    const HWND m_link;  // of the channel's thread
    std::mutex m_mutex;
    std::condition_variable m_ready;
    bool m_created = false;
    HWND m_frame = nullptr;
};

IMPLEMENT_DYNAMIC(CChannelMonitor, CV24Monitor)

}  // namespace

BOOL CreateMonitorWindow(CMonitorWnd& window, const MonitorOptions& options)
{
    window.m_hexMode = options.hexMode;
    window.m_showCrLf = options.showCrLf;
    CMonitorView& view = window.m_view;
    view.m_hexMode = options.hexMode;
    view.m_controlChars.Add(kMonitorSentCode);
    view.m_controlColours.Add(options.sentColour);
    view.m_controlChars.Add(kMonitorReceivedCode);
    view.m_controlColours.Add(options.receivedColour);

    // Sizes and places are 96-dpi pixels, so the window keeps its size on the screen at any scale.
    auto scaled = [](int v) { return v == CW_USEDEFAULT ? v : MonitorPixels(v); };
    if (!window.CreateEx(0, nullptr, options.caption.c_str(), WS_OVERLAPPEDWINDOW, scaled(options.x), scaled(options.y),
                         scaled(options.width), scaled(options.height), nullptr, nullptr))
        return FALSE;
    const RECT none{0, 0, 0, 0};
    if (!view.Create(nullptr, nullptr, WS_CHILD | WS_VISIBLE | WS_VSCROLL | WS_HSCROLL, none, &window, kViewId)) {
        window.DestroyWindow();
        return FALSE;
    }
    // The view only reads its ranges: the line and column indexes that may come first.
    view.SetScrollRange(SB_VERT, 0, kLastLine, FALSE);
    view.SetScrollRange(SB_HORZ, 0, kLastColumn, FALSE);
    // The window's first WM_SIZE came before the view existed.
    RECT client{};
    window.GetClientRect(&client);
    window.SendMessage(WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    window.ShowWindow(SW_SHOW);
    window.UpdateWindow();
    return TRUE;
}

void releaseMonitorOf(CSerialPort& channel, CMonitorWnd& window)
{
    if (channel.m_monitorWnd != &window)
        return;
    auto* monitor = static_cast<CWinThread*>(std::exchange(channel.m_monitor, nullptr));
    channel.DetachMonitor();  // forgets the window and the ids; nothing left to delete
    if (monitor)
        monitor->m_bAutoDelete = TRUE;
}

void handOffDetach(CSerialPort& channel, CMonitorWnd& window)
{
    CWinThread* thread = AfxGetThread();
    if (thread && thread->IsKindOf(RUNTIME_CLASS(CChannelMonitor))) {
        auto* monitor = static_cast<CChannelMonitor*>(thread);
        SendMessageA(monitor->link(), detachRequestMessage(), 0, reinterpret_cast<LPARAM>(&window));
        // The monitor's thread lives for its window.
        if (monitor->m_pMainWnd == &window)
            PostQuitMessage(0);
        return;
    }
    // A monitor wired up by hand on the channel's own thread.
    releaseMonitorOf(channel, window);
}

HWND AttachMonitor(CSerialPort& channel, const MonitorOptions& options)
{
    channel.DetachMonitor();
    if (!g_sendCharMsg || !g_receiveCharMsg || !linkClass())
        return nullptr;
    HWND link = CreateWindowExA(0, kLinkClassName, nullptr, 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr,
                                AfxGetInstanceHandle(), nullptr);
    if (!link)
        return nullptr;
    SetWindowLongPtrA(link, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&channel));
    auto* monitor = new CChannelMonitor(channel, options, link);
    if (!monitor->CreateThread()) {
        delete monitor;
        return nullptr;
    }
    const HWND frame = monitor->waitForWindow();
    if (!frame) {
        delete monitor;
        return nullptr;
    }
    channel.AttachMonitor(monitor, &monitor->m_wnd, g_receiveCharMsg, g_sendCharMsg);
    return frame;
}

}  // namespace zendrik::ui
