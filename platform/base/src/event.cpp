// Events on eventfd. The counter is the signalled state: any non-zero value is "set", and one
// read clears it whatever its value, which is exactly an automatic event's consumption.
#include "platform/base.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdint>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace zendrik::base {
namespace {

using Clock = std::chrono::steady_clock;

// Orders what a thread wrote before SetEvent before what a waiter reads after seeing the event.
// The eventfd calls do that on the machine, but the language's memory model (and the thread
// sanitizer) see no synchronisation in a wait that only polls, as a manual-reset wait does.
std::atomic<std::uint64_t> g_setFence{0};

void afterSeenSignalled() { g_setFence.load(std::memory_order_acquire); }

// Waits until fd is readable: 1 when it is, 0 at the deadline, -1 with errno on failure.
int pollReadable(int fd, DWORD milliseconds, Clock::time_point deadline)
{
    for (;;) {
        int timeout = -1;
        if (milliseconds != INFINITE) {
            auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            timeout = static_cast<int>(std::clamp<long long>(left, 0, INT_MAX));
        }
        pollfd p { fd, POLLIN, 0 };
        int n = poll(&p, 1, timeout);
        if (n > 0)
            return 1;
        if (n == 0) {
            if (milliseconds != INFINITE && Clock::now() >= deadline)
                return 0;
            continue;  // a long wait split at INT_MAX
        }
        if (errno != EINTR)
            return -1;
    }
}

bool addToCounter(int fd)
{
    std::uint64_t one = 1;
    if (write(fd, &one, sizeof one) == sizeof one)
        return true;
    setLastErrorFromErrno(errno);
    return false;
}

bool clearCounter(int fd)
{
    std::uint64_t value = 0;
    if (read(fd, &value, sizeof value) == sizeof value || errno == EAGAIN)
        return true;
    setLastErrorFromErrno(errno);
    return false;
}

}  // namespace

std::unique_ptr<Event> Event::create(Reset reset, State initial)
{
    int fd = eventfd(initial == State::Signalled ? 1 : 0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (fd < 0) {
        setLastErrorFromErrno(errno);
        return nullptr;
    }
    return std::unique_ptr<Event>(new Event(fd, reset, initial));
}

Event::~Event()
{
    close(m_fd);
}

bool Event::set()
{
    g_setFence.fetch_add(1, std::memory_order_release);
    if (m_reset == Reset::Automatic)
        return addToCounter(m_fd);
    std::lock_guard lock(m_mutex);
    if (!m_signalled)
        m_signalled = addToCounter(m_fd);
    return m_signalled;
}

bool Event::reset()
{
    if (m_reset == Reset::Automatic)
        return clearCounter(m_fd);
    std::lock_guard lock(m_mutex);
    if (m_signalled)
        m_signalled = !clearCounter(m_fd);
    return !m_signalled;
}

bool Event::isSignalled() const
{
    pollfd p { m_fd, POLLIN, 0 };
    if (poll(&p, 1, 0) <= 0)
        return false;
    afterSeenSignalled();
    return true;
}

DWORD Event::wait(DWORD milliseconds)
{
    auto deadline = Clock::now() + std::chrono::milliseconds(milliseconds == INFINITE ? 0 : milliseconds);
    for (;;) {
        int ready = pollReadable(m_fd, milliseconds, deadline);
        if (ready < 0) {
            setLastErrorFromErrno(errno);
            return WAIT_FAILED;
        }
        if (ready == 0)
            return WAIT_TIMEOUT;
        if (m_reset == Reset::Manual) {
            afterSeenSignalled();
            return WAIT_OBJECT_0;
        }
        std::uint64_t value = 0;
        if (read(m_fd, &value, sizeof value) == sizeof value) {
            afterSeenSignalled();
            return WAIT_OBJECT_0;
        }
        if (errno != EAGAIN) {
            setLastErrorFromErrno(errno);
            return WAIT_FAILED;
        }
        // Another waiter took the signal first: wait on for the rest of the time.
    }
}

}  // namespace zendrik::base

using zendrik::base::Event;

HANDLE CreateEventA(SECURITY_ATTRIBUTES*, BOOL manualReset, BOOL initialState, LPCSTR name)
{
    if (name) {  // named events would need a cross-process namespace nobody here uses
        SetLastError(ERROR_NOT_SUPPORTED);
        return nullptr;
    }
    auto event = Event::create(manualReset ? Event::Reset::Manual : Event::Reset::Automatic,
                               initialState ? Event::State::Signalled : Event::State::Clear);
    if (!event)
        return nullptr;
    SetLastError(ERROR_SUCCESS);
    return zendrik::base::registerHandle(std::move(event));
}

BOOL SetEvent(HANDLE handle)
{
    Event* event = zendrik::base::handleAs<Event>(handle);
    return event && event->set() ? TRUE : FALSE;
}

BOOL ResetEvent(HANDLE handle)
{
    Event* event = zendrik::base::handleAs<Event>(handle);
    return event && event->reset() ? TRUE : FALSE;
}

DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds)
{
    Event* event = zendrik::base::handleAs<Event>(handle);
    return event ? event->wait(milliseconds) : WAIT_FAILED;
}
