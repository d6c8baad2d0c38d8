#include "network_device.h"

#include "tcp_connection.h"
#include "telnet_codec.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>

namespace zendrik::comm {

using namespace telnet;

namespace {

// The whole open (lookup, connect, negotiation) is bounded by this.
constexpr auto kConnectTimeout = std::chrono::seconds(3);
// A raw server that refuses a client sends a line of text and closes at once; a raw port gives
// no other sign of refusal, so the open watches this long for that close.
constexpr auto kRawRefusalWatch = std::chrono::milliseconds(100);
// An open refused "in use" asks again after a pause growing to this, while at least the
// room after it is left for one more try.
constexpr auto kBusyRetryMax = std::chrono::milliseconds(500);
constexpr auto kBusyRetryRoom = std::chrono::milliseconds(200);
// Received data is taken in up to this much ahead of the reader; beyond it the socket's own
// buffer and TCP hold the rest back, so a flood cannot grow memory without bound.
constexpr std::size_t kInputLimit = 1 << 20;

int millisecondsUntil(std::chrono::steady_clock::time_point until)
{
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(until - std::chrono::steady_clock::now()).count();
    return static_cast<int>(std::clamp<long long>(left, 0, 60'000));
}

bool containsIgnoringCase(std::string_view text, std::string_view word)
{
    for (std::size_t i = 0; i + word.size() <= text.size(); ++i) {
        if (base::equalsIgnoringAsciiCase(text.substr(i, word.size()), word))
            return true;
    }
    return false;
}

}  // namespace

NetworkDevice::NetworkDevice(int fd, int lockFd, const NetworkPort& port, const std::string& label)
    : m_fd(fd)
    , m_lockFd(lockFd)
    , m_host(port.host)
    , m_timeout(port.timeout)
    , m_probesCount(watchLink(fd, port.timeout))
{
    setLabel(label);
    if (port.protocol == NetworkPort::Protocol::Rfc2217) {
        rfc2217::Link& link = *this;
        m_session = std::make_unique<rfc2217::Session>(link, label);
    }
    const LineConfig line;
    m_dcb.DCBlength = sizeof(DCB);
    m_dcb.fBinary = 1;
    m_dcb.XonLim = 2048;
    m_dcb.XoffLim = 512;
    m_dcb.XonChar = line.xonChar;
    m_dcb.XoffChar = line.xoffChar;
}

NetworkDevice::~NetworkDevice()
{
    ::close(m_fd);
    if (m_lockFd >= 0)
        ::close(m_lockFd);
}

std::unique_ptr<NetworkDevice> NetworkDevice::open(const NetworkPort& port, const std::string& label,
                                                   NetFailure& failure)
{
    const auto deadline = Clock::now() + kConnectTimeout;
    // A server that still lets go of its previous client (one that just closed, or one it
    // only now finds dead) says "in use" for a moment: asked again within the open's time.
    int refusals = 0;
    for (auto pause = std::chrono::milliseconds(100);; pause = std::min(pause * 2, kBusyRetryMax)) {
        bool busy = false;
        auto device = openOnce(port, label, deadline, failure, busy);
        if (device || !busy)
            return device;
        ++refusals;
        if (Clock::now() + pause + kBusyRetryRoom > deadline)
            break;
        if (base::tracing())
            base::trace("comm", "%s: %s; asking again", label.c_str(), failure.detail.c_str());
        std::this_thread::sleep_for(pause);
    }
    if (refusals > 1)
        failure.detail += " (" + std::to_string(refusals) + " tries in " + std::to_string(kConnectTimeout.count())
            + " s)";
    return nullptr;
}

std::unique_ptr<NetworkDevice> NetworkDevice::openOnce(const NetworkPort& port, const std::string& label,
                                                       Clock::time_point deadline, NetFailure& failure, bool& busy)
{
    std::string key;
    const int fd = connectTcp(port.host, port.port, deadline, failure, key);
    if (fd < 0)
        return nullptr;
    // Exclusive like a local line: a second program here is refused before it can disturb the
    // first (a raw server cannot say that it refused it).
    const int lockFd = lockNetworkPort(key);
    if (lockFd < 0) {
        ::close(fd);
        failure = { ERROR_ACCESS_DENIED, "busy, " + key + " is in use by another program on this machine" };
        return nullptr;
    }
    std::unique_ptr<NetworkDevice> device(new NetworkDevice(fd, lockFd, port, label));
    const bool ready = device->m_session ? device->negotiate(deadline, failure)
                                         : device->waitForRefusal(Clock::now() + kRawRefusalWatch, failure);
    if (!ready) {
        busy = device->m_gone && failure.error == ERROR_ACCESS_DENIED;
        device->setLabel({});  // never opened, so never closed in the trace
        return nullptr;
    }
    storeLineInDcb(device->m_session ? device->m_session->line() : LineConfig {}, device->m_dcb);
    return device;
}

const std::string& NetworkDevice::signature() const
{
    static const std::string none;
    return m_session ? m_session->signature() : none;
}

bool NetworkDevice::negotiate(Clock::time_point deadline, NetFailure& failure)
{
    using Opening = rfc2217::Session::Opening;
    switch (m_session->open(deadline)) {
    case Opening::Ready:
        return true;
    case Opening::Gone:
        refusal(failure);
        return false;
    case Opening::NoOption:
        failure = { ERROR_NOT_SUPPORTED, "the server did not take up the COM-PORT option (RFC 2217) in time" };
        return false;
    case Opening::OptionRefused:
        failure = { ERROR_NOT_SUPPORTED, "the server refuses the COM-PORT option (RFC 2217); is it a raw port?" };
        return false;
    case Opening::NoLine:
        failure = { ERROR_NOT_SUPPORTED, "the server did not report its line (RFC 2217) in time" };
        return false;
    }
    return false;
}

bool NetworkDevice::waitForRefusal(Clock::time_point until, NetFailure& failure)
{
    while (!m_gone && waitForSocket(until, false))
        pump();
    if (!m_gone)
        return true;
    refusal(failure);
    return false;
}

void NetworkDevice::refusal(NetFailure& failure) const
{
    const std::string text = rfc2217::printableLine(std::string_view(m_input).substr(m_inputHead));
    // ser2net says "Port already in use" (or "Port's device already in use") to a second
    // client: that is a busy port, as a local line held elsewhere.
    const bool busy = containsIgnoringCase(text, "in use");
    failure.error = busy ? ERROR_ACCESS_DENIED : ERROR_NOT_READY;
    failure.detail = "the server refused the connection" + (text.empty() ? std::string() : ": " + text);
}

// ---- Taking in what the socket holds.

void NetworkDevice::linkGone(const std::string& reason)
{
    if (!m_gone) {
        m_gone = true;
        m_goneReason = reason;
        if (base::tracing())
            base::trace("comm", "%s: %s", label().c_str(), reason.c_str());
    }
}

void NetworkDevice::sendFailed(int error)
{
    // A reset fails the send, yet what the server sent before it is still in the socket: a
    // refusal's words, or data the reader has yet to get.
    char buffer[16384];
    for (ssize_t n; !m_gone && (n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT)) > 0;)
        takeIn(buffer, static_cast<std::size_t>(n));
    linkGone(brokenReason(error));
}

std::string NetworkDevice::brokenReason(int error) const
{
    if (error == ETIMEDOUT)  // the keep-alive probes went unanswered
        return m_host + " stopped answering: nothing came back for " + std::to_string(m_timeout)
            + " s, the link is lost";
    return std::string("the connection broke: ") + std::strerror(error);
}

void NetworkDevice::watch()
{
    // TCP itself would wait a quarter of an hour for a host that vanished while data waited;
    // the kernel's count of that silence is read a few times a second at most.
    const auto now = Clock::now();
    if (m_gone || now < m_nextWatch)
        return;
    m_nextWatch = now + std::chrono::milliseconds(250);
    const unsigned silence = linkSilence(m_fd, m_probesCount);
    if (silence >= m_timeout * 1000u)
        linkGone(m_host + " stopped answering: nothing came back for " + std::to_string(silence / 1000)
                 + " s, the link is lost");
}

BOOL NetworkDevice::failGone()
{
    // As a local line whose device vanished: the calls fail with the device's failure. The
    // trace wrote the reason when the link went; every later call would only repeat it.
    base::setLastErrorDetailUntraced(ERROR_GEN_FAILURE, label() + ": " + m_goneReason);
    return FALSE;
}

BOOL NetworkDevice::failWithoutModemLines(const char* what) const
{
    // As a pseudo-terminal: a raw port is a line without modem lines.
    fail(ERROR_INVALID_FUNCTION, std::string("cannot ") + what + ": a raw network port carries no modem lines and no break");
    return FALSE;
}

void NetworkDevice::fail(DWORD error, const std::string& reason) const
{
    base::setLastErrorDetail(error, label() + ": " + reason);
}

void NetworkDevice::pump()
{
    flush();
    char buffer[16384];
    while (!m_gone && queued() < kInputLimit) {
        const ssize_t n = recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT);
        if (n > 0) {
            takeIn(buffer, static_cast<std::size_t>(n));
            if (static_cast<std::size_t>(n) < sizeof buffer)
                break;  // the socket is very likely empty now; spare the call that would say so
            continue;
        }
        if (n == 0) {
            linkGone("the server closed the connection");
        } else if (errno == EINTR) {
            continue;
        } else if (errno != EAGAIN && errno != EWOULDBLOCK) {
            linkGone(brokenReason(errno));
        }
        break;
    }
    watch();
    flush();
}

void NetworkDevice::takeIn(const char* bytes, std::size_t size)
{
    if (m_session)
        m_session->receive(bytes, size, m_input);
    else
        m_input.append(bytes, size);
}

void NetworkDevice::flush()
{
    if (m_session)
        m_session->flush();
}

std::size_t NetworkDevice::send(std::string_view bytes)
{
    while (!m_gone) {
        const ssize_t n = ::send(m_fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n > 0)
            return static_cast<std::size_t>(n);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK)
            sendFailed(errno);
        break;
    }
    return 0;
}

