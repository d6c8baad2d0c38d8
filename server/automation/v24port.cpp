#include "v24port.h"

#include "class_ids.h"
#include "monitor_attach.h"
#include "monitor_request.h"
#include "port_parameter_dlg.h"

#include "platform/base.h"
#include "platform/window.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <limits>
#include <string_view>

namespace {

using Clock = std::chrono::steady_clock;
namespace base = zendrik::base;

constexpr DWORD kReadChunk = 64 * 1024;

// The line-error bits of LineErrors from the driver's CE_ codes.
LONG lineErrorsOf(DWORD errors)
{
    LONG bits = 0;
    if (errors & CE_FRAME)
        bits |= 1;
    if (errors & CE_RXPARITY)
        bits |= 2;
    if (errors & (CE_OVERRUN | CE_RXOVER))
        bits |= 4;
    if (errors & CE_BREAK)
        bits |= 8;
    return bits;
}

VARIANT bytesResult(std::string_view bytes)
{
    VARIANT result;
    VariantInit(&result);
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(bytes.size()));
    if (!array)
        return result;  // out of memory: empty
    if (!bytes.empty())
        std::memcpy(array->pvData, bytes.data(), bytes.size());
    result.vt = VT_ARRAY | VT_UI1;
    result.parray = array;
    return result;
}

// A script's bytes: a byte array as it is, anything else as text in Windows-1252.
bool bytesOf(const VARIANT& value, std::string& bytes)
{
    if (value.vt == (VT_ARRAY | VT_UI1)) {
        SAFEARRAY* array = value.parray;
        if (!array) {
            bytes.clear();
            return true;
        }
        if (array->cDims != 1 || array->cbElements != 1)
            return false;
        bytes.assign(static_cast<const char*>(array->pvData), array->rgsabound[0].cElements);
        return true;
    }
    VARIANT text;
    VariantInit(&text);
    if (FAILED(VariantChangeType(&text, &value, 0, VT_BSTR)))
        return false;
    bytes = zendrik::automation::bstrToAnsi(text.bstrVal);
    VariantClear(&text);
    return true;
}

bool isMissing(const VARIANT& value)
{
    return value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND;
}

HRESULT refusePut(const char* what, LONG value)
{
    base::setLastErrorDetailf(ERROR_INVALID_PARAMETER, "%s %d cannot be set", what, static_cast<int>(value));
    return DISP_E_OVERFLOW;
}

void pumpMessages()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

LONG millisecondsUntil(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return static_cast<LONG>(std::clamp<long long>(left, 0, std::numeric_limits<LONG>::max()));
}

}  // namespace

IMPLEMENT_DYNCREATE(CV24Port, CCmdTarget)

