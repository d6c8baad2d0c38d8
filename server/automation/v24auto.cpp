#include "v24auto.h"

#include "class_ids.h"
#include "monitor_attach.h"
#include "monitor_request.h"
#include "parameter_dlg.h"

#include <string>

namespace {

constexpr DWORD kStringReadMaximum = 1023;  // one byte of the buffer stays for the NUL
constexpr DWORD kClearReadMaximum = 100;

}  // namespace

IMPLEMENT_DYNCREATE(CV24Auto, CCmdTarget)

BEGIN_MESSAGE_MAP(CV24Auto, CCmdTarget)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CV24Auto, CCmdTarget)
    DISP_PROPERTY(CV24Auto, "ReceiveBuffer", m_receiveBuffer, VT_VARIANT)
    DISP_FUNCTION(CV24Auto, "ParameterDialog", ParameterDialog, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CV24Auto, "OpenPort", OpenPort, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CV24Auto, "ClosePort", ClosePort, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Auto, "SendChar", SendChar, VT_EMPTY, VTS_I2)
    DISP_FUNCTION(CV24Auto, "SendStr", SendStr, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CV24Auto, "SendStrCrLf", SendStrCrLf, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CV24Auto, "IsStringAvailable", IsStringAvailable, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CV24Auto, "ReadChar", ReadChar, VT_I2, VTS_NONE)
    DISP_FUNCTION(CV24Auto, "IsCharAvailable", IsCharAvailable, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CV24Auto, "MsgBoxOpen", MsgBoxOpen, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Auto, "IsMsgBoxButtonPressed", IsMsgBoxButtonPressed, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CV24Auto, "MsgBoxClose", MsgBoxClose, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Auto, "ControlToWindows", ControlToWindows, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Auto, "MsgBoxSetMessage", MsgBoxSetMessage, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CV24Auto, "MsgBoxSetCaption", MsgBoxSetCaption, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CV24Auto, "MsgBoxSetCancel", MsgBoxSetCancel, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CV24Auto, "GetVersion", GetVersion, VT_R4, VTS_NONE)
    DISP_FUNCTION(CV24Auto, "ClearReceiveBuffer", ClearReceiveBuffer, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CV24Auto, CCmdTarget)
    INTERFACE_PART(CV24Auto, zendrik::server::DIID_IV24Auto, Dispatch)
END_INTERFACE_MAP()

CV24Auto::CV24Auto()
{
    m_version = 1.5f;
    m_portOpen = FALSE;
    m_oemConversion = FALSE;
    m_msgBoxOpen = FALSE;
    VariantInit(&m_receiveBuffer);

    EnableAutomation();
    AfxOleLockApp();

    LoadPortSettings(m_settings);
}

CV24Auto::~CV24Auto()
{
    AfxOleUnlockApp();
    VariantClear(&m_receiveBuffer);
    // The members go in reverse order: texts, the box (its base removes a window that is still
    // there), then the channel, which closes an open port whatever m_portOpen says.
}

BOOL CV24Auto::ParameterDialog()
{
    CParameterDlg dialog(nullptr);
    dialog.FromSettings(m_settings);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    dialog.ToSettings(m_settings);
    StorePortSettings(m_settings);
    return TRUE;
}

BOOL CV24Auto::OpenPort()
{
    m_portOpen = m_channel.Open(m_settings);
    // A monitor the user asked for from outside the script; the channel owns it, so closing
    // the port (or the window) detaches it, and no member's result depends on it.
    if (m_portOpen && zendrik::ui::monitorRequestedFor(m_settings.port)) {
        zendrik::ui::MonitorOptions options;
        options.caption = "COM" + std::to_string(m_settings.port + 1) + " traffic";
        zendrik::ui::AttachMonitor(m_channel, options);
    }
    return m_portOpen;
}

void CV24Auto::ClosePort()
{
    if (!m_portOpen)
        return;
    m_channel.Close();
    m_portOpen = FALSE;
}

void CV24Auto::SendChar(short character)
{
    if (m_portOpen)
        m_channel.WriteByte(character);
}

void CV24Auto::SendStr(LPCTSTR text)
{
    if (!m_portOpen)
        return;
    if (!m_oemConversion) {
        m_channel.WriteString(text);
        return;
    }
    std::string oem(text);
    CharToOemA(oem.data(), oem.data());
    m_channel.WriteString(oem.c_str());
}

void CV24Auto::SendStrCrLf(LPCTSTR text)
{
    if (!m_portOpen)
        return;
    m_channel.WriteString(text);
    m_channel.WriteString("\n\r");  // line feed first, then carriage return
}

BOOL CV24Auto::IsStringAvailable()
{
    if (!m_portOpen)
        return FALSE;
    char buffer[kStringReadMaximum + 1];
    const int count = m_channel.Read(buffer, kStringReadMaximum);
    if (count <= 0)
        return FALSE;
    // The text ends at the first NUL; bytes behind it were consumed from the port all the same.
    buffer[count] = '\0';
    if (m_oemConversion)
        OemToCharA(buffer, buffer);
    VariantClear(&m_receiveBuffer);
    m_receiveBuffer.vt = VT_BSTR;
    m_receiveBuffer.bstrVal = zendrik::automation::ansiToBstr(buffer);
    return TRUE;
}

short CV24Auto::ReadChar()
{
    if (!m_portOpen)
        return -4;
    const int value = m_channel.ReadByte();
    if (value < 0)
        return static_cast<short>(value);
    char text[2] = {static_cast<char>(value), '\0'};
    OemToCharA(text, text);
    return static_cast<unsigned char>(text[0]);
}

BOOL CV24Auto::IsCharAvailable() { return m_portOpen && m_channel.IsByteAvailable(); }

void CV24Auto::MsgBoxOpen()
{
    if (m_msgBoxOpen)
        return;
    m_msgBox.Open(m_msgBoxMessage, m_msgBoxCancelText, m_msgBoxCaption);
    m_msgBoxOpen = TRUE;  // also when the window could not be made: Close must come first
}

BOOL CV24Auto::IsMsgBoxButtonPressed() { return m_msgBoxOpen ? m_msgBox.TakeCancelPressed() : FALSE; }

void CV24Auto::MsgBoxClose()
{
    if (m_msgBoxOpen)
        m_msgBox.DestroyWindow();
    m_msgBoxOpen = FALSE;
}

void CV24Auto::ControlToWindows()
{
    MSG msg;
    if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

void CV24Auto::MsgBoxSetMessage(LPCTSTR text) { m_msgBoxMessage = text; }

void CV24Auto::MsgBoxSetCaption(LPCTSTR text) { m_msgBoxCaption = text; }

void CV24Auto::MsgBoxSetCancel(LPCTSTR text) { m_msgBoxCancelText = text; }

float CV24Auto::GetVersion() { return m_version; }

void CV24Auto::ClearReceiveBuffer()
{
    if (!IsCharAvailable())
        return;
    BYTE scratch[kClearReadMaximum];
    m_channel.Read(scratch, kClearReadMaximum);
}
