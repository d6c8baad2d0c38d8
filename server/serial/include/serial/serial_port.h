// CSerialPort: the library's one contact with a serial line. Opens COM1..COM4 with the
// parameters of a PortSettings record, reads only what is already queued, writes until the
// bytes have left the driver, and can echo every byte to a monitor window.
//
// Results: BOOL, or for reads the byte count, -4 when the channel is not open and -3 when no
// byte could be read. Nothing throws; failures are silent. One thread at a time.
#pragma once

#include "platform/comm.h"
#include "serial/port_settings.h"

class CObject;
class CWnd;

class CSerialPort {
public:
    static constexpr int kNotOpen = -4;
    static constexpr int kNothingRead = -3;

    CSerialPort();
    ~CSerialPort();
    CSerialPort(const CSerialPort&) = delete;
    CSerialPort& operator=(const CSerialPort&) = delete;

    // Opens the port that `settings.port` names (0..3) and configures it from a copy of the
    // record. An index outside 0..3 fails at once and leaves an open channel as it is.
    BOOL Open(const PortSettings& settings);
    // Opens the device `name` names (COM1..COM4, a device path or a network address) and
    // configures it from `settings`, whose port index is then not looked at.
    BOOL OpenDevice(LPCSTR name, const PortSettings& settings);
    // Drops DTR, purges, closes the device and deletes an owned monitor; false when closed.
    BOOL Close();
    // Close without the monitor: for a caller that opens the line again at once (a device
    // that went away and came back), whose monitor stays on.
    BOOL CloseLine();
    // The device-control block derived from m_settings; used by Open.
    BOOL Configure();

    // Reads up to `maximum` already-queued bytes: their count (0 when none or when the device
    // cannot report its queue), or -4 when not open.
    int Read(void* buffer, DWORD maximum);
    // One byte as 0..255, -3 when none could be read, -4 when not open.
    int ReadByte();
    // Whether a byte is queued: one call to the device.
    BOOL IsByteAvailable();
    // Writes and waits until the bytes left the driver or the write time-out is up; false
    // only when the write was refused at once.
    BOOL Write(const void* buffer, DWORD count);
    // The text up to its NUL; an empty text writes nothing and succeeds.
    BOOL WriteString(LPCSTR text);
    // The low 8 bits of `value`.
    BOOL WriteByte(int value);

    // Forgets the monitor window and the two message ids, then deletes the owned monitor.
    // Safe to reach again from that monitor's destructor.
    void DetachMonitor();

    // Attaches a monitor: the channel owns `monitor` (may be null) and echoes every byte it
    // reads with `receiveMsg` and every byte it writes with `sendMsg` to `window`.
    void AttachMonitor(CObject* monitor, CWnd* window, UINT receiveMsg, UINT sendMsg);
    // Shows `count` bytes on the monitor with `message` (m_sendMsg, m_receiveMsg), up to the
    // first NUL when `stopAtNul`; for a caller that moves bytes past Read and Write.
    void Echo(UINT message, const BYTE* bytes, DWORD count, bool stopAtNul);

    PortSettings m_settings;
    HANDLE m_hPort = nullptr;
    OVERLAPPED m_writeOverlapped {};
    OVERLAPPED m_readOverlapped {};
    BOOL m_isOpen = FALSE;
    CObject* m_monitor = nullptr;
    CWnd* m_monitorWnd = nullptr;
    UINT m_receiveMsg = 0;
    UINT m_sendMsg = 0;
    COMMTIMEOUTS m_timeouts;

private:
    void CloseDevice();
};