BEGIN_MESSAGE_MAP(CV24Port, CCmdTarget)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CV24Port, CCmdTarget)
    DISP_PROPERTY_EX(CV24Port, "Port", GetPort, SetPort, VT_BSTR)
    DISP_PROPERTY_EX(CV24Port, "BaudRate", GetBaudRate, SetBaudRate, VT_I4)
    DISP_PROPERTY_EX(CV24Port, "DataBits", GetDataBits, SetDataBits, VT_I4)
    DISP_PROPERTY_EX(CV24Port, "Parity", GetParity, SetParity, VT_I4)
    DISP_PROPERTY_EX(CV24Port, "StopBits", GetStopBits, SetStopBits, VT_I4)
    DISP_PROPERTY_EX(CV24Port, "Handshake", GetHandshake, SetHandshake, VT_I4)
    DISP_PROPERTY_EX(CV24Port, "ReadTimeout", GetReadTimeout, SetReadTimeout, VT_I4)
    DISP_PROPERTY_EX(CV24Port, "WriteTimeout", GetWriteTimeout, SetWriteTimeout, VT_I4)
    DISP_PROPERTY_EX(CV24Port, "InterByteTimeout", GetInterByteTimeout, SetInterByteTimeout, VT_I4)
    DISP_PROPERTY_EX(CV24Port, "Dtr", GetDtr, SetDtr, VT_BOOL)
    DISP_PROPERTY_EX(CV24Port, "Rts", GetRts, SetRts, VT_BOOL)
    DISP_PROPERTY_EX(CV24Port, "Break", GetBreak, SetBreak, VT_BOOL)
    DISP_PROPERTY_READONLY(CV24Port, "Cts", GetCts, VT_BOOL)
    DISP_PROPERTY_READONLY(CV24Port, "Dsr", GetDsr, VT_BOOL)
    DISP_PROPERTY_READONLY(CV24Port, "Ring", GetRing, VT_BOOL)
    DISP_PROPERTY_READONLY(CV24Port, "CarrierDetect", GetCarrierDetect, VT_BOOL)
    DISP_PROPERTY_READONLY(CV24Port, "LineErrors", GetLineErrors, VT_I4)
    DISP_PROPERTY_READONLY(CV24Port, "IsOpen", GetIsOpen, VT_BOOL)
    DISP_PROPERTY_READONLY(CV24Port, "Connected", GetConnected, VT_BOOL)
    DISP_PROPERTY_EX(CV24Port, "AutoReopen", GetAutoReopen, SetAutoReopen, VT_BOOL)
    DISP_PROPERTY_READONLY(CV24Port, "BytesWaiting", GetBytesWaiting, VT_I4)
    DISP_PROPERTY_READONLY(CV24Port, "BytesToSend", GetBytesToSend, VT_I4)
    DISP_PROPERTY_READONLY(CV24Port, "Device", GetDevice, VT_BSTR)
    DISP_PROPERTY_READONLY(CV24Port, "ReadStatus", GetReadStatus, VT_I4)
    DISP_FUNCTION(CV24Port, "Open", Open, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CV24Port, "Close", Close, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Port, "Write", Write, VT_I4, VTS_VARIANT)
    DISP_FUNCTION(CV24Port, "Read", Read, VT_VARIANT, VTS_I4)
    DISP_FUNCTION(CV24Port, "ReadUntil", ReadUntil, VT_VARIANT, VTS_VARIANT_OPT VTS_VARIANT_OPT)
    DISP_FUNCTION(CV24Port, "WaitForInput", WaitForInput, VT_BOOL, VTS_I4)
    DISP_FUNCTION(CV24Port, "Flush", Flush, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CV24Port, "DiscardInput", DiscardInput, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Port, "DiscardOutput", DiscardOutput, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Port, "SendBreak", SendBreak, VT_BOOL, VTS_I4)
    DISP_FUNCTION(CV24Port, "CancelRead", CancelRead, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Port, "CancelWrite", CancelWrite, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Port, "ShowMonitor", ShowMonitor, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CV24Port, "CloseMonitor", CloseMonitor, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Port, "ParameterDialog", ParameterDialog, VT_BOOL, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CV24Port, CCmdTarget)
    INTERFACE_PART(CV24Port, zendrik::server::DIID_IV24Port, Dispatch)
END_INTERFACE_MAP()

CV24Port::CV24Port()
{
    EnableAutomation();
    AfxOleLockApp();
    LoadPortSettings(m_settings);
    m_port = "COM" + std::to_string(m_settings.port >= 0 && m_settings.port <= 3 ? m_settings.port + 1 : 1);
    // Manual events: a cancel stays set until the wait it ends has seen it.
    m_cancelRead = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    m_cancelWrite = CreateEventA(nullptr, TRUE, FALSE, nullptr);
}

CV24Port::~CV24Port()
{
    closeLine();
    CloseHandle(m_cancelRead);
    CloseHandle(m_cancelWrite);
    AfxOleUnlockApp();
}

// ---- The line.

bool CV24Port::openLine()
{
    const int number = zendrik::comm::comPortNumber(m_port);
    if (!m_channel.OpenDevice(m_port.c_str(), m_settings))
        return false;
    m_device = number ? zendrik::comm::portDevicePath(number) : m_port;
    if (!applyTimeouts()) {
        m_channel.CloseLine();
        return false;
    }
    applyLineLevels();
    m_connected = TRUE;
    return true;
}

