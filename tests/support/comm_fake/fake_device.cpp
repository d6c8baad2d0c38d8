#include "fake_device.h"

#include <algorithm>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <array>
#include <utility>

namespace zendrik::comm {

namespace {

std::mutex g_routeMutex;
std::array<std::shared_ptr<FakePort>, 5> g_routes;

}  // namespace

const char* commOpName(CommOp op)
{
    switch (op) {
    case CommOp::CreateFile: return "CreateFile";
    case CommOp::SetCommMask: return "SetCommMask";
    case CommOp::SetupComm: return "SetupComm";
    case CommOp::PurgeComm: return "PurgeComm";
    case CommOp::SetCommTimeouts: return "SetCommTimeouts";
    case CommOp::GetCommTimeouts: return "GetCommTimeouts";
    case CommOp::GetCommState: return "GetCommState";
    case CommOp::SetCommState: return "SetCommState";
    case CommOp::EscapeCommFunction: return "EscapeCommFunction";
    case CommOp::ClearCommError: return "ClearCommError";
    case CommOp::ReadFile: return "ReadFile";
    case CommOp::WriteFile: return "WriteFile";
    case CommOp::GetOverlappedResult: return "GetOverlappedResult";
    case CommOp::CloseHandle: return "CloseHandle";
    case CommOp::GetCommModemStatus: return "GetCommModemStatus";
    }
    return "?";
}

// ---------------------------------------------------------------------------------------------
// The script and the record.

FakePort::FakePort()
    : m_wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK))
{
    m_dcb.DCBlength = sizeof(DCB);
    m_dcb.fBinary = 1;
    m_dcb.BaudRate = 9600;
    m_dcb.ByteSize = 8;
    m_dcb.fDtrControl = DTR_CONTROL_ENABLE;
    m_dcb.fRtsControl = RTS_CONTROL_ENABLE;
    m_dcb.XonChar = 0x11;
    m_dcb.XoffChar = 0x13;
}

void FakePort::fail(CommOp op, DWORD error, int times)
{
    std::lock_guard lock(m_mutex);
    m_failures[op] = { error, times };
}

void FakePort::clearFailures()
{
    std::lock_guard lock(m_mutex);
    m_failures.clear();
}

void FakePort::pend(CommOp op, Pending script)
{
    std::lock_guard lock(m_mutex);
    m_scripts[op].push_back(script);
}

void FakePort::setState(const DCB& dcb)
{
    std::lock_guard lock(m_mutex);
    m_dcb = dcb;
}

FakePort::~FakePort()
{
    if (m_wakeFd >= 0)
        close(m_wakeFd);
}

void FakePort::wake()
{
    const std::uint64_t one = 1;
    if (m_wakeFd >= 0 && ::write(m_wakeFd, &one, sizeof one) < 0) {
        // the counter is full: a wake-up is pending anyway
    }
}

void FakePort::queueInput(std::string_view bytes)
{
    {
        std::lock_guard lock(m_mutex);
        m_input.append(bytes);
    }
    wake();
}

std::string FakePort::takeOutput()
{
    std::lock_guard lock(m_mutex);
    return std::exchange(m_output, {});
}

void FakePort::setModemStatus(DWORD status)
{
    {
        std::lock_guard lock(m_mutex);
        m_modemStatus = status;
    }
    wake();
}

void FakePort::addLineErrors(DWORD errors)
{
    {
        std::lock_guard lock(m_mutex);
        m_lineErrors |= errors;
    }
    wake();
}

void FakePort::removeModemLines()
{
    std::lock_guard lock(m_mutex);
    m_modemLines = false;
}

std::vector<FakeCall> FakePort::calls() const
{
    std::lock_guard lock(m_mutex);
    return m_calls;
}

std::vector<CommOp> FakePort::ops() const
{
    std::lock_guard lock(m_mutex);
    std::vector<CommOp> ops;
    for (const auto& call : m_calls)
        ops.push_back(call.op);
    return ops;
}

void FakePort::clearCalls()
{
    std::lock_guard lock(m_mutex);
    m_calls.clear();
}

bool FakePort::isOpen() const
{
    std::lock_guard lock(m_mutex);
    return m_open;
}

bool FakePort::dtrHigh() const
{
    std::lock_guard lock(m_mutex);
    return m_dtr;
}

