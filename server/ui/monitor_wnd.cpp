#include "monitor_wnd.h"

#include "monitor_link.h"
#include "monitor_messages.h"

#include "platform/dialog_template.h"

BEGIN_MESSAGE_MAP(CMonitorWnd, CWnd)
    ON_WM_DESTROY()
    ON_WM_PAINT()
    ON_WM_SIZE()
    ON_REGISTERED_MESSAGE(g_sendCharMsg, OnSendChar)
    ON_REGISTERED_MESSAGE(g_receiveCharMsg, OnReceiveChar)
END_MESSAGE_MAP()

namespace {

constexpr BYTE kNoColourCode = 255;
constexpr int kViewMargin = 10;

}  // namespace

CMonitorWnd::CMonitorWnd()
    : m_hexMode(0),
      m_colourCode(kNoColourCode),
      m_showCrLf(0),
      m_pChannel(nullptr)
{
}

CMonitorWnd::~CMonitorWnd() = default;

void CMonitorWnd::switchColour(BYTE colourCode)
{
    if (m_colourCode == colourCode)
        return;
    m_colourCode = colourCode;
    m_view.InsertChar(colourCode);
}

void CMonitorWnd::showByte(BYTE byte, BYTE colourCode)
{
    if (byte == 0x0A || byte == 0x0D) {
        if (!m_showCrLf || m_hexMode) {
            m_view.InsertChar(byte);
        } else {
            switchColour(colourCode);
            m_view.InsertString(byte == 0x0A ? "LF" : "CR");
        }
        return;
    }
    // Control characters and the upper half (negative as signed bytes) would be a colour
    // switch, a line end or a NUL for the view: they show as "?".
    if (static_cast<signed char>(byte) < 0x20)
        byte = '?';
    switchColour(colourCode);
    m_view.InsertChar(byte);
}

LONG CMonitorWnd::OnSendChar(WPARAM wParam, LPARAM)
{
    showByte(static_cast<BYTE>(wParam & 0xFF), kMonitorSentCode);
    return 1;
}

LONG CMonitorWnd::OnReceiveChar(WPARAM wParam, LPARAM)
{
    showByte(static_cast<BYTE>(wParam & 0xFF), kMonitorReceivedCode);
    return 1;
}

void CMonitorWnd::OnPaint()
{
    CPaintDC dc(this);
    RECT client{};
    GetClientRect(&client);
    dc.FillSolidRect(&client, kMonitorBackground);
}

int MonitorPixels(int pixelsAt96)
{
    static const int dpi = GetDeviceCaps(nullptr, LOGPIXELSY);
    return dpi == 96 ? pixelsAt96 : zendrik::window::mulDiv(pixelsAt96, dpi, 96);
}

void CMonitorWnd::OnSize(UINT, int, int)
{
    Default();
    if (!::IsWindow(m_view.GetSafeHwnd()))
        return;
    RECT client{};
    GetClientRect(&client);
    const int margin = MonitorPixels(kViewMargin);
    m_view.Layout(client.left + margin, client.top + margin, client.right - margin, client.bottom - margin);
}

void CMonitorWnd::OnDestroy()
{
    CWnd::OnDestroy();
    if (!m_pChannel)
        return;
    // The channel belongs to another thread, and it owns the monitor object that holds this
    // window: the detach runs on the channel's thread, and the object is deleted only after
    // this handler and the monitor thread's loop are done with it.
    CSerialPort* channel = m_pChannel;
    m_pChannel = nullptr;
    zendrik::ui::handOffDetach(*channel, *this);
}
