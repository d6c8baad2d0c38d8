// Reading, writing and the echo to a monitor window.
#include "serial/serial_port.h"

#include "classlib/cwnd.h"
#include "platform/window.h"

#include <algorithm>
#include <cstring>

int CSerialPort::Read(void* buffer, DWORD maximum)
{
    if (!m_isOpen)
        return kNotOpen;
    DWORD errors = 0;
    COMSTAT status {};
    // A device that cannot report its queue (gone, unplugged) has nothing to read.
    if (!ClearCommError(m_hPort, &errors, &status))
        return 0;
    const DWORD wanted = std::min(maximum, status.cbInQue);
    if (wanted == 0)
        return 0;

    DWORD count = 0;
    if (!ReadFile(m_hPort, buffer, wanted, &count, &m_readOverlapped) && GetLastError() == ERROR_IO_PENDING) {
        while (!GetOverlappedResult(m_hPort, &m_readOverlapped, &count, TRUE)) {
            if (GetLastError() != ERROR_IO_INCOMPLETE) {
                ClearCommError(m_hPort, &errors, &status);
                break;
            }
        }
    }
    count = std::min(count, wanted);
    Echo(m_receiveMsg, static_cast<const BYTE*>(buffer), count, false);
    return static_cast<int>(count);
}

int CSerialPort::ReadByte()
{
    if (!m_isOpen)
        return kNotOpen;
    BYTE byte = 0;
    return Read(&byte, 1) == 1 ? byte : kNothingRead;
}

BOOL CSerialPort::IsByteAvailable()
{
    if (!m_isOpen)
        return FALSE;
    DWORD errors = 0;
    COMSTAT status {};
    return ClearCommError(m_hPort, &errors, &status) && status.cbInQue > 0;
}

BOOL CSerialPort::Write(const void* buffer, DWORD count)
{
    DWORD written = 0;
    if (!WriteFile(m_hPort, buffer, count, &written, &m_writeOverlapped)) {
        if (GetLastError() != ERROR_IO_PENDING)
            return FALSE;
        // A failure or time-out while waiting still counts as written.
        while (!GetOverlappedResult(m_hPort, &m_writeOverlapped, &written, TRUE)
               && GetLastError() == ERROR_IO_INCOMPLETE) {
        }
    }
    // The echo shows what was handed over, up to the first NUL.
    Echo(m_sendMsg, static_cast<const BYTE*>(buffer), count, true);
    return TRUE;
}

BOOL CSerialPort::WriteString(LPCSTR text)
{
    if (!m_isOpen)
        return FALSE;
    const std::size_t length = text ? std::strlen(text) : 0;
    if (length == 0)
        return TRUE;
    return Write(text, static_cast<DWORD>(length));
}

BOOL CSerialPort::WriteByte(int value)
{
    if (!m_isOpen)
        return FALSE;
    const BYTE byte = static_cast<BYTE>(value & 0xFF);
    return Write(&byte, 1);
}

void CSerialPort::Echo(UINT message, const BYTE* bytes, DWORD count, bool stopAtNul)
{
    // The window is looked at before every byte: a handler may detach the monitor.
    for (DWORD i = 0; i < count && m_monitorWnd; ++i) {
        if (stopAtNul && bytes[i] == 0)
            break;
        // Sign-extended, as a char widened to the parameter: receivers use the low 8 bits.
        const auto wParam = static_cast<WPARAM>(static_cast<LPARAM>(static_cast<signed char>(bytes[i])));
        SendMessageA(m_monitorWnd->m_hWnd, message, wParam, 0);
    }
}