void CV24Port::closeLine()
{
    if (!m_open)
        return;
    // A line lost and not reopened is closed already; its monitor goes all the same.
    if (!m_channel.Close())
        m_channel.DetachMonitor();
    m_open = FALSE;
    m_connected = FALSE;
    m_received.clear();
}

// DTR and RTS as the object holds them; the channel's configuration raised both.
void CV24Port::applyLineLevels()
{
    if (!m_dtr && m_settings.handshake != 3)
        EscapeCommFunction(m_channel.m_hPort, CLRDTR);
    if (!m_rts && m_settings.handshake != 2)
        EscapeCommFunction(m_channel.m_hPort, CLRRTS);
    if (m_break)
        SetCommBreak(m_channel.m_hPort);
}

// Reads never wait in the driver: the object waits itself. A write waits in the driver up
// to WriteTimeout (0 there means no limit, so a time-out of 0 asks for the shortest one).
bool CV24Port::applyTimeouts()
{
    COMMTIMEOUTS timeouts {};
    timeouts.ReadIntervalTimeout = 0xFFFFFFFF;  // MAXDWORD: take what is there
    timeouts.WriteTotalTimeoutConstant = m_writeTimeout < 0 ? 0 : std::max<LONG>(m_writeTimeout, 1);
    m_channel.m_timeouts = timeouts;
    return SetCommTimeouts(m_channel.m_hPort, &timeouts);
}

void CV24Port::noteLost()
{
    if (!m_connected)
        return;
    m_connected = FALSE;
    if (base::lastErrorDetail().empty())
        base::setLastErrorDetailf(GetLastError(), "%s: the device went away", m_device.c_str());
}

void CV24Port::checkLink()
{
    if (!m_open)
        return;
    if (m_connected) {
        DWORD errors = 0;
        COMSTAT status {};
        if (ClearCommError(m_channel.m_hPort, &errors, &status))
            m_lineErrors |= lineErrorsOf(errors);
        else
            noteLost();
    }
    if (!m_connected && m_autoReopen) {
        // Under the name it was opened by, so a link or by-id name follows its device.
        m_channel.CloseLine();
        const std::string received = std::move(m_received);
        if (openLine())
            m_received = received;
    }
}

bool CV24Port::usable()
{
    checkLink();
    if (m_open && m_connected)
        return true;
    if (!m_open)
        base::setLastErrorDetailf(ERROR_INVALID_HANDLE, "%s is not open", m_port.c_str());
    return false;
}

bool CV24Port::takeQueued(std::size_t wanted)
{
    DWORD errors = 0;
    COMSTAT status {};
    if (!ClearCommError(m_channel.m_hPort, &errors, &status)) {
        noteLost();
        return false;
    }
    m_lineErrors |= lineErrorsOf(errors);
    DWORD queued = status.cbInQue;
    char buffer[kReadChunk];
    while (queued > 0 && m_received.size() < wanted) {
        DWORD count = 0;
        const DWORD chunk = static_cast<DWORD>(std::min<std::size_t>(
            { queued, sizeof buffer, wanted - m_received.size() }));
        if (!ReadFile(m_channel.m_hPort, buffer, chunk, &count, &m_channel.m_readOverlapped)) {
            noteLost();
            return false;
        }
        if (count == 0)
            break;
        m_channel.Echo(m_channel.m_receiveMsg, reinterpret_cast<const BYTE*>(buffer), count, false);
        m_received.append(buffer, count);
        queued -= std::min(queued, count);
    }
    return true;
}

CV24Port::Wake CV24Port::waitForPort(HANDLE cancel, LONG ms)
{
    const HANDLE handles[2] = {m_channel.m_hPort, cancel};
    const DWORD timeout = ms < 0 ? INFINITE : static_cast<DWORD>(ms);
    const DWORD woke = MsgWaitForMultipleObjects(2, handles, FALSE, timeout, QS_ALLINPUT);
    switch (woke) {
    case WAIT_OBJECT_0: return Wake::Port;
    case WAIT_OBJECT_0 + 1: return Wake::Cancelled;
    case WAIT_OBJECT_0 + 2:
        pumpMessages();
        return Wake::Port;  // the caller looks again and waits on for the rest of its time
    case WAIT_TIMEOUT: return Wake::TimedOut;
    default: return Wake::Failed;
    }
}

