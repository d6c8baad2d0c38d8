#include "termios_device.h"

#include "termios2_rate.h"
#include "termios_line.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/serial.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <termios.h>
#include <unistd.h>

namespace zendrik::comm {

namespace {

// Errors of the open that have a closer Windows meaning than the general errno mapping.
DWORD openError(int error)
{
    switch (error) {
    case ENOENT:
    case ENOTDIR:
    case ENXIO:
    case ENODEV:
    case EISDIR:
    case ENOTTY:  // the mapped path is no serial line
        return ERROR_FILE_NOT_FOUND;
    case EBUSY:  // TIOCEXCL of another holder
    case EWOULDBLOCK:  // flock of another holder
    case EACCES:
    case EPERM:
        return ERROR_ACCESS_DENIED;
    default:
        return base::windowsErrorFromErrno(error);
    }
}

// A hung-up line (an unplugged adapter, a pseudo-terminal whose other side closed) fails every
// call with EIO; some drivers answer ENODEV or ENXIO once their device is gone.
bool meansGone(int error)
{
    return error == EIO || error == ENODEV || error == ENXIO;
}

// The modem-line requests of a driver that has no modem lines.
bool meansNoModemLines(int error)
{
    return error == ENOTTY || error == EINVAL;
}

bool isPseudoTerminal(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        return false;
    const unsigned int number = major(st.st_rdev);
    return S_ISCHR(st.st_mode) && ((number >= 136 && number <= 143) || number == 3);  // Unix98 and BSD slaves
}

}  // namespace

TermiosDevice::TermiosDevice(int fd, std::string path)
    : m_fd(fd)
    , m_path(std::move(path))
    , m_pseudoTerminal(isPseudoTerminal(fd))
{
    m_counted = readCounts(m_counts);
}

BOOL TermiosDevice::fail(int error)
{
    const DWORD code = base::windowsErrorFromErrno(error);
    if (!meansGone(error)) {
        SetLastError(code);
        return FALSE;
    }
    if (!m_goneDetail.empty()) {
        base::setLastErrorDetailUntraced(code, m_goneDetail);
        return FALSE;
    }
    std::string cause = base::errnoText(error);
    struct stat st {};
    pollfd p { m_fd, 0, 0 };
    if (poll(&p, 1, 0) == 1 && (p.revents & POLLHUP))
        cause = "hang-up";  // also when the kernel removed the node with it, as for a pseudo-terminal
    else if (::stat(m_path.c_str(), &st) != 0 && errno == ENOENT)
        cause = "removed";
    m_goneDetail = m_path + ": the device went away (" + cause + ")";
    base::setLastErrorDetail(code, m_goneDetail);
    return FALSE;
}

BOOL TermiosDevice::failWithoutModemLines(const char* what)
{
    base::setLastErrorDetailf(ERROR_INVALID_FUNCTION, "%s: cannot %s: %s", m_path.c_str(), what,
                              m_pseudoTerminal ? "a pseudo-terminal has no modem lines and no break"
                                               : "the driver offers no modem lines");
    return FALSE;
}

bool TermiosDevice::readCounts(LineCounts& counts) const
{
    serial_icounter_struct icount {};
    if (ioctl(m_fd, TIOCGICOUNT, &icount) != 0)
        return false;
    counts.frame = static_cast<std::uint32_t>(icount.frame);
    counts.parity = static_cast<std::uint32_t>(icount.parity);
    counts.overrun = static_cast<std::uint32_t>(icount.overrun);
    counts.bufferOverrun = static_cast<std::uint32_t>(icount.buf_overrun);
    counts.breaks = static_cast<std::uint32_t>(icount.brk);
    counts.cts = static_cast<std::uint32_t>(icount.cts);
    counts.dsr = static_cast<std::uint32_t>(icount.dsr);
    counts.ring = static_cast<std::uint32_t>(icount.rng);
    counts.carrier = static_cast<std::uint32_t>(icount.dcd);
    return true;
}

std::unique_ptr<TermiosDevice> TermiosDevice::open(const std::string& path, DWORD& error, OpenFailureFacts& failure)
{
    const int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        failure.osError = errno;
        failure.busy = errno == EBUSY;  // another holder's exclusive mode, for all but root
        error = openError(errno);
        return nullptr;
    }
    // flock as well as TIOCEXCL: root passes TIOCEXCL, and flock also holds within one process.
    termios tio {};
    const bool locked = flock(fd, LOCK_EX | LOCK_NB) == 0;
    if (!locked || tcgetattr(fd, &tio) != 0 || ioctl(fd, TIOCEXCL) != 0) {
        failure.osError = errno;
        failure.busy = !locked || errno == EBUSY;
        error = openError(errno);
        ::close(fd);
        return nullptr;
    }
    std::unique_ptr<TermiosDevice> device(new TermiosDevice(fd, path));
    LineConfig line = decodeLine(tio);
    line.rate = currentRate(fd).value_or(9600);
    if (const int lineError = device->applyLine(line)) {
        failure.osError = lineError;
        error = openError(lineError);
        return nullptr;
    }
    device->m_line = line;
    device->m_dcb.DCBlength = sizeof(DCB);
    device->m_dcb.fBinary = 1;
    device->m_dcb.XonLim = 2048;
    device->m_dcb.XoffLim = 512;
    storeLineInDcb(line, device->m_dcb);
    return device;
}

