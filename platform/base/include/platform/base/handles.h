// Handles, the kernel objects they name, events and waits.
#pragma once

#include "platform/base/export.h"

#include "platform/base/errors.h"
#include "platform/wintypes.h"

#include <cstddef>
#include <memory>
#include <mutex>

// Handles. A HANDLE names a kernel object owned by the handle table; CloseHandle deletes it.
ZBASE_API BOOL CloseHandle(HANDLE handle);

constexpr DWORD INFINITE = 0xFFFFFFFF;
constexpr DWORD WAIT_OBJECT_0 = 0;
constexpr DWORD MAXIMUM_WAIT_OBJECTS = 64;
constexpr DWORD WAIT_FAILED = 0xFFFFFFFF;

struct SECURITY_ATTRIBUTES;

// Events (eventfd-backed, so they are pollable descriptors and can be counted).
ZBASE_API HANDLE CreateEventA(SECURITY_ATTRIBUTES* attributes, BOOL manualReset, BOOL initialState, LPCSTR name);
ZBASE_API BOOL SetEvent(HANDLE event);
ZBASE_API BOOL ResetEvent(HANDLE event);
ZBASE_API DWORD WaitForSingleObject(HANDLE handle, DWORD milliseconds);

ZBASE_API void Sleep(DWORD milliseconds);
ZBASE_API DWORD GetTickCount();

namespace zendrik::base {

// Base of every object a HANDLE can name. Other layers (comm's devices) derive from it.
// A wait on several objects (the window layer's MsgWaitForMultipleObjects) polls each one's
// wait source and then asks it whether it is signalled: a descriptor may wake a waiter for
// less (a network port's Telnet command), so the answer, not the descriptor, counts.
// Its destructor is defined in the library, so its type information exists once, there.
class ZBASE_API KernelObject {
public:
    virtual ~KernelObject();

    // A descriptor to poll for `events` (POLLIN, POLLOUT), and at most `timeoutMs` before
    // asking again (-1: no limit). fd -1 and no limit: the object cannot be waited on.
    struct WaitSource {
        int fd = -1;
        short events = 0;
        int timeoutMs = -1;
    };
    enum class SignalUse { Peek, Take };
    virtual WaitSource waitSource() { return {}; }
    // Signalled now? Take consumes what the object's kind consumes (an automatic event).
    virtual bool checkSignal(SignalUse) { return false; }
};

// An event on an eventfd: signalled while its counter is non-zero, so other layers can poll
// fd() for POLLIN together with their own descriptors. A manual-reset event stays signalled
// until reset(); an automatic one is consumed by the wait that sees it.
class ZBASE_API Event : public KernelObject {
public:
    enum class Reset { Manual, Automatic };
    enum class State { Clear, Signalled };

    // Null with the last error set when no descriptor is left.
    static std::unique_ptr<Event> create(Reset reset, State initial);
    ~Event() override;
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    int fd() const { return m_fd; }
    Reset resetMode() const { return m_reset; }
    bool set();
    bool reset();
    bool isSignalled() const;
    // WAIT_OBJECT_0, WAIT_TIMEOUT or WAIT_FAILED (last error set), as WaitForSingleObject.
    DWORD wait(DWORD milliseconds);
    WaitSource waitSource() override { return {m_fd, 0x001 /* POLLIN */, -1}; }
    bool checkSignal(SignalUse use) override { return use == SignalUse::Peek ? isSignalled() : wait(0) == WAIT_OBJECT_0; }

private:
    Event(int fd, Reset reset, State initial)
        : m_fd(fd), m_reset(reset), m_signalled(initial == State::Signalled) {}
    int m_fd;
    Reset m_reset;
    // A manual event changes state only in set() and reset(), so they know it and skip the
    // system call that would not change it (a transfer's event is set on every transfer).
    std::mutex m_mutex;
    bool m_signalled;
};

// Takes ownership; returns the new handle (never null, never INVALID_HANDLE_VALUE).
ZBASE_API HANDLE registerHandle(std::unique_ptr<KernelObject> object);
// The object behind a live handle, or null (ERROR_INVALID_HANDLE set) for a stale one.
ZBASE_API KernelObject* objectOf(HANDLE handle);
// The object as T, or null with ERROR_INVALID_HANDLE when the handle is stale or names
// another kind of object.
template <typename T> T* handleAs(HANDLE handle)
{
    KernelObject* object = objectOf(handle);
    T* typed = dynamic_cast<T*>(object);
    if (object && !typed)
        SetLastError(ERROR_INVALID_HANDLE);
    return typed;
}
// Number of live handles of the process, for leak checks in tests.
ZBASE_API std::size_t liveHandleCount();

}  // namespace zendrik::base