// ---- Properties.

CString CV24Port::GetPort() { return CString(std::string_view(m_port)); }

HRESULT CV24Port::SetPort(LPCTSTR port)
{
    const std::string name = port ? port : "";
    if (name.empty()) {
        base::setLastErrorDetail(ERROR_INVALID_PARAMETER, "an empty port name cannot be set");
        return DISP_E_OVERFLOW;
    }
    const bool wasOpen = m_open;
    if (wasOpen)
        closeLine();
    m_port = name;
    if (wasOpen)
        Open();
    return S_OK;
}

LONG CV24Port::GetBaudRate() { return static_cast<LONG>(m_settings.baudRate); }
LONG CV24Port::GetDataBits() { return m_settings.byteSize; }
LONG CV24Port::GetParity() { return m_settings.parity; }
LONG CV24Port::GetStopBits() { return m_settings.stopBits; }
LONG CV24Port::GetHandshake() { return m_settings.handshake; }

HRESULT CV24Port::applySettings(const PortSettings& wanted)
{
    checkLink();
    if (!m_open || !m_connected) {
        m_settings = wanted;
        return S_OK;
    }
    const PortSettings previous = m_settings;
    m_channel.m_settings = wanted;
    if (!m_channel.Configure()) {
        const DWORD error = GetLastError();
        const std::string detail = base::lastErrorDetail();
        m_channel.m_settings = previous;
        m_channel.Configure();
        applyLineLevels();
        base::setLastErrorDetail(error, detail);
        return DISP_E_OVERFLOW;
    }
    m_settings = wanted;
    applyLineLevels();
    return S_OK;
}

HRESULT CV24Port::SetBaudRate(LONG rate)
{
    if (rate <= 0)
        return refusePut("a rate of", rate);
    PortSettings wanted = m_settings;
    wanted.baudRate = static_cast<DWORD>(rate);
    return applySettings(wanted);
}

HRESULT CV24Port::SetDataBits(LONG bits)
{
    if (bits < 5 || bits > 8)
        return refusePut("data bits", bits);
    PortSettings wanted = m_settings;
    wanted.byteSize = static_cast<BYTE>(bits);
    return applySettings(wanted);
}

HRESULT CV24Port::SetParity(LONG parity)
{
    if (parity < 0 || parity > 4)
        return refusePut("parity", parity);
    PortSettings wanted = m_settings;
    wanted.parity = static_cast<BYTE>(parity);
    return applySettings(wanted);
}

HRESULT CV24Port::SetStopBits(LONG stopBits)
{
    if (stopBits < 0 || stopBits > 2)
        return refusePut("stop bits code", stopBits);
    PortSettings wanted = m_settings;
    wanted.stopBits = static_cast<BYTE>(stopBits);
    return applySettings(wanted);
}

HRESULT CV24Port::SetHandshake(LONG handshake)
{
    if (handshake < 0 || handshake > 3)
        return refusePut("handshake", handshake);
    PortSettings wanted = m_settings;
    wanted.handshake = static_cast<BYTE>(handshake);
    return applySettings(wanted);
}

LONG CV24Port::GetReadTimeout() { return m_readTimeout; }
LONG CV24Port::GetWriteTimeout() { return m_writeTimeout; }
LONG CV24Port::GetInterByteTimeout() { return m_interByteTimeout; }

HRESULT CV24Port::SetReadTimeout(LONG ms)
{
    if (ms < -1)
        return refusePut("a read time-out of", ms);
    m_readTimeout = ms;
    return S_OK;
}

HRESULT CV24Port::SetWriteTimeout(LONG ms)
{
    if (ms < -1)
        return refusePut("a write time-out of", ms);
    const LONG previous = m_writeTimeout;
    m_writeTimeout = ms;
    if (m_open && m_connected && !applyTimeouts()) {
        m_writeTimeout = previous;
        applyTimeouts();
        return DISP_E_OVERFLOW;
    }
    return S_OK;
}

