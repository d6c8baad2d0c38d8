#include "replay_loop.h"

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <poll.h>
#include <unistd.h>

namespace zendrik::vdevice {

namespace {

using Clock = std::chrono::steady_clock;

std::string failure(const char* what)
{
    return std::string(what) + ": " + std::strerror(errno);
}

timespec untilDue(std::optional<Clock::time_point> due)
{
    const auto left = std::max(Clock::duration::zero(), *due - Clock::now());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(left);
    return timespec { static_cast<time_t>(seconds.count()),
                      static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(left - seconds).count()) };
}

}  // namespace

bool serveReplay(int controller, ReplayPlayer& player, Timing timing, const StopSignals& stop,
                 const std::function<void(const std::string&)>& report, std::string& error)
{
    std::string pending;
    std::optional<Clock::time_point> due;  // when the next response goes out
    bool reported = false;
    char buffer[4096];
    while (!stop.requested()) {
        if (player.failed() && !reported) {
            report(player.failure());
            reported = true;
        }
        // Responses go out in order, each after the one before it has left.
        if (pending.empty()) {
            if (const auto response = player.due()) {
                if (!due)
                    due = Clock::now() + (timing == Timing::AsRecorded ? response->pause : Clock::duration::zero());
                if (Clock::now() >= *due) {
                    pending = response->bytes;
                    player.sent();
                    due.reset();
                    continue;
                }
            }
        }
        pollfd line { controller, POLLIN, 0 };
        if (!pending.empty())
            line.events |= POLLOUT;
        const timespec wait = due ? untilDue(due) : timespec {};
        if (ppoll(&line, 1, due ? &wait : nullptr, &stop.waitMask()) < 0) {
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
                player.take(std::string_view(buffer, static_cast<std::size_t>(n)));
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