TermiosDevice::~TermiosDevice()
{
    ioctl(m_fd, TIOCNXCL);
    ::close(m_fd);
}

int TermiosDevice::applyLine(const LineConfig& line)
{
    termios tio {};
    if (tcgetattr(m_fd, &tio) != 0)
        return errno;
    if (encodeLine(line, tio)) {
        if (tcsetattr(m_fd, TCSANOW, &tio) != 0)
            return errno;
    } else {
        LineFlags flags;
        flags.iflag = tio.c_iflag;
        flags.oflag = tio.c_oflag;
        flags.cflag = tio.c_cflag;
        flags.lflag = tio.c_lflag;
        flags.lineDiscipline = tio.c_line;
        static_assert(sizeof flags.cc >= sizeof tio.c_cc);
        std::memcpy(flags.cc, tio.c_cc, sizeof tio.c_cc);
        if (const int error = applyWithRate(m_fd, flags, line.rate))
            return error;
    }
    const auto held = currentRate(m_fd);
    if (held && !rateAccepted(line.rate, *held))
        return EINVAL;
    return 0;
}

void TermiosDevice::setModemLine(int line, bool high)
{
    // A line without modem lines (a pseudo-terminal) answers ENOTTY; its state has no lines
    // to set, so that is no failure of the configuration.
    ioctl(m_fd, high ? TIOCMBIS : TIOCMBIC, &line);
}

BOOL TermiosDevice::purge(DWORD flags)
{
    if (flags & PURGE_TXABORT) {
        if (m_pending.overlapped) {
            finishTransfer(*m_pending.overlapped, ERROR_OPERATION_ABORTED, 0);
            m_pending = {};
            flags |= PURGE_TXCLEAR;  // the aborted write's bytes must not go out later
        }
    }
    // Only bytes still in our queue are purged. What has left belongs to the line: flushing a
    // pseudo-terminal's empty output would discard its peer's input, a command sent just before.
    const bool tx = (flags & PURGE_TXCLEAR) && outputQueued() > 0;
    const bool rx = flags & PURGE_RXCLEAR;
    if ((tx || rx) && tcflush(m_fd, tx && rx ? TCIOFLUSH : tx ? TCOFLUSH : TCIFLUSH) != 0)
        return fail(errno);
    return TRUE;
}

BOOL TermiosDevice::getState(DCB& dcb)
{
    dcb = m_dcb;
    return TRUE;
}

BOOL TermiosDevice::setState(const DCB& dcb)
{
    const auto line = lineFromDcb(dcb);
    if (!line) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (const int error = applyLine(*line)) {
        applyLine(m_line);
        if (error == EINVAL) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return FALSE;
        }
        return fail(error);
    }
    setModemLine(TIOCM_DTR, line->dtrHigh);
    if (!line->rtsCtsFlow)
        setModemLine(TIOCM_RTS, line->rtsHigh);
    m_line = *line;
    m_dcb = dcb;
    return TRUE;
}