bool FakePort::rtsHigh() const
{
    std::lock_guard lock(m_mutex);
    return m_rts;
}

bool FakePort::breakOn() const
{
    std::lock_guard lock(m_mutex);
    return m_break;
}

std::optional<DWORD> FakePort::takeFailure(CommOp op)
{
    auto it = m_failures.find(op);
    if (it == m_failures.end())
        return std::nullopt;
    const DWORD error = it->second.first;
    if (it->second.second > 0 && --it->second.second == 0)
        m_failures.erase(it);
    return error;
}

BOOL FakePort::record(FakeCall call)
{
    const BOOL result = call.result;
    const DWORD error = call.error;
    m_calls.push_back(std::move(call));
    if (!result)
        SetLastError(error);
    return result;
}

// ---------------------------------------------------------------------------------------------
// Routes.

namespace {

bool openRouted(int number, std::unique_ptr<Device>& device, DWORD& error)
{
    std::shared_ptr<FakePort> port;
    {
        std::lock_guard lock(g_routeMutex);
        if (number >= 1 && number <= 4)
            port = g_routes[static_cast<std::size_t>(number)];
    }
    if (!port)
        return false;
    device = FakeDevice::open(std::move(port), error);
    return true;
}

}  // namespace

FakeRoute::FakeRoute(std::string_view comName, std::shared_ptr<FakePort> port)
    : m_number(comPortNumber(comName))
{
    std::lock_guard lock(g_routeMutex);
    g_routes[static_cast<std::size_t>(m_number)] = std::move(port);
    setDeviceSource(&openRouted);
}

FakeRoute::~FakeRoute()
{
    std::lock_guard lock(g_routeMutex);
    g_routes[static_cast<std::size_t>(m_number)].reset();
}


// ---------------------------------------------------------------------------------------------
// The device.

namespace {

FakeCall succeeded(CommOp op, DWORD value = 0, DWORD value2 = 0)
{
    FakeCall call;
    call.op = op;
    call.result = TRUE;
    call.value = value;
    call.value2 = value2;
    return call;
}

// Turns `call` into a failure with `error`.
FakeCall& failed(FakeCall& call, DWORD error)
{
    call.result = FALSE;
    call.error = error;
    return call;
}

}  // namespace

FakeDevice::FakeDevice(std::shared_ptr<FakePort> port)
    : m_port(std::move(port))
{
}

std::unique_ptr<FakeDevice> FakeDevice::open(std::shared_ptr<FakePort> port, DWORD& error)
{
    std::lock_guard lock(port->m_mutex);
    FakeCall call = succeeded(CommOp::CreateFile);
    if (const auto failure = port->takeFailure(CommOp::CreateFile))
        failed(call, *failure);
    else if (port->m_open)
        failed(call, ERROR_ACCESS_DENIED);
    if (!port->record(call)) {
        error = call.error;
        return nullptr;
    }
    port->m_open = true;
    port->m_dtr = port->m_rts = port->m_modemLines;  // as a Linux line raises DTR and RTS at open
    return std::unique_ptr<FakeDevice>(new FakeDevice(std::move(port)));
}

FakeDevice::~FakeDevice()
{
    std::lock_guard lock(m_port->m_mutex);
    m_port->m_open = false;
    m_port->m_dtr = m_port->m_rts = m_port->m_break = false;
    m_port->m_transfers.clear();
    m_port->record(succeeded(CommOp::CloseHandle));
}

BOOL FakeDevice::setMask(DWORD mask)
{
    std::lock_guard lock(m_port->m_mutex);
    FakeCall call = succeeded(CommOp::SetCommMask, mask);
    if (const auto failure = m_port->takeFailure(call.op))
        return m_port->record(failed(call, *failure));
    Device::setMask(mask);
    return m_port->record(call);
}

BOOL FakeDevice::setupQueues(DWORD inQueue, DWORD outQueue)
{
    std::lock_guard lock(m_port->m_mutex);
    FakeCall call = succeeded(CommOp::SetupComm, inQueue, outQueue);
    if (const auto failure = m_port->takeFailure(call.op))
        return m_port->record(failed(call, *failure));
    Device::setupQueues(inQueue, outQueue);
    return m_port->record(call);
}