HRESULT CV24Port::SetInterByteTimeout(LONG ms)
{
    if (ms < -1)
        return refusePut("an inter-byte time-out of", ms);
    m_interByteTimeout = ms;
    return S_OK;
}

BOOL CV24Port::GetDtr() { return m_dtr; }
BOOL CV24Port::GetRts() { return m_rts; }
BOOL CV24Port::GetBreak() { return m_break; }

HRESULT CV24Port::SetDtr(BOOL high)
{
    high = high ? TRUE : FALSE;
    checkLink();
    if (m_open && m_connected) {
        if (m_settings.handshake == 3) {
            base::setLastErrorDetail(ERROR_INVALID_FUNCTION, "DTR is driven by the DTR/DSR handshake");
            return S_OK;
        }
        if (!EscapeCommFunction(m_channel.m_hPort, high ? SETDTR : CLRDTR))
            return S_OK;  // a line without modem lines: no effect, the detail says why
    }
    m_dtr = high;
    return S_OK;
}

HRESULT CV24Port::SetRts(BOOL high)
{
    high = high ? TRUE : FALSE;
    checkLink();
    if (m_open && m_connected) {
        if (m_settings.handshake == 2) {
            base::setLastErrorDetail(ERROR_INVALID_FUNCTION, "RTS is driven by the RTS/CTS handshake");
            return S_OK;
        }
        if (!EscapeCommFunction(m_channel.m_hPort, high ? SETRTS : CLRRTS))
            return S_OK;
    }
    m_rts = high;
    return S_OK;
}

HRESULT CV24Port::SetBreak(BOOL on)
{
    on = on ? TRUE : FALSE;
    checkLink();
    if (m_open && m_connected && !(on ? SetCommBreak(m_channel.m_hPort) : ClearCommBreak(m_channel.m_hPort)))
        return S_OK;
    m_break = on;
    return S_OK;
}

bool CV24Port::modemStatus(DWORD& status)
{
    status = 0;
    if (!usable())
        return false;
    if (GetCommModemStatus(m_channel.m_hPort, &status))
        return true;
    // A line without modem lines keeps its detail and stays connected; a gone one is lost.
    const DWORD error = GetLastError();
    const std::string detail = base::lastErrorDetail();
    DWORD errors = 0;
    COMSTAT queue {};
    if (!ClearCommError(m_channel.m_hPort, &errors, &queue))
        noteLost();
    else
        base::setLastErrorDetail(error, detail);
    return false;
}

BOOL CV24Port::GetCts()
{
    DWORD status = 0;
    return modemStatus(status) && (status & MS_CTS_ON);
}

BOOL CV24Port::GetDsr()
{
    DWORD status = 0;
    return modemStatus(status) && (status & MS_DSR_ON);
}

BOOL CV24Port::GetRing()
{
    DWORD status = 0;
    return modemStatus(status) && (status & MS_RING_ON);
}

BOOL CV24Port::GetCarrierDetect()
{
    DWORD status = 0;
    return modemStatus(status) && (status & MS_RLSD_ON);
}

LONG CV24Port::GetLineErrors()
{
    checkLink();
    if (m_open && m_connected) {
        DWORD errors = 0;
        COMSTAT status {};
        if (ClearCommError(m_channel.m_hPort, &errors, &status))
            m_lineErrors |= lineErrorsOf(errors);
        else
            noteLost();
    }
    return std::exchange(m_lineErrors, 0);
}

BOOL CV24Port::GetIsOpen() { return m_open; }

BOOL CV24Port::GetConnected()
{
    checkLink();
    return m_open && m_connected;
}

BOOL CV24Port::GetAutoReopen() { return m_autoReopen; }

HRESULT CV24Port::SetAutoReopen(BOOL on)
{
    m_autoReopen = on ? TRUE : FALSE;
    return S_OK;
}

