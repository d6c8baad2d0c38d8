#include "device_loop.h"

#include "instrument.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace zendrik::vdevice {

namespace {

// A client that stops reading must not make us buffer without end, nor may we stop reading
// (a script that sends a long text reads only after its write): past this much unsent output
// further output is dropped, as a device whose transmit buffer overflows drops it.
constexpr std::size_t kMaxPending = 1024 * 1024;
constexpr std::string_view kReplyEnd = "\r\n";

// Unsent output, bounded by kMaxPending; what does not fit is dropped whole.
class Output {
public:
    void queue(std::string_view bytes)
    {
        if (size() + bytes.size() <= kMaxPending)
            m_bytes.append(bytes);
    }
    std::size_t size() const { return m_bytes.size() - m_sent; }
    bool empty() const { return size() == 0; }
    const char* data() const { return m_bytes.data() + m_sent; }
    void consume(std::size_t n)
    {
        m_sent += n;
        if (m_sent == m_bytes.size() || m_sent > kMaxPending / 2) {
            m_bytes.erase(0, m_sent);
            m_sent = 0;
        }
    }

private:
    std::string m_bytes;
    std::size_t m_sent = 0;
};

class Responder {
public:
    explicit Responder(Mode mode) : m_mode(mode) {}

    void take(std::string_view bytes, Output& output)
    {
        if (m_mode == Mode::Echo) {
            output.queue(bytes);
            return;
        }
        m_lines.feed(bytes, [&](std::string_view line, LineSplitter::Length length) {
            if (auto reply = m_instrument.answer(line, length))
                output.queue(*reply + std::string(kReplyEnd));
        });
    }

private:
    Mode m_mode;
    LineSplitter m_lines;
    Instrument m_instrument;
};

std::string failure(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

}  // namespace

bool serveDevice(int controller, Mode mode, const StopSignals& stop, std::string& error)
{
    Responder responder(mode);
    Output pending;
    char buffer[4096];
    while (!stop.requested()) {
        pollfd line { controller, POLLIN, 0 };
        if (!pending.empty())
            line.events |= POLLOUT;
        if (ppoll(&line, 1, nullptr, &stop.waitMask()) < 0) {
            if (errno == EINTR)
                continue;
            error = failure("poll");
            return false;
        }
        // We hold the device side ourselves, so a hang-up means the pair itself is gone.
        if ((line.revents & (POLLERR | POLLNVAL)) || (line.revents & (POLLHUP | POLLIN)) == POLLHUP) {
            error = "the pseudo-terminal failed";
            return false;
        }
        if (line.revents & POLLIN) {
            const ssize_t n = ::read(controller, buffer, sizeof buffer);
            if (n > 0)
                responder.take(std::string_view(buffer, static_cast<std::size_t>(n)), pending);
            else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                error = failure("read");
                return false;
            }
        }
        if ((line.revents & POLLOUT) && !pending.empty()) {
            const ssize_t n = ::write(controller, pending.data(), pending.size());
            if (n > 0)
                pending.consume(static_cast<std::size_t>(n));
            else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                error = failure("write");
                return false;
            }
        }
    }
    return true;
}

}  // namespace zendrik::vdevice
