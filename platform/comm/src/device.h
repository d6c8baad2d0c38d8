// The seam between the comm functions and a device: every handle that CreateFileA returns
// names a Device. The functions check their arguments; a device sees only valid ones.
//
// Exported, although private to the library: the tests' scripted fake line
// (tests/support/comm_fake) is a Device handed in through setDeviceSource, and it must meet
// the one device table of the process in the shipped library.
#pragma once

#include "platform/comm.h"
#include "platform/comm/export.h"

#include <cstdint>
#include <memory>
#include <string>

namespace zendrik::comm {

// The value OVERLAPPED::Internal holds while a transfer is under way.
constexpr std::uintptr_t kTransferPending = 0x103;

class ZCOMM_API Device : public base::KernelObject {
public:
    ~Device() override;

    // "COM1 (/dev/ttyUSB0)", for the trace.
    const std::string& label() const { return m_label; }
    void setLabel(std::string label) { m_label = std::move(label); }

    // Settings kept on this side for every device: the event mask, the queue sizes asked for
    // and the time-outs are stored here and reported back. A device that does more with a
    // call (the fake records it) overrides it and calls these.
    virtual BOOL setMask(DWORD mask);
    virtual BOOL getMask(DWORD& mask);
    virtual BOOL setupQueues(DWORD inQueue, DWORD outQueue);
    virtual BOOL setTimeouts(const COMMTIMEOUTS& timeouts);
    virtual BOOL getTimeouts(COMMTIMEOUTS& timeouts);

    virtual BOOL purge(DWORD flags) = 0;
    virtual BOOL getState(DCB& dcb) = 0;
    virtual BOOL setState(const DCB& dcb) = 0;
    virtual BOOL escape(DWORD function) = 0;
    // The input lines as MS_ flags; a device without modem lines keeps this default, which
    // fails as a driver without them does.
    virtual BOOL modemStatus(DWORD& status);
    virtual BOOL clearError(DWORD& errors, COMSTAT& status) = 0;
    // A transfer that cannot finish at once marks `overlapped` pending and fails with
    // ERROR_IO_PENDING; overlappedResult finishes it.
    virtual BOOL read(void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped) = 0;
    virtual BOOL write(const void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped) = 0;
    virtual BOOL overlappedResult(OVERLAPPED& overlapped, DWORD& done, BOOL wait) = 0;

    // WaitCommEvent, the same for every device, over clearError and modemStatus.
    BOOL waitEvent(DWORD& events, OVERLAPPED* overlapped);
    // GetOverlappedResult of a pending event wait: true with `result` when `overlapped` is one.
    bool eventResult(OVERLAPPED& overlapped, DWORD& done, BOOL wait, BOOL& result);

protected:
    // While an event wait is under way a device's waits watch its input and look again now
    // and then (line changes and errors have no wake-up here); these give that wait source
    // and finish the wait when an event came. False when no event wait is under way.
    bool eventWaitSource(int inputFd, WaitSource& source) const;
    bool eventSignal(bool& signalled);
    // Moves a pending transfer on without waiting; true once it is no longer under way. The
    // caller's last error is kept: a wait's look must not change it.
    bool transferFinished(OVERLAPPED& overlapped);
    DWORD mask() const { return m_mask; }
    DWORD inQueueSize() const { return m_inQueue; }
    DWORD outQueueSize() const { return m_outQueue; }
    const COMMTIMEOUTS& timeouts() const { return m_timeouts; }
    // The write time-out for `count` bytes in milliseconds (WriteTotalTimeoutMultiplier * count
    // + WriteTotalTimeoutConstant); 0 for none.
    std::uint64_t writeTimeLimit(DWORD count) const;

private:
    struct EventWait {
        OVERLAPPED* overlapped = nullptr;
        DWORD* events = nullptr;
    };
    // The events of the mask since the last look; false when the device cannot tell (gone).
    bool takeEvents(DWORD& events);
    void finishEventWait(DWORD events, DWORD status);
    int eventLookMs() const;
    virtual int eventInputFd() const { return -1; }
    // The MS_ bits of input lines the driver counted changing since the last call, so a pulse
    // between two looks is seen; false when it counts none.
    virtual bool lineChanges(DWORD& changed)
    {
        changed = 0;
        return false;
    }

    std::string m_label;
    EventWait m_eventWait;
    DWORD m_lastInQueue = 0;
    DWORD m_lastModem = 0;
    bool m_modemKnown = false;
    DWORD m_mask = 0;
    DWORD m_inQueue = 0;
    DWORD m_outQueue = 0;
    COMMTIMEOUTS m_timeouts {};
};

// A source of devices that CreateFileA asks before the port map: tests put their scripted
// fake line here (tests/support/comm_fake). It answers false for ports it does not serve,
// true with the device, or with null and `error` for a refused open. Null, the shipping
// state, costs one atomic load per open.
using DeviceSource = bool (*)(int number, std::unique_ptr<Device>& device, DWORD& error);
ZCOMM_API void setDeviceSource(DeviceSource source);

// Marks a transfer under way: its event is reset.
ZCOMM_API void beginTransfer(OVERLAPPED& overlapped);
// Records a finished transfer in `overlapped` and signals its event.
ZCOMM_API void finishTransfer(OVERLAPPED& overlapped, DWORD status, DWORD count);
// The outcome of a finished transfer as GetOverlappedResult reports it.
ZCOMM_API BOOL reportTransfer(const OVERLAPPED& overlapped, DWORD& done);

}  // namespace zendrik::comm