BOOL FakeDevice::purge(DWORD flags)
{
    std::lock_guard lock(m_port->m_mutex);
    FakeCall call = succeeded(CommOp::PurgeComm, flags);
    if (const auto failure = m_port->takeFailure(call.op))
        return m_port->record(failed(call, *failure));
    if (flags & PURGE_RXCLEAR)
        m_port->m_input.clear();
    return m_port->record(call);
}

BOOL FakeDevice::setTimeouts(const COMMTIMEOUTS& timeouts)
{
    std::lock_guard lock(m_port->m_mutex);
    FakeCall call = succeeded(CommOp::SetCommTimeouts);
    call.timeouts = timeouts;
    if (const auto failure = m_port->takeFailure(call.op))
        return m_port->record(failed(call, *failure));
    Device::setTimeouts(timeouts);
    return m_port->record(call);
}

BOOL FakeDevice::getTimeouts(COMMTIMEOUTS& timeouts)
{
    std::lock_guard lock(m_port->m_mutex);
    FakeCall call = succeeded(CommOp::GetCommTimeouts);
    if (const auto failure = m_port->takeFailure(call.op))
        return m_port->record(failed(call, *failure));
    Device::getTimeouts(timeouts);
    call.timeouts = timeouts;
    return m_port->record(call);
}

BOOL FakeDevice::getState(DCB& dcb)
{
    std::lock_guard lock(m_port->m_mutex);
    FakeCall call = succeeded(CommOp::GetCommState);
    if (const auto failure = m_port->takeFailure(call.op))
        return m_port->record(failed(call, *failure));
    dcb = m_port->m_dcb;
    call.dcb = dcb;
    return m_port->record(call);
}

BOOL FakeDevice::setState(const DCB& dcb)
{
    std::lock_guard lock(m_port->m_mutex);
    FakeCall call = succeeded(CommOp::SetCommState);
    call.dcb = dcb;
    call.line = lineFromDcb(dcb);
    if (const auto failure = m_port->takeFailure(call.op))
        return m_port->record(failed(call, *failure));
    if (!call.line)
        return m_port->record(failed(call, ERROR_INVALID_PARAMETER));
    m_port->m_dcb = dcb;
    if (m_port->m_modemLines) {
        m_port->m_dtr = call.line->dtrHigh;
        if (!call.line->rtsCtsFlow)
            m_port->m_rts = call.line->rtsHigh;
    }
    return m_port->record(call);
}

BOOL FakeDevice::escape(DWORD function)
{
    std::lock_guard lock(m_port->m_mutex);
    FakeCall call = succeeded(CommOp::EscapeCommFunction, function);
    if (const auto failure = m_port->takeFailure(call.op))
        return m_port->record(failed(call, *failure));
    if (function < SETXOFF || function > CLRBREAK || function == 7)
        return m_port->record(failed(call, ERROR_INVALID_PARAMETER));
    if (function >= SETRTS && !m_port->m_modemLines) {
        m_port->record(failed(call, ERROR_INVALID_FUNCTION));
        base::setLastErrorDetailf(ERROR_INVALID_FUNCTION, "%s: escape function %u: the test device has no modem lines",
                                  label().c_str(), static_cast<unsigned>(function));
        return FALSE;
    }
    switch (function) {
    case SETDTR: m_port->m_dtr = true; break;
    case CLRDTR: m_port->m_dtr = false; break;
    case SETRTS: m_port->m_rts = true; break;
    case CLRRTS: m_port->m_rts = false; break;
    case SETBREAK: m_port->m_break = true; break;
    case CLRBREAK: m_port->m_break = false; break;
    default: break;
    }
    return m_port->record(call);
}

BOOL FakeDevice::modemStatus(DWORD& status)
{
    std::lock_guard lock(m_port->m_mutex);
    FakeCall call = succeeded(CommOp::GetCommModemStatus);
    if (const auto failure = m_port->takeFailure(call.op))
        return m_port->record(failed(call, *failure));
    if (!m_port->m_modemLines) {
        m_port->record(failed(call, ERROR_INVALID_FUNCTION));
        base::setLastErrorDetail(ERROR_INVALID_FUNCTION, label() + ": the test device has no modem lines");
        return FALSE;
    }
    status = m_port->m_modemStatus;
    call.value = status;
    return m_port->record(call);
}

