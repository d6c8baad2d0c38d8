// CV24Port: the automation object "Zendrik.V24Port". One serial port of its own (a COM name,
// a device path or a network address) with bytes in and out, time-outs, control lines and a
// traffic monitor. Members raise no errors: a failure is False, -1, an empty result or no
// effect, with the last error and its detail set; a property put the object cannot take fails
// with DISP_E_OVERFLOW and keeps the old value. Waits block in the kernel on the device and
// the thread's message queue at once and dispatch that thread's messages meanwhile. One
// thread uses the object; CancelRead and CancelWrite may come from any thread.
#pragma once

#include "classlib/classlib.h"
#include "serial/serial_port.h"

#include <string>
#include <vector>

class CV24Port : public CCmdTarget {
    DECLARE_DYNCREATE(CV24Port)
public:
    CV24Port();
    ~CV24Port() override;

    // How the last Read or ReadUntil ended.
    enum ReadEnd : LONG { kReadComplete = 0, kReadTimedOut = 1, kReadPortLost = 2, kReadCancelled = 3 };

protected:
    // Properties.
    CString GetPort();
    HRESULT SetPort(LPCTSTR port);
    LONG GetBaudRate();
    HRESULT SetBaudRate(LONG rate);
    LONG GetDataBits();
    HRESULT SetDataBits(LONG bits);
    LONG GetParity();
    HRESULT SetParity(LONG parity);
    LONG GetStopBits();
    HRESULT SetStopBits(LONG stopBits);
    LONG GetHandshake();
    HRESULT SetHandshake(LONG handshake);
    LONG GetReadTimeout();
    HRESULT SetReadTimeout(LONG ms);
    LONG GetWriteTimeout();
    HRESULT SetWriteTimeout(LONG ms);
    LONG GetInterByteTimeout();
    HRESULT SetInterByteTimeout(LONG ms);
    BOOL GetDtr();
    HRESULT SetDtr(BOOL high);
    BOOL GetRts();
    HRESULT SetRts(BOOL high);
    BOOL GetBreak();
    HRESULT SetBreak(BOOL on);
    BOOL GetCts();
    BOOL GetDsr();
    BOOL GetRing();
    BOOL GetCarrierDetect();
    LONG GetLineErrors();
    BOOL GetIsOpen();
    BOOL GetConnected();
    BOOL GetAutoReopen();
    HRESULT SetAutoReopen(BOOL on);
    LONG GetBytesWaiting();
    LONG GetBytesToSend();
    CString GetDevice();
    LONG GetReadStatus();

    // Methods.
    BOOL Open();
    void Close();
    LONG Write(const VARIANT& data);
    VARIANT Read(LONG count);
    VARIANT ReadUntil(const VARIANT& terminator, const VARIANT& maxCount);
    BOOL WaitForInput(LONG timeout);
    BOOL Flush();
    void DiscardInput();
    void DiscardOutput();
    BOOL SendBreak(LONG ms);
    void CancelRead();
    void CancelWrite();
    BOOL ShowMonitor();
    void CloseMonitor();
    BOOL ParameterDialog();

private:
    enum class Wake { Port, Cancelled, TimedOut, Failed };

    bool openLine();
    void closeLine();
    // At every member call: finds a device that went away and, with AutoReopen, opens it again.
    void checkLink();
    bool usable();
    HRESULT applySettings(const PortSettings& wanted);
    void applyLineLevels();
    bool applyTimeouts();
    bool modemStatus(DWORD& status);
    // Moves what the device has queued into m_received until it holds `wanted` bytes (the
    // rest stays in the driver, so a device that sends faster than the script reads is held
    // back by the line instead of filling memory); false when the device is gone.
    bool takeQueued(std::size_t wanted);
    // Blocks until the port is signalled, `cancel` is set or `ms` (-1: no limit) are up,
    // dispatching the thread's messages as they come.
    Wake waitForPort(HANDLE cancel, LONG ms);
    VARIANT readUntil(const std::string* terminator, std::size_t maximum);
    void noteLost();

    CSerialPort m_channel;
    PortSettings m_settings;
    std::string m_port;
    std::string m_device;  // what the open port resolved to
    LONG m_readTimeout = 1000;
    LONG m_writeTimeout = -1;
    LONG m_interByteTimeout = 0;
    BOOL m_dtr = TRUE;
    BOOL m_rts = TRUE;
    BOOL m_break = FALSE;
    BOOL m_autoReopen = FALSE;
    BOOL m_open = FALSE;
    BOOL m_connected = FALSE;
    LONG m_readStatus = kReadComplete;
    LONG m_lineErrors = 0;
    std::string m_received;  // read from the device, not yet handed to the script
    HANDLE m_cancelRead = nullptr;
    HANDLE m_cancelWrite = nullptr;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
    DECLARE_OLECREATE(CV24Port)
};
