// WaitCommEvent for every kind of device: the events are derived from what the device reports
// (its input count, its line errors, its modem lines), compared with the last look.
#include "device.h"

#include <poll.h>

namespace zendrik::comm {

namespace {

// Line changes and errors have no wake-up a wait could combine with the queue (TIOCMIWAIT
// blocks the thread), so a wait for them looks this often.
constexpr int kLineLookMs = 20;
// EV_RXCHAR is left out because arriving input wakes poll by itself.
constexpr DWORD kLineEvents = EV_CTS | EV_DSR | EV_RLSD | EV_RING | EV_ERR | EV_BREAK;

}  // namespace

// Each call moves the baseline (m_lastInQueue, m_lastModem), so a change is reported by one look
// only. False leaves the device's error as the last error.
bool Device::takeEvents(DWORD& events)
{
    events = 0;
    const DWORD wanted = m_mask;
    if (wanted & (EV_RXCHAR | EV_ERR | EV_BREAK)) {
        DWORD errors = 0;
        COMSTAT status {};
        if (!clearError(errors, status))
            return false;
        // Only growth counts: looks that find 0, 3, 3 and 5 queued bytes report nothing, an event,
        // nothing, an event. The baseline also follows the queue down after a read.
        if ((wanted & EV_RXCHAR) && status.cbInQue > m_lastInQueue)
            events |= EV_RXCHAR;
        m_lastInQueue = status.cbInQue;
        if ((wanted & EV_ERR) && (errors & (CE_FRAME | CE_RXPARITY | CE_OVERRUN | CE_RXOVER)))
            events |= EV_ERR;
        if ((wanted & EV_BREAK) && (errors & CE_BREAK))
            events |= EV_BREAK;
    }
    if (wanted & (EV_CTS | EV_DSR | EV_RLSD | EV_RING)) {
        // A line without modem lines simply has no such events.
        const DWORD lastError = GetLastError();
        DWORD lines = 0;
        DWORD counted = 0;
        // Called even when the lines are not yet known, so that older counts are drawn off and not
        // reported at the next look.
        lineChanges(counted);
        if (modemStatus(lines)) {
            // The first look after setMask only sets the baseline. Later, a CTS that was on at
            // both looks gives 0 for the XOR, but a pulse between them is still reported through
            // `counted`.
            const DWORD changed = m_modemKnown ? (lines ^ m_lastModem) | counted : 0;
            if ((wanted & EV_CTS) && (changed & MS_CTS_ON))
                events |= EV_CTS;
            if ((wanted & EV_DSR) && (changed & MS_DSR_ON))
                events |= EV_DSR;
            if ((wanted & EV_RLSD) && (changed & MS_RLSD_ON))
                events |= EV_RLSD;
            if ((wanted & EV_RING) && (changed & MS_RING_ON))
                events |= EV_RING;
            m_lastModem = lines;
            m_modemKnown = true;
        }
        SetLastError(lastError);
    }
    return true;
}

int Device::eventLookMs() const
{
    // -1 lets poll sleep until input arrives; that works only with a descriptor to watch and no
    // line events in the mask.
    return (m_mask & kLineEvents) || eventInputFd() < 0 ? kLineLookMs : -1;
}

void Device::finishEventWait(DWORD events, DWORD status)
{
    EventWait wait = m_eventWait;
    // Cleared before the record is signalled, and the events are stored first, so a thread woken
    // by the event finds its result in place and the device free for another wait.
    m_eventWait = {};
    if (wait.events)
        *wait.events = events;
    finishTransfer(*wait.overlapped, status, 0);
}

BOOL Device::waitEvent(DWORD& events, OVERLAPPED* overlapped)
{
    events = 0;
    if (m_eventWait.overlapped) {
        SetLastError(ERROR_INVALID_PARAMETER);  // one event wait at a time, as on the platform
        return FALSE;
    }
    if (!m_mask) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    for (;;) {
        if (!takeEvents(events))
            return FALSE;
        if (events)
            return TRUE;
        if (overlapped) {
            beginTransfer(*overlapped);
            // Both addresses belong to the caller and are written when the wait ends, so they must
            // stay valid until then.
            m_eventWait = {overlapped, &events};
            SetLastError(ERROR_IO_PENDING);
            return FALSE;
        }
        const int fd = eventInputFd();
        // Without a descriptor, poll gets no entries and is a plain 20 ms sleep.
        pollfd p {fd, POLLIN, 0};
        poll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, eventLookMs());
    }
}

bool Device::eventResult(OVERLAPPED& overlapped, DWORD& done, BOOL wait, BOOL& result)
{
    if (m_eventWait.overlapped != &overlapped)
        return false;
    for (;;) {
        DWORD events = 0;
        if (!takeEvents(events)) {
            const DWORD error = GetLastError();
            // The error goes into the record, from which reportTransfer below makes it the last
            // error again.
            finishEventWait(0, error);
            break;
        }
        if (events) {
            finishEventWait(events, ERROR_SUCCESS);
            break;
        }
        if (!wait) {
            done = 0;
            SetLastError(ERROR_IO_INCOMPLETE);
            result = FALSE;
            return true;
        }
        const int fd = eventInputFd();
        pollfd p {fd, POLLIN, 0};
        poll(fd >= 0 ? &p : nullptr, fd >= 0 ? 1 : 0, eventLookMs());
    }
    result = reportTransfer(overlapped, done);
    return true;
}

bool Device::eventWaitSource(int inputFd, WaitSource& source) const
{
    if (!m_eventWait.overlapped)
        return false;
    // A device without an input descriptor is looked at by time alone.
    source = {inputFd, static_cast<short>(inputFd >= 0 ? POLLIN : 0), eventLookMs()};
    return true;
}

bool Device::eventSignal(bool& signalled)
{
    if (!m_eventWait.overlapped)
        return false;
    DWORD done = 0;
    BOOL result = FALSE;
    const DWORD lastError = GetLastError();
    eventResult(*m_eventWait.overlapped, done, FALSE, result);
    // A look that finds events or an error clears m_eventWait, which tells that the wait is over.
    // Its outcome stays in the caller's record.
    signalled = !m_eventWait.overlapped;
    SetLastError(lastError);
    return true;
}

bool Device::transferFinished(OVERLAPPED& overlapped)
{
    const DWORD lastError = GetLastError();
    DWORD done = 0;
    // Failure with any error but ERROR_IO_INCOMPLETE also means that the transfer has ended.
    const bool finished = overlappedResult(overlapped, done, FALSE) || GetLastError() != ERROR_IO_INCOMPLETE;
    SetLastError(lastError);
    return finished;
}

}  // namespace zendrik::comm
