// Opening, configuring and closing the channel.
#include "serial/serial_port.h"

#include "classlib/cobject.h"

#include <utility>

namespace {

constexpr DWORD kPurgeAll = PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR;
constexpr LPCSTR kPortNames[] = { "COM1", "COM2", "COM3", "COM4" };

}  // namespace

CSerialPort::CSerialPort()
    : m_timeouts { 200, 60, 1000, 60, 1000 }
{
}

CSerialPort::~CSerialPort()
{
    Close();
    delete std::exchange(m_monitor, nullptr);
}

BOOL CSerialPort::Open(const PortSettings& settings)
{
    m_settings = settings;
    if (settings.port < 0 || settings.port > 3) {
        // The index comes from the profile's "Port" key (the dialog offers only 0..3), so the
        // words name it: a hand-edited profile is the usual cause.
        zendrik::base::setLastErrorDetailf(ERROR_FILE_NOT_FOUND,
            "the stored port \"Port\"=%d (section [Zendrik] of the profile) names no port: 0..3 are COM1..COM4",
            static_cast<int>(settings.port));
        return FALSE;
    }
    return OpenDevice(kPortNames[settings.port], settings);
}

BOOL CSerialPort::OpenDevice(LPCSTR name, const PortSettings& settings)
{
    m_settings = settings;
    if (m_isOpen)
        Close();

    m_isOpen = FALSE;
    m_hPort = CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                          OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (m_hPort == INVALID_HANDLE_VALUE) {
        m_hPort = nullptr;
        return FALSE;
    }
    if (!SetCommMask(m_hPort, EV_RXCHAR) || !SetupComm(m_hPort, m_settings.rxQueueSize, m_settings.txQueueSize)
        || !PurgeComm(m_hPort, kPurgeAll) || !SetCommTimeouts(m_hPort, &m_timeouts) || !Configure()) {
        CloseDevice();
        return FALSE;
    }

    m_isOpen = TRUE;
    EscapeCommFunction(m_hPort, SETDTR);
    m_readOverlapped.Offset = m_readOverlapped.OffsetHigh = 0;
    m_writeOverlapped.Offset = m_writeOverlapped.OffsetHigh = 0;
    m_readOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_readOverlapped.hEvent) {
        m_isOpen = FALSE;
        CloseDevice();
        return FALSE;
    }
    m_writeOverlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_writeOverlapped.hEvent) {
        m_isOpen = FALSE;
        CloseDevice();
        CloseHandle(std::exchange(m_readOverlapped.hEvent, nullptr));
        return FALSE;
    }
    return TRUE;
}

void CSerialPort::CloseDevice()
{
    CloseHandle(m_hPort);
    m_hPort = nullptr;
}

BOOL CSerialPort::Configure()
{
    DCB dcb {};
    dcb.DCBlength = sizeof(DCB);
    if (!GetCommState(m_hPort, &dcb))
        return FALSE;

    dcb.BaudRate = m_settings.baudRate;
    dcb.ByteSize = m_settings.byteSize;
    dcb.Parity = m_settings.parity;
    dcb.StopBits = m_settings.stopBits;

    // DTR and RTS are on while the port is open; the line of the chosen hardware handshake
    // follows the input flow control, and output waits for its partner line.
    dcb.fOutxCtsFlow = m_settings.handshake == 2;
    dcb.fOutxDsrFlow = m_settings.handshake == 3;
    dcb.fDtrControl = m_settings.handshake == 3 ? DTR_CONTROL_HANDSHAKE : DTR_CONTROL_ENABLE;
    dcb.fRtsControl = m_settings.handshake == 2 ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
    dcb.fOutX = m_settings.handshake == 1;
    dcb.fInX = m_settings.handshake == 1;

    dcb.fBinary = 1;
    dcb.fParity = 1;
    dcb.XonChar = 0x11;
    dcb.XoffChar = 0x13;
    dcb.XonLim = static_cast<WORD>(m_settings.rxQueueSize / 10);
    dcb.XoffLim = static_cast<WORD>(m_settings.rxQueueSize / 10);
    return SetCommState(m_hPort, &dcb);
}

BOOL CSerialPort::Close()
{
    if (!CloseLine())
        return FALSE;
    if (m_monitor)
        DetachMonitor();
    return TRUE;
}

BOOL CSerialPort::CloseLine()
{
    if (!m_isOpen)
        return FALSE;
    m_isOpen = FALSE;
    SetCommMask(m_hPort, 0);
    EscapeCommFunction(m_hPort, CLRDTR);
    PurgeComm(m_hPort, kPurgeAll);
    CloseDevice();
    CloseHandle(std::exchange(m_readOverlapped.hEvent, nullptr));
    CloseHandle(std::exchange(m_writeOverlapped.hEvent, nullptr));
    return TRUE;
}

void CSerialPort::DetachMonitor()
{
    m_sendMsg = 0;
    m_receiveMsg = 0;
    m_monitorWnd = nullptr;
    // Cleared before the delete: the monitor's destructor may come back here.
    delete std::exchange(m_monitor, nullptr);
}

void CSerialPort::AttachMonitor(CObject* monitor, CWnd* window, UINT receiveMsg, UINT sendMsg)
{
    if (m_monitor != monitor)
        DetachMonitor();
    m_monitor = monitor;
    m_monitorWnd = window;
    m_receiveMsg = receiveMsg;
    m_sendMsg = sendMsg;
}
