#include "device.h"

namespace zendrik::comm {

Device::~Device()
{
    if (base::tracing() && !m_label.empty())  // a device that never opened was never traced
        base::trace("comm", "close %s", m_label.c_str());
}

BOOL Device::modemStatus(DWORD&)
{
    base::setLastErrorDetail(ERROR_INVALID_FUNCTION, m_label + ": cannot read CTS, DSR, RI and CD: the port has no modem lines");
    return FALSE;
}

BOOL Device::setMask(DWORD mask)
{
    // A new mask ends a wait under way with no events. The next look starts afresh without
    // asking the device now: bytes already queued count as arrived, and the lines as they
    // are then are where changes are counted from.
    if (m_eventWait.overlapped)
        finishEventWait(0, ERROR_SUCCESS);
    m_mask = mask;
    m_modemKnown = false;
    m_lastInQueue = 0;
    return TRUE;
}

BOOL Device::getMask(DWORD& mask)
{
    mask = m_mask;
    return TRUE;
}

BOOL Device::setupQueues(DWORD inQueue, DWORD outQueue)
{
    // A hint only: the kernel's and the socket's queues have sizes of their own.
    m_inQueue = inQueue;
    m_outQueue = outQueue;
    return TRUE;
}

BOOL Device::setTimeouts(const COMMTIMEOUTS& timeouts)
{
    m_timeouts = timeouts;
    return TRUE;
}

BOOL Device::getTimeouts(COMMTIMEOUTS& timeouts)
{
    timeouts = m_timeouts;
    return TRUE;
}

std::uint64_t Device::writeTimeLimit(DWORD count) const
{
    return static_cast<std::uint64_t>(m_timeouts.WriteTotalTimeoutMultiplier) * count
        + m_timeouts.WriteTotalTimeoutConstant;
}

void beginTransfer(OVERLAPPED& overlapped)
{
    overlapped.Internal = kTransferPending;
    overlapped.InternalHigh = 0;
    if (overlapped.hEvent)
        ResetEvent(overlapped.hEvent);
}

void finishTransfer(OVERLAPPED& overlapped, DWORD status, DWORD count)
{
    overlapped.Internal = status;
    overlapped.InternalHigh = count;
    if (overlapped.hEvent)
        SetEvent(overlapped.hEvent);
}

BOOL reportTransfer(const OVERLAPPED& overlapped, DWORD& done)
{
    done = static_cast<DWORD>(overlapped.InternalHigh);
    if (overlapped.Internal == kTransferPending) {
        SetLastError(ERROR_IO_INCOMPLETE);
        return FALSE;
    }
    if (overlapped.Internal != ERROR_SUCCESS) {
        SetLastError(static_cast<DWORD>(overlapped.Internal));
        return FALSE;
    }
    return TRUE;
}

}  // namespace zendrik::comm