LONG CV24Port::GetBytesWaiting()
{
    // A script polls this: one look at the line serves as the link check and the count.
    if (m_open && m_connected) {
        DWORD errors = 0;
        COMSTAT status {};
        if (ClearCommError(m_channel.m_hPort, &errors, &status)) {
            m_lineErrors |= lineErrorsOf(errors);
            return static_cast<LONG>(std::min<std::size_t>(m_received.size() + status.cbInQue, std::numeric_limits<LONG>::max()));
        }
        noteLost();
    }
    if (!usable())
        return static_cast<LONG>(std::min<std::size_t>(m_received.size(), std::numeric_limits<LONG>::max()));
    DWORD errors = 0;
    COMSTAT status {};
    if (!ClearCommError(m_channel.m_hPort, &errors, &status)) {
        noteLost();
        return static_cast<LONG>(m_received.size());
    }
    m_lineErrors |= lineErrorsOf(errors);
    return static_cast<LONG>(std::min<std::size_t>(m_received.size() + status.cbInQue, std::numeric_limits<LONG>::max()));
}

LONG CV24Port::GetBytesToSend()
{
    if (!usable())
        return 0;
    DWORD errors = 0;
    COMSTAT status {};
    if (!ClearCommError(m_channel.m_hPort, &errors, &status)) {
        noteLost();
        return 0;
    }
    m_lineErrors |= lineErrorsOf(errors);
    return static_cast<LONG>(status.cbOutQue);
}

CString CV24Port::GetDevice()
{
    if (m_open)
        return CString(std::string_view(m_device));
    const int number = zendrik::comm::comPortNumber(m_port);
    return CString(std::string_view(number ? zendrik::comm::portDevicePath(number) : m_port));
}

LONG CV24Port::GetReadStatus() { return m_readStatus; }

// ---- Methods.

BOOL CV24Port::Open()
{
    if (m_open)
        closeLine();
    if (!openLine())
        return FALSE;
    m_open = TRUE;
    m_received.clear();
    m_lineErrors = 0;
    // As for the classic objects: a monitor the user asked for from outside the script.
    if (const int number = zendrik::comm::comPortNumber(m_port); number && zendrik::ui::monitorRequestedFor(number - 1))
        ShowMonitor();
    return TRUE;
}

void CV24Port::Close() { closeLine(); }

LONG CV24Port::Write(const VARIANT& data)
{
    std::string bytes;
    if (!bytesOf(data, bytes)) {
        base::setLastErrorDetail(ERROR_INVALID_PARAMETER, "Write takes a byte array or a text");
        return -1;
    }
    if (!usable())
        return -1;
    if (bytes.size() > std::numeric_limits<LONG>::max()) {
        base::setLastErrorDetail(ERROR_INVALID_PARAMETER, "more than 2 GiB in one Write");
        return -1;
    }
    ResetEvent(m_cancelWrite);
    OVERLAPPED& overlapped = m_channel.m_writeOverlapped;
    DWORD written = 0;
    const auto count = static_cast<DWORD>(bytes.size());
    if (!WriteFile(m_channel.m_hPort, bytes.data(), count, &written, &overlapped)) {
        if (GetLastError() != ERROR_IO_PENDING) {
            noteLost();
            return -1;
        }
        for (;;) {
            const Wake wake = waitForPort(m_cancelWrite, -1);
            if (wake == Wake::Cancelled) {
                GetOverlappedResult(m_channel.m_hPort, &overlapped, &written, FALSE);
                PurgeComm(m_channel.m_hPort, PURGE_TXABORT);
                ResetEvent(m_cancelWrite);
                base::setLastErrorDetail(ERROR_OPERATION_ABORTED, "the write was cancelled");
                break;
            }
            if (GetOverlappedResult(m_channel.m_hPort, &overlapped, &written, FALSE))
                break;
            if (GetLastError() != ERROR_IO_INCOMPLETE || wake == Wake::Failed) {
                noteLost();
                break;
            }
        }
    }
    written = std::min(written, count);
    m_channel.Echo(m_channel.m_sendMsg, reinterpret_cast<const BYTE*>(bytes.data()), written, false);
    return static_cast<LONG>(written);
}

VARIANT CV24Port::Read(LONG count)
{
    if (count < 0) {
        base::setLastErrorDetailf(ERROR_INVALID_PARAMETER, "Read of %d bytes", static_cast<int>(count));
        m_readStatus = kReadComplete;
        return bytesResult({});
    }
    return readUntil(nullptr, static_cast<std::size_t>(count));
}

