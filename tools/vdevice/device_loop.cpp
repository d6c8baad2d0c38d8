#include "device_loop.h"

#include "instrument.h"

#include <cerrno>
#include <cstring>
#include <poll.h>
#include <unistd.h>

namespace zendrik::vdevice {

namespace {

// A client that stops reading must not make us buffer without end: past this much unsent
// output we stop reading until the client catches up.
constexpr std::size_t kMaxPending = 64 * 1024;
constexpr std::string_view kReplyEnd = "\r\n";

class Responder {
public:
    explicit Responder(Mode mode) : m_mode(mode) {}

    void take(std::string_view bytes, std::string& output)
    {
        if (m_mode == Mode::Echo) {
            output.append(bytes);
            return;
        }
        m_lines.feed(bytes, [&](std::string_view line, LineSplitter::Length length) {
            if (auto reply = m_instrument.answer(line, length)) {
                output.append(*reply);
                output.append(kReplyEnd);
            }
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
    std::string pending;
    char buffer[4096];
    while (!stop.requested()) {
        pollfd line { controller, 0, 0 };
        if (pending.size() < kMaxPending)
            line.events |= POLLIN;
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
                pending.erase(0, static_cast<std::size_t>(n));
            else if (n < 0 && errno != EAGAIN && errno != EINTR) {
                error = failure("write");
                return false;
            }
        }
    }
    return true;
}

}  // namespace zendrik::vdevice