BOOL FakeDevice::clearError(DWORD& errors, COMSTAT& status)
{
    std::lock_guard lock(m_port->m_mutex);
    FakeCall call = succeeded(CommOp::ClearCommError);
    if (const auto failure = m_port->takeFailure(call.op))
        return m_port->record(failed(call, *failure));
    errors = std::exchange(m_port->m_lineErrors, 0);
    status = COMSTAT {};
    status.cbInQue = static_cast<DWORD>(m_port->m_input.size());
    call.value = status.cbInQue;
    call.value2 = errors;
    return m_port->record(call);
}

BOOL FakeDevice::transfer(CommOp op, DWORD count, std::string bytes, DWORD& done, OVERLAPPED& overlapped)
{
    FakeCall call = succeeded(op, count);
    call.bytes = std::move(bytes);
    auto& scripts = m_port->m_scripts[op];
    if (scripts.empty()) {
        done = static_cast<DWORD>(call.bytes.size());
        finishTransfer(overlapped, ERROR_SUCCESS, done);
        return m_port->record(call);
    }
    beginTransfer(overlapped);
    m_port->m_transfers.push_back({ &overlapped, scripts.front(), static_cast<DWORD>(call.bytes.size()) });
    scripts.pop_front();
    done = 0;
    return m_port->record(failed(call, ERROR_IO_PENDING));
}

BOOL FakeDevice::read(void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped)
{
    std::lock_guard lock(m_port->m_mutex);
    if (const auto failure = m_port->takeFailure(CommOp::ReadFile)) {
        FakeCall call = succeeded(CommOp::ReadFile, count);
        done = 0;
        return m_port->record(failed(call, *failure));
    }
    const std::size_t n = std::min<std::size_t>(count, m_port->m_input.size());
    std::string bytes = m_port->m_input.substr(0, n);
    m_port->m_input.erase(0, n);
    std::copy(bytes.begin(), bytes.end(), static_cast<char*>(buffer));
    return transfer(CommOp::ReadFile, count, std::move(bytes), done, overlapped);
}

BOOL FakeDevice::write(const void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped)
{
    std::lock_guard lock(m_port->m_mutex);
    std::string bytes(static_cast<const char*>(buffer), count);
    if (const auto failure = m_port->takeFailure(CommOp::WriteFile)) {
        FakeCall call = succeeded(CommOp::WriteFile, count);
        call.bytes = std::move(bytes);
        done = 0;
        return m_port->record(failed(call, *failure));
    }
    m_port->m_output += bytes;
    return transfer(CommOp::WriteFile, count, std::move(bytes), done, overlapped);
}

BOOL FakeDevice::overlappedResult(OVERLAPPED& overlapped, DWORD& done, BOOL wait)
{
    std::lock_guard lock(m_port->m_mutex);
    FakeCall call = succeeded(CommOp::GetOverlappedResult, static_cast<DWORD>(wait));
    done = 0;
    if (const auto failure = m_port->takeFailure(call.op))
        return m_port->record(failed(call, *failure));
    auto& transfers = m_port->m_transfers;
    auto it = std::find_if(transfers.begin(), transfers.end(),
                           [&](const auto& t) { return t.overlapped == &overlapped; });
    if (it == transfers.end()) {
        if (!reportTransfer(overlapped, done))
            failed(call, GetLastError());
    } else if (it->script.incompleteWaits > 0) {
        --it->script.incompleteWaits;
        failed(call, ERROR_IO_INCOMPLETE);
    } else if (it->script.finalError != ERROR_SUCCESS) {
        done = it->script.countOnError;
        finishTransfer(overlapped, it->script.finalError, done);
        failed(call, it->script.finalError);
        transfers.erase(it);
    } else {
        done = it->count;
        finishTransfer(overlapped, ERROR_SUCCESS, done);
        transfers.erase(it);
    }
    call.value2 = done;
    return m_port->record(call);
}

base::KernelObject::WaitSource FakeDevice::waitSource()
{
    WaitSource events;
    if (eventWaitSource(m_port->m_wakeFd, events))
        return events;
    return {m_port->m_wakeFd, POLLIN, -1};
}

bool FakeDevice::checkSignal(SignalUse)
{
    if (bool signalled = false; eventSignal(signalled))
        return signalled;
    std::uint64_t count = 0;
    if (::read(m_port->m_wakeFd, &count, sizeof count) < 0) {
        // nothing new since the last look
    }
    std::lock_guard lock(m_port->m_mutex);
    return !m_port->m_input.empty() || !m_port->m_transfers.empty();
}

}  // namespace zendrik::comm