VARIANT CV24Port::ReadUntil(const VARIANT& terminator, const VARIANT& maxCount)
{
    std::string until = "\n";
    if (!isMissing(terminator) && !bytesOf(terminator, until)) {
        base::setLastErrorDetail(ERROR_INVALID_PARAMETER, "ReadUntil's terminator is a byte array or a text");
        m_readStatus = kReadComplete;
        return bytesResult({});
    }
    std::size_t maximum = std::numeric_limits<std::size_t>::max();
    if (!isMissing(maxCount)) {
        VARIANT number;
        VariantInit(&number);
        if (FAILED(VariantChangeType(&number, &maxCount, 0, VT_I4)) || number.lVal < 0) {
            base::setLastErrorDetail(ERROR_INVALID_PARAMETER, "ReadUntil's maxCount is a count of bytes");
            m_readStatus = kReadComplete;
            return bytesResult({});
        }
        maximum = static_cast<std::size_t>(number.lVal);
    }
    return readUntil(until.empty() ? nullptr : &until, maximum);
}

// Reads until `terminator` (null: none) has come, `maximum` bytes have or the time-outs end
// the wait; bytes behind the terminator stay for the next read.
VARIANT CV24Port::readUntil(const std::string* terminator, std::size_t maximum)
{
    if (!usable()) {
        m_readStatus = kReadPortLost;
        std::string rest = std::exchange(m_received, {});  // what came before the loss is the script's
        return bytesResult(rest.substr(0, std::min(rest.size(), maximum)));
    }
    ResetEvent(m_cancelRead);
    const auto start = Clock::now();
    const std::optional<Clock::time_point> deadline =
        m_readTimeout < 0 ? std::nullopt : std::optional(start + std::chrono::milliseconds(m_readTimeout));
    std::size_t searched = 0;  // where the terminator search goes on from
    std::size_t seen = m_received.size();
    auto lastByte = start;
    LONG status = kReadTimedOut;
    std::size_t take = 0;
    for (;;) {
        // A terminator is looked for one chunk at a time, so an endless stream without one
        // is not all taken into memory at once.
        bool alive = true;
        for (std::size_t from = searched;;) {
            const std::size_t before = m_received.size();
            if (terminator && m_received.find(*terminator, from >= terminator->size() ? from - terminator->size() + 1 : 0)
                                  != std::string::npos)
                break;  // what was taken before already ends the read
            alive = takeQueued(terminator ? std::min(maximum, before + kReadChunk) : maximum);
            if (!alive || !terminator || m_received.size() == before || m_received.size() >= maximum)
                break;
            from = before;
        }
        if (m_received.size() > seen) {
            lastByte = Clock::now();
            seen = m_received.size();
        }
        if (terminator) {
            const std::size_t from = searched >= terminator->size() ? searched - terminator->size() + 1 : 0;
            const std::size_t at = m_received.find(*terminator, from);
            if (at != std::string::npos && at + terminator->size() <= maximum) {
                take = at + terminator->size();
                status = kReadComplete;
                break;
            }
            searched = m_received.size();
        }
        if (m_received.size() >= maximum) {
            take = maximum;
            status = kReadComplete;
            break;
        }
        if (!alive) {
            status = kReadPortLost;
            break;
        }
        LONG wait = deadline ? millisecondsUntil(*deadline) : -1;
        if (m_interByteTimeout > 0 && !m_received.empty()) {
            const LONG gap = millisecondsUntil(lastByte + std::chrono::milliseconds(m_interByteTimeout));
            wait = wait < 0 ? gap : std::min(wait, gap);
        }
        if (wait == 0)
            break;  // timed out
        const Wake wake = waitForPort(m_cancelRead, wait);
        if (wake == Wake::Cancelled) {
            ResetEvent(m_cancelRead);
            status = kReadCancelled;
            break;
        }
        if (wake == Wake::Failed) {
            status = kReadPortLost;
            noteLost();
            break;
        }
    }
    if (status != kReadComplete)
        take = std::min(m_received.size(), maximum);
    m_readStatus = status;
    VARIANT result = bytesResult(std::string_view(m_received).substr(0, take));
    m_received.erase(0, take);
    return result;
}

