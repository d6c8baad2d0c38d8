// CV24Auto: the automation object "V24Auto.Auto". It drives one serial port for a script that
// binds late, by member name, and shows a polled modeless message box. Every member is
// synchronous and silent: failures show only as False, a negative code or no effect.
#pragma once

#include "classlib/classlib.h"
#include "msgbox_dlg.h"
#include "serial/serial_port.h"

class CV24Auto : public CCmdTarget {
    DECLARE_DYNCREATE(CV24Auto)
public:
    CV24Auto();
    ~CV24Auto() override;

protected:
    // Automation members, in the order of the dispatch table.
    BOOL ParameterDialog();
    BOOL OpenPort();
    void ClosePort();
    void SendChar(short character);
    void SendStr(LPCTSTR text);
    void SendStrCrLf(LPCTSTR text);
    BOOL IsStringAvailable();
    short ReadChar();
    BOOL IsCharAvailable();
    void MsgBoxOpen();
    BOOL IsMsgBoxButtonPressed();
    void MsgBoxClose();
    void ControlToWindows();
    void MsgBoxSetMessage(LPCTSTR text);
    void MsgBoxSetCaption(LPCTSTR text);
    void MsgBoxSetCancel(LPCTSTR text);
    float GetVersion();
    void ClearReceiveBuffer();

    BOOL m_msgBoxOpen;
    CSerialPort m_channel;
    PortSettings m_settings;
    CMsgBoxDlg m_msgBox;
    float m_version;
    CString m_msgBoxMessage;
    CString m_msgBoxCaption;
    CString m_msgBoxCancelText;
    BOOL m_portOpen;
    // Converts SendStr and IsStringAvailable text between the OEM and ANSI sets when TRUE.
    // Always FALSE: no member sets it, so scripts see the text unconverted.
    BOOL m_oemConversion;
    VARIANT m_receiveBuffer;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
    DECLARE_OLECREATE(CV24Auto)
};
