// A serial line behind a termios descriptor, with the Windows meaning of each operation.
#pragma once

#include "device.h"
#include "open_failure.h"
#include "platform/comm_line.h"
#include "termios_modem.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zendrik::comm {

class TermiosDevice final : public Device {
public:
    // Opens `path` exclusively as a raw line; null with `error` and the OS's reason in
    // `failure` when that fails.
    static std::unique_ptr<TermiosDevice> open(const std::string& path, DWORD& error, OpenFailureFacts& failure);
    ~TermiosDevice() override;

    BOOL purge(DWORD flags) override;
    BOOL getState(DCB& dcb) override;
    BOOL setState(const DCB& dcb) override;
    BOOL escape(DWORD function) override;
    BOOL modemStatus(DWORD& status) override;
    BOOL clearError(DWORD& errors, COMSTAT& status) override;
    BOOL read(void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped) override;
    BOOL write(const void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped) override;
    BOOL overlappedResult(OVERLAPPED& overlapped, DWORD& done, BOOL wait) override;
    // Signalled while input is waiting (or the line hung up, which a read then reports);
    // while a write is under way, once that write has finished.
    WaitSource waitSource() override;
    bool checkSignal(SignalUse use) override;
    int eventInputFd() const override { return m_fd; }
    bool lineChanges(DWORD& changed) override;

private:
    using Clock = std::chrono::steady_clock;

    // A write that has not yet left the driver.
    struct PendingWrite {
        OVERLAPPED* overlapped = nullptr;
        const unsigned char* data = nullptr;
        DWORD size = 0;
        DWORD handed = 0;  // bytes the kernel took so far
        DWORD queuedBefore = 0;  // the driver's output count when the write began
        std::optional<Clock::time_point> deadline;
        std::uint64_t number = 0;  // which write of this port, for the detail of a cut one
    };
    enum class Progress { Done, Waiting, Failed };

    TermiosDevice(int fd, std::string path);
    // Fails with the Windows meaning of `error`; a device that went away says so in the
    // detail, traced at its first failure only.
    BOOL fail(int error);
    // ERROR_INVALID_FUNCTION: the line has no modem lines for `what` ("raise DTR").
    BOOL failWithoutModemLines(const char* what);
    bool readCounts(LineCounts& counts) const;
    int applyLine(const LineConfig& line);
    void setModemLine(int line, bool high);
    bool outputHeldByDsr() const;
    DWORD outputQueued() const;
    Progress advance(PendingWrite& write, int& error);
    void waitForProgress(const PendingWrite& write, bool heldByDsr);
    WaitSource progressSource(const PendingWrite& write, bool heldByDsr, int limitMs) const;
    BOOL finishWrite(DWORD status, DWORD count, DWORD& done);
    BOOL finishTimedOutWrite(DWORD& done);

    int m_fd;
    std::string m_path;
    bool m_pseudoTerminal = false;  // no modem lines, and a break would vanish unseen
    bool m_counted = false;         // the driver keeps error counters (a pseudo-terminal has none)
    LineCounts m_counts;            // as at the last ClearCommError
    bool m_lineCounted = false;
    LineCounts m_lineCounts;        // as at the last look of an event wait
    std::string m_goneDetail;       // set once the device went away
    DCB m_dcb {};
    LineConfig m_line;
    PendingWrite m_pending;
    std::uint64_t m_writes = 0;
    bool m_outputDrained = false;  // the driver counted no output since the last write ended
};

}  // namespace zendrik::comm