bool NetworkDevice::await(Clock::time_point until)
{
    if (!waitForSocket(until, false))
        return false;
    pump();
    return true;
}

bool NetworkDevice::waitForSocket(Clock::time_point until, bool wantOutput)
{
    for (;;) {
        // No input wanted while the reader is far behind: the socket would stay readable.
        const short input = queued() < kInputLimit ? POLLIN : 0;
        const short output = wantOutput || (m_session && m_session->owes()) ? POLLOUT : 0;
        pollfd p { m_fd, static_cast<short>(input | output), 0 };
        const int ready = poll(&p, 1, millisecondsUntil(until));
        if (ready < 0 && errno == EINTR)
            continue;
        return ready > 0;
    }
}

void NetworkDevice::dropInput(std::size_t upTo)
{
    const std::size_t end = std::min(m_input.size(), upTo > m_inputTaken ? upTo - m_inputTaken : 0);
    m_inputHead = std::max(m_inputHead, end);
    if (m_inputHead == m_input.size() || (m_inputHead > 65536 && m_inputHead > m_input.size() / 2)) {
        m_input.erase(0, m_inputHead);
        m_inputTaken += m_inputHead;
        m_inputHead = 0;
    }
}

// ---- Line settings.

BOOL NetworkDevice::setState(const DCB& dcb)
{
    using Exchange = rfc2217::Session::Exchange;
    const auto line = lineFromDcb(dcb);
    if (!line) {
        base::setLastErrorDetail(ERROR_INVALID_PARAMETER, "");
        return FALSE;
    }
    if (!m_session) {
        // A raw port carries bytes only: the settings are kept for GetCommState.
        m_dcb = dcb;
        return TRUE;
    }
    const auto result = m_session->setLine(*line);
    if (!result) {
        fail(ERROR_INVALID_PARAMETER, "RFC 2217 cannot carry them");
        return FALSE;
    }
    if (*result == Exchange::Confirmed) {
        m_dcb = dcb;
        return TRUE;
    }
    if (*result == Exchange::Gone)
        return failGone();
    // The session put the previous settings back.
    if (*result == Exchange::Differs)
        fail(ERROR_INVALID_PARAMETER, "the server answered with other settings");
    else
        fail(ERROR_TIMEOUT, "the server did not confirm them in time");
    return FALSE;
}

