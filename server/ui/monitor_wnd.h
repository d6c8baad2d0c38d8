// CMonitorWnd: the traffic monitor's window. It receives one registered message per byte
// that its channel sent or received, turns the byte into what is shown, marks the direction
// with a colour code (7 sent, 8 received) for the view's control-character table, and hosts
// the view as its child.
#pragma once

#include "monitor_view.h"

class CSerialPort;

class CMonitorWnd : public CWnd {
public:
    CMonitorWnd();
    ~CMonitorWnd() override;

    // Clears the channel without touching it.
    void ForgetChannel() { m_pChannel = nullptr; }

    BYTE m_hexMode;     // CR and LF are then passed on as bytes, never spelt out
    BYTE m_colourCode;  // last code passed to the view; 255 before the first byte
    BYTE m_showCrLf;    // show CR and LF as the texts "CR" and "LF"
    CSerialPort* m_pChannel;  // not owned: the channel to detach from when destroyed
    CMonitorView m_view;

protected:
    void OnDestroy();
    void OnPaint();
    void OnSize(UINT type, int cx, int cy);
    LONG OnSendChar(WPARAM wParam, LPARAM lParam);
    LONG OnReceiveChar(WPARAM wParam, LPARAM lParam);
    DECLARE_MESSAGE_MAP()

private:
    void showByte(BYTE byte, BYTE colourCode);
    void switchColour(BYTE colourCode);
};

// A length given at 96 dpi (the window's size and place, the view's margin) in pixels at the
// display's scale.
int MonitorPixels(int pixelsAt96);

inline constexpr BYTE kMonitorSentCode = 7;
inline constexpr BYTE kMonitorReceivedCode = 8;