BOOL CV24Port::WaitForInput(LONG timeout)
{
    if (!usable())
        return FALSE;
    ResetEvent(m_cancelRead);
    const std::optional<Clock::time_point> deadline =
        timeout < 0 ? std::nullopt : std::optional(Clock::now() + std::chrono::milliseconds(timeout));
    for (;;) {
        if (!takeQueued(1))
            return !m_received.empty();
        if (!m_received.empty())
            return TRUE;
        const LONG wait = deadline ? millisecondsUntil(*deadline) : -1;
        if (wait == 0)
            return FALSE;
        const Wake wake = waitForPort(m_cancelRead, wait);
        if (wake == Wake::Cancelled) {
            ResetEvent(m_cancelRead);
            return FALSE;
        }
        if (wake == Wake::Failed) {
            noteLost();
            return FALSE;
        }
    }
}

BOOL CV24Port::Flush()
{
    if (!usable())
        return FALSE;
    // An empty write finishes when everything before it has left the driver.
    const BYTE none = 0;
    ResetEvent(m_cancelWrite);
    OVERLAPPED& overlapped = m_channel.m_writeOverlapped;
    DWORD written = 0;
    if (WriteFile(m_channel.m_hPort, &none, 0, &written, &overlapped))
        return TRUE;
    if (GetLastError() != ERROR_IO_PENDING) {
        noteLost();
        return FALSE;
    }
    for (;;) {
        const Wake wake = waitForPort(m_cancelWrite, -1);
        if (wake == Wake::Cancelled) {
            PurgeComm(m_channel.m_hPort, PURGE_TXABORT);
            ResetEvent(m_cancelWrite);
            base::setLastErrorDetail(ERROR_OPERATION_ABORTED, "the flush was cancelled");
            return FALSE;
        }
        if (GetOverlappedResult(m_channel.m_hPort, &overlapped, &written, FALSE))
            return TRUE;
        if (GetLastError() != ERROR_IO_INCOMPLETE || wake == Wake::Failed) {
            noteLost();
            return FALSE;
        }
    }
}

void CV24Port::DiscardInput()
{
    m_received.clear();
    if (usable())
        PurgeComm(m_channel.m_hPort, PURGE_RXCLEAR);
}

void CV24Port::DiscardOutput()
{
    if (usable())
        PurgeComm(m_channel.m_hPort, PURGE_TXCLEAR);
}

BOOL CV24Port::SendBreak(LONG ms)
{
    if (ms < 0) {
        base::setLastErrorDetailf(ERROR_INVALID_PARAMETER, "a break of %d ms", static_cast<int>(ms));
        return FALSE;
    }
    if (!usable() || !SetCommBreak(m_channel.m_hPort))
        return FALSE;
    // The thread's windows stay alive while the line is held.
    const auto end = Clock::now() + std::chrono::milliseconds(ms);
    for (LONG left = ms; left > 0; left = millisecondsUntil(end)) {
        if (MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(left), QS_ALLINPUT) == WAIT_OBJECT_0)
            pumpMessages();
    }
    return m_break ? TRUE : ClearCommBreak(m_channel.m_hPort);
}

void CV24Port::CancelRead() { SetEvent(m_cancelRead); }

void CV24Port::CancelWrite() { SetEvent(m_cancelWrite); }

BOOL CV24Port::ShowMonitor()
{
    zendrik::ui::MonitorOptions options;
    options.caption = m_port + " traffic";
    return zendrik::ui::AttachMonitor(m_channel, options) != nullptr;
}

void CV24Port::CloseMonitor() { m_channel.DetachMonitor(); }

BOOL CV24Port::ParameterDialog()
{
    CPortParameterDlg dialog(nullptr);
    dialog.FromPort(m_settings, m_port);
    if (dialog.DoModal() != IDOK)
        return FALSE;
    PortSettings wanted = m_settings;
    std::string port = m_port;
    dialog.ToPort(wanted, port);
    if (port != m_port)
        SetPort(port.c_str());
    return SUCCEEDED(applySettings(wanted));
}