BOOL NetworkDevice::getState(DCB& dcb)
{
    dcb = m_dcb;
    return TRUE;
}

BOOL NetworkDevice::escape(DWORD function)
{
    std::uint8_t control = 0;
    const char* what = "";
    switch (function) {
    case SETDTR: control = kControlDtrOn; what = "raise DTR"; break;
    case CLRDTR: control = kControlDtrOff; what = "drop DTR"; break;
    case SETRTS: control = kControlRtsOn; what = "raise RTS"; break;
    case CLRRTS: control = kControlRtsOff; what = "drop RTS"; break;
    case SETBREAK: control = kControlBreakOn; what = "send a break"; break;
    case CLRBREAK: control = kControlBreakOff; what = "end a break"; break;
    case SETXOFF: m_xoffHeld = true; return TRUE;
    case SETXON: m_xoffHeld = false; return TRUE;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (!m_session)
        return failWithoutModemLines(what);
    if (m_gone)
        return failGone();
    m_session->control(control);
    return m_gone ? failGone() : TRUE;
}

BOOL NetworkDevice::modemStatus(DWORD& status)
{
    if (!m_session)
        return failWithoutModemLines("read CTS, DSR, RI and CD");
    pump();  // the server's latest notification
    if (m_gone)
        return failGone();
    status = m_session->modemStatus();
    return TRUE;
}

BOOL NetworkDevice::purge(DWORD flags)
{
    if (m_gone && queued() == 0)
        return failGone();
    bool abortedWrite = false;
    if ((flags & PURGE_TXABORT) && m_pending.overlapped) {
        abortedWrite = m_pending.sent < m_pending.wire.size();
        owePartialEscape(m_pending);
        finishTransfer(*m_pending.overlapped, ERROR_OPERATION_ABORTED, 0);
        m_pending = {};
    }
    if (m_session && !m_gone) {
        // Only an aborted write's bytes are purged at the server: bytes of completed writes
        // belong to the line, as on a local port, and a command sent just before a close must
        // not be lost.
        if (abortedWrite)
            m_session->purgeToDevice();
        if (flags & PURGE_RXCLEAR) {
            // What came before the server's answer is stale; what came after it is new.
            std::size_t answeredAt = 0;
            const bool answered = m_session->purgeFromDevice(answeredAt);
            dropInput(answered ? answeredAt : m_inputTaken + m_input.size());
        } else {
            m_session->flush();
        }
    } else if (flags & PURGE_RXCLEAR) {
        pump();
        dropInput(m_inputTaken + m_input.size());
    }
    return TRUE;
}

// ---- Reading.

BOOL NetworkDevice::clearError(DWORD& errors, COMSTAT& status)
{
    pump();
    if (m_gone && queued() == 0)
        return failGone();
    errors = m_session ? m_session->takeLineErrors() : 0;
    status = COMSTAT {};
    status.cbInQue = static_cast<DWORD>(std::min<std::size_t>(queued(), 0xFFFFFFFFu));
    return TRUE;
}

BOOL NetworkDevice::read(void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped)
{
    beginTransfer(overlapped);
    if (queued() < count)
        pump();
    done = static_cast<DWORD>(std::min<std::size_t>(count, queued()));
    if (done == 0 && count > 0 && m_gone) {
        finishTransfer(overlapped, ERROR_GEN_FAILURE, 0);
        return failGone();
    }
    std::memcpy(buffer, m_input.data() + m_inputHead, done);
    dropInput(m_inputTaken + m_inputHead + done);
    finishTransfer(overlapped, ERROR_SUCCESS, done);
    return TRUE;
}

// ---- Writing.

DWORD NetworkDevice::dataBytesSent(const PendingWrite& write) const
{
    if (!m_session)
        return static_cast<DWORD>(write.sent);
    std::size_t wire = 0;
    DWORD bytes = 0;
    while (bytes < write.size && wire < write.sent) {
        wire += write.data[bytes] == kIac ? 2 : 1;
        ++bytes;  // a doubled 0xFF whose first half went counts: owePartialEscape sends the rest
    }
    return bytes;
}

void NetworkDevice::owePartialEscape(const PendingWrite& write)
{
    if (!m_session || write.sent == 0 || write.sent >= write.wire.size())
        return;
    // The first half of a doubled 0xFF went: the second must follow before anything else, or
    // the server would read the next byte as a command.
    std::size_t wire = 0;
    for (DWORD i = 0; i < write.size && wire < write.sent; ++i) {
        const std::size_t unit = write.data[i] == kIac ? 2 : 1;
        if (wire + unit > write.sent) {
            m_session->oweEscapeTail();
            return;
        }
        wire += unit;
    }
}

NetworkDevice::Progress NetworkDevice::advance(PendingWrite& write)
{
    pump();  // takes in FLOWCONTROL-SUSPEND and keeps the server's answers flowing
    if (m_gone)
        return Progress::Failed;
    while (write.sent < write.wire.size()) {
        if (m_xoffHeld)
            return Progress::Waiting;
        const std::string_view rest = std::string_view(write.wire).substr(write.sent);
        const std::size_t n = m_session ? m_session->sendData(rest) : send(rest);
        if (n == 0)
            return m_gone ? Progress::Failed : Progress::Waiting;
        write.sent += n;
        if (write.limitMs)
            write.deadline = Clock::now() + std::chrono::milliseconds(write.limitMs);
    }
    return Progress::Done;
}

BOOL NetworkDevice::finishWrite(DWORD status, DWORD count, DWORD& done)
{
    OVERLAPPED& overlapped = *m_pending.overlapped;
    m_pending = {};
    finishTransfer(overlapped, status, count);
    const BOOL result = reportTransfer(overlapped, done);
    if (result)
        SetLastError(ERROR_SUCCESS);  // a write that had to wait leaves no error behind
    return result;
}

BOOL NetworkDevice::finishTimedOutWrite(DWORD& done)
{
    // As on Windows the write ends successfully with what was sent and its unsent rest is
    // dropped, but never without a word: the detail names the bytes and the cause.
    const DWORD sent = dataBytesSent(m_pending);
    const DWORD size = m_pending.size;
    const std::uint64_t number = m_pending.number;
    const std::uint64_t limit = m_pending.limitMs;
    const char* cause = m_xoffHeld ? "output is held by SETXOFF"
        : m_session && m_session->suspended()
        ? "the server suspended output (FLOWCONTROL-SUSPEND)"
        : "the far side took nothing: its buffers are full, or the link stalls";
    owePartialEscape(m_pending);
    const BOOL result = finishWrite(ERROR_SUCCESS, sent, done);
    base::setLastErrorDetailf(ERROR_TIMEOUT,
                              "%s: write %llu ended at its time-out with %u of its %u bytes not sent (bytes %u to %u "
                              "are dropped): %s for %llu ms",
                              label().c_str(), static_cast<unsigned long long>(number), size - sent, size, sent,
                              size - 1, cause, static_cast<unsigned long long>(limit));
    return result;
}

BOOL NetworkDevice::write(const void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped)
{
    if (m_pending.overlapped && m_pending.overlapped != &overlapped) {
        DWORD ignored = 0;
        overlappedResult(*m_pending.overlapped, ignored, TRUE);
    }
    done = 0;
    if (m_gone) {
        // Refused at once, as a write to a vanished local device is.
        beginTransfer(overlapped);
        finishTransfer(overlapped, ERROR_GEN_FAILURE, 0);
        return failGone();
    }
    beginTransfer(overlapped);
    m_pending = PendingWrite {};
    m_pending.overlapped = &overlapped;
    m_pending.data = static_cast<const unsigned char*>(buffer);
    m_pending.size = count;
    if (m_session)
        appendData(m_pending.wire, buffer, count);
    else
        m_pending.wire.assign(static_cast<const char*>(buffer), count);
    m_pending.number = ++m_writes;
    m_pending.limitMs = writeTimeLimit(count);
    if (m_pending.limitMs)
        m_pending.deadline = Clock::now() + std::chrono::milliseconds(m_pending.limitMs);

    switch (advance(m_pending)) {
    case Progress::Done:
        return finishWrite(ERROR_SUCCESS, count, done);
    case Progress::Failed:
        finishWrite(ERROR_GEN_FAILURE, 0, done);
        return failGone();
    case Progress::Waiting:
        break;
    }
    SetLastError(ERROR_IO_PENDING);
    return FALSE;
}

BOOL NetworkDevice::overlappedResult(OVERLAPPED& overlapped, DWORD& done, BOOL wait)
{
    if (m_pending.overlapped != &overlapped)
        return reportTransfer(overlapped, done);
    for (;;) {
        const Progress progress = advance(m_pending);
        if (progress == Progress::Done)
            return finishWrite(ERROR_SUCCESS, m_pending.size, done);
        if (progress == Progress::Failed) {
            const DWORD sent = dataBytesSent(m_pending);
            const BOOL result = finishWrite(ERROR_GEN_FAILURE, sent, done);
            fail(ERROR_GEN_FAILURE, m_goneReason);
            return result;
        }
        if (m_pending.deadline && Clock::now() >= *m_pending.deadline)
            return finishTimedOutWrite(done);
        if (!wait) {
            done = dataBytesSent(m_pending);
            SetLastError(ERROR_IO_INCOMPLETE);
            return FALSE;
        }
        const auto until = m_pending.deadline.value_or(Clock::now() + std::chrono::milliseconds(50));
        // Held by the server or by SETXOFF: look again now and then (the resume is input).
        waitForSocket(std::min(until, Clock::now() + std::chrono::milliseconds(50)),
                      !(m_xoffHeld || (m_session && m_session->suspended())));
    }
}

base::KernelObject::WaitSource NetworkDevice::waitSource()
{
    WaitSource events;
    if (eventWaitSource(m_fd, events))
        return events;
    const short input = queued() < kInputLimit ? POLLIN : 0;
    if (m_pending.overlapped) {
        const bool held = m_xoffHeld || (m_session && m_session->suspended());
        int limit = -1;
        if (m_pending.deadline)
            limit = std::max(millisecondsUntil(*m_pending.deadline), 0) + 1;
        return {m_fd, static_cast<short>(input | (held ? 0 : POLLOUT)), limit};
    }
    const short output = m_session && m_session->owes() ? POLLOUT : 0;
    return {m_fd, static_cast<short>(input | output), -1};
}

bool NetworkDevice::checkSignal(SignalUse)
{
    if (bool signalled = false; eventSignal(signalled))
        return signalled;
    if (m_pending.overlapped)
        return transferFinished(*m_pending.overlapped);
    pump();
    return queued() > 0 || m_gone;
}

}  // namespace zendrik::comm