BOOL TermiosDevice::escape(DWORD function)
{
    int lines = 0;
    unsigned long request = 0;
    const char* what = "";
    switch (function) {
    case SETDTR: request = TIOCMBIS; lines = TIOCM_DTR; what = "raise DTR"; break;
    case CLRDTR: request = TIOCMBIC; lines = TIOCM_DTR; what = "drop DTR"; break;
    case SETRTS: request = TIOCMBIS; lines = TIOCM_RTS; what = "raise RTS"; break;
    case CLRRTS: request = TIOCMBIC; lines = TIOCM_RTS; what = "drop RTS"; break;
    case SETBREAK: request = TIOCSBRK; what = "send a break"; break;
    case CLRBREAK: request = TIOCCBRK; what = "end a break"; break;
    case SETXOFF: return tcflow(m_fd, TCOOFF) == 0 ? TRUE : fail(errno);
    case SETXON: return tcflow(m_fd, TCOON) == 0 ? TRUE : fail(errno);
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    // A pseudo-terminal takes a break and drops it unseen: success would be a lie.
    if (!lines && m_pseudoTerminal)
        return failWithoutModemLines(what);
    const int result = lines ? ioctl(m_fd, request, &lines) : ioctl(m_fd, request);
    if (result == 0)
        return TRUE;
    return lines && meansNoModemLines(errno) ? failWithoutModemLines(what) : fail(errno);
}

BOOL TermiosDevice::modemStatus(DWORD& status)
{
    int lines = 0;
    if (ioctl(m_fd, TIOCMGET, &lines) != 0)
        return meansNoModemLines(errno) ? failWithoutModemLines("read CTS, DSR, RI and CD") : fail(errno);
    status = modemStatusFromLines(lines);
    return TRUE;
}

BOOL TermiosDevice::clearError(DWORD& errors, COMSTAT& status)
{
    // This sits in every polling loop: the counters cost a second ioctl only on a line that
    // keeps them (a pseudo-terminal does not).
    int queued = 0;
    if (ioctl(m_fd, FIONREAD, &queued) != 0)
        return fail(errno);
    errors = 0;
    LineCounts now;
    if (m_counted && readCounts(now)) {
        errors = lineErrorsBetween(m_counts, now);
        m_counts = now;
    }
    status = COMSTAT {};
    status.cbInQue = static_cast<DWORD>(queued);
    return TRUE;
}

BOOL TermiosDevice::read(void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped)
{
    // Reads take what is queued and never wait for more: callers ask only for queued bytes.
    // Finished at once, so the transfer is only ever recorded as finished.
    ssize_t n = 0;
    do
        n = count ? ::read(m_fd, buffer, count) : 0;
    while (n < 0 && errno == EINTR);
    if (n < 0 && errno != EAGAIN) {
        const int error = errno;
        finishTransfer(overlapped, base::windowsErrorFromErrno(error), 0);
        done = 0;
        return fail(error);
    }
    done = n > 0 ? static_cast<DWORD>(n) : 0;
    finishTransfer(overlapped, ERROR_SUCCESS, done);
    return TRUE;
}

bool TermiosDevice::outputHeldByDsr() const
{
    if (!m_line.dsrOutputFlow)
        return false;
    int lines = 0;
    if (ioctl(m_fd, TIOCMGET, &lines) != 0)
        return false;  // no modem lines: nothing can hold the output
    return !(lines & TIOCM_DSR);
}

DWORD TermiosDevice::outputQueued() const
{
    int queued = 0;
    if (ioctl(m_fd, TIOCOUTQ, &queued) != 0 || queued < 0)
        return 0;
    return static_cast<DWORD>(queued);
}

TermiosDevice::Progress TermiosDevice::advance(PendingWrite& write, int& error)
{
    while (write.handed < write.size) {
        if (outputHeldByDsr())
            return Progress::Waiting;
        const ssize_t n = ::write(m_fd, write.data + write.handed, write.size - write.handed);
        if (n > 0) {
            write.handed += static_cast<DWORD>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN) {
            error = errno;
            return Progress::Failed;
        }
        return Progress::Waiting;
    }
    return outputQueued() == 0 ? Progress::Done : Progress::Waiting;
}

// What the next step of a pending write waits for: room in the driver, or the queued bytes'
// time on the line (draining has no wake-up), or the line's DSR (no wake-up either).
base::KernelObject::WaitSource TermiosDevice::progressSource(const PendingWrite& write, bool heldByDsr, int limitMs) const
{
    if (write.deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(*write.deadline - Clock::now());
        const int leftMs = static_cast<int>(std::clamp<long long>(left.count() + 1, 0, 1 << 30));
        limitMs = limitMs < 0 ? leftMs : std::min(limitMs, leftMs);
    }
    if (write.handed < write.size && !heldByDsr)
        return {m_fd, POLLOUT, limitMs};
    constexpr int kDsrLookMs = 20;
    long long expected = kDsrLookMs;
    if (!heldByDsr) {
        const auto rate = std::max<DWORD>(m_line.rate, 1);
        expected = static_cast<long long>(outputQueued()) * 10'000 / rate + 1;
    }
    const int ms = static_cast<int>(std::min<long long>(expected, 1 << 30));
    return {m_fd, 0, limitMs < 0 ? ms : std::min(ms, limitMs)};
}

void TermiosDevice::waitForProgress(const PendingWrite& write, bool heldByDsr)
{
    const WaitSource source = progressSource(write, heldByDsr, 20);
    pollfd p { source.fd, source.events, 0 };
    poll(source.events ? &p : nullptr, source.events ? 1 : 0, source.timeoutMs);
}

base::KernelObject::WaitSource TermiosDevice::waitSource()
{
    WaitSource events;
    if (eventWaitSource(m_fd, events))
        return events;
    if (m_pending.overlapped)
        return progressSource(m_pending, outputHeldByDsr(), -1);
    return {m_fd, POLLIN, -1};
}

bool TermiosDevice::checkSignal(SignalUse)
{
    if (bool signalled = false; eventSignal(signalled))
        return signalled;
    if (m_pending.overlapped)
        return transferFinished(*m_pending.overlapped);
    int queued = 0;
    return ioctl(m_fd, FIONREAD, &queued) != 0 || queued > 0;
}

BOOL TermiosDevice::finishWrite(DWORD status, DWORD count, DWORD& done)
{
    OVERLAPPED& overlapped = *m_pending.overlapped;
    m_pending = {};
    finishTransfer(overlapped, status, count);
    const BOOL result = reportTransfer(overlapped, done);
    if (result)
        SetLastError(ERROR_SUCCESS);  // a write that had to wait leaves no error behind
    return result;
}

// As on Windows the write ends with what was sent and its own rest must not follow later.
// Bytes the kernel holds can be dropped only by a flush of its whole queue, and a
// pseudo-terminal, like many adapters, counts 0 while earlier writes' bytes still wait for
// the reader: so the queue is flushed only when the driver counts nothing but this write.
BOOL TermiosDevice::finishTimedOutWrite(DWORD& done)
{
    const DWORD unsent = outputQueued();
    const bool onlyOurs = m_pending.queuedBefore == 0 && unsent > 0 && unsent <= m_pending.handed;
    const DWORD size = m_pending.size;
    const std::uint64_t number = m_pending.number;
    const DWORD sent = onlyOurs && tcflush(m_fd, TCOFLUSH) == 0 ? m_pending.handed - unsent : m_pending.handed;
    const bool dsr = outputHeldByDsr();
    const BOOL result = finishWrite(ERROR_SUCCESS, sent, done);
    // Never without a word: the detail names the bytes dropped and the cause.
    if (sent < size)
        base::setLastErrorDetailf(ERROR_TIMEOUT,
                                  "%s: write %llu ended at its time-out with %u of its %u bytes not sent (bytes %u to "
                                  "%u are dropped): %s",
                                  label().c_str(), static_cast<unsigned long long>(number), size - sent, size, sent,
                                  size - 1, dsr ? "DSR holds the output" : "the line did not take them in time");
    return result;
}

BOOL TermiosDevice::write(const void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped)
{
    if (m_pending.overlapped && m_pending.overlapped != &overlapped) {
        DWORD ignored = 0;
        overlappedResult(*m_pending.overlapped, ignored, TRUE);
    }
    // Counting the queue costs a call; after a write that drained it nothing else can have
    // filled it (the port is ours alone), so it is counted only when that is not known.
    const DWORD queuedBefore = m_outputDrained ? 0 : outputQueued();
    m_outputDrained = false;
    m_pending = PendingWrite { &overlapped, static_cast<const unsigned char*>(buffer), count, 0, queuedBefore,
                               std::nullopt };
    m_pending.number = ++m_writes;
    const std::uint64_t total = writeTimeLimit(count);
    if (total)
        m_pending.deadline = Clock::now() + std::chrono::milliseconds(total);

    int error = 0;
    switch (advance(m_pending, error)) {
    case Progress::Done:
        m_outputDrained = true;
        return finishWrite(ERROR_SUCCESS, count, done);
    case Progress::Failed:
        // Refused at once: nothing is under way.
        finishWrite(base::windowsErrorFromErrno(error), m_pending.handed, done);
        return fail(error);
    case Progress::Waiting:
        break;
    }
    // Only a write that did not finish at once is ever seen under way (its event reset): one
    // that did costs no event round trip.
    beginTransfer(overlapped);
    done = 0;
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
}

BOOL TermiosDevice::overlappedResult(OVERLAPPED& overlapped, DWORD& done, BOOL wait)
{
    if (m_pending.overlapped != &overlapped)
        return reportTransfer(overlapped, done);
    for (;;) {
        int error = 0;
        const Progress progress = advance(m_pending, error);
        if (progress == Progress::Done) {
            m_outputDrained = true;
            return finishWrite(ERROR_SUCCESS, m_pending.size, done);
        }
        if (progress == Progress::Failed) {
            finishWrite(base::windowsErrorFromErrno(error), m_pending.handed, done);
            return fail(error);
        }
        if (m_pending.deadline && Clock::now() >= *m_pending.deadline)
            return finishTimedOutWrite(done);
        if (!wait) {
            done = m_pending.handed;
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        waitForProgress(m_pending, outputHeldByDsr());
    }
}

bool TermiosDevice::lineChanges(DWORD& changed)
{
    changed = 0;
    LineCounts now;
    if (!readCounts(now))
        return false;
    if (m_lineCounted)
        changed = lineChangesBetween(m_lineCounts, now);
    m_lineCounts = now;
    m_lineCounted = true;
    return true;
}

}  // namespace zendrik::comm
