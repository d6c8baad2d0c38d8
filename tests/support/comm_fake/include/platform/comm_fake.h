// A scripted stand-in for a serial line, for tests: route a COM name to a FakePort, and every
// operation on a handle that CreateFileA opens through the route is recorded and can be told
// to fail or to answer a transfer with ERROR_IO_PENDING and ERROR_IO_INCOMPLETE.
#pragma once

#include "platform/comm_line.h"

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zendrik::comm {

enum class CommOp : std::uint8_t {
    CreateFile,
    SetCommMask,
    SetupComm,
    PurgeComm,
    SetCommTimeouts,
    GetCommTimeouts,
    GetCommState,
    SetCommState,
    EscapeCommFunction,
    ClearCommError,
    ReadFile,
    WriteFile,
    GetOverlappedResult,
    CloseHandle,
    GetCommModemStatus,
};
const char* commOpName(CommOp op);

// One operation as the device saw it, with its outcome.
struct FakeCall {
    CommOp op {};
    BOOL result = FALSE;
    DWORD error = ERROR_SUCCESS;  // last error when result is FALSE
    DWORD value = 0;   // mask, input queue, purge flags, escape function, byte count, wait flag,
                       // the modem status reported
    DWORD value2 = 0;  // output queue; GetOverlappedResult: the bytes it reported;
                       // ClearCommError: the line errors reported
    DCB dcb {};        // SetCommState: the block handed in; GetCommState: the block reported
    std::optional<LineConfig> line;  // SetCommState: the line it configured, if accepted
    COMMTIMEOUTS timeouts {};        // SetCommTimeouts
    std::string bytes;               // ReadFile, WriteFile: the bytes moved
};

class FakePort {
public:
    // How a transfer answers: ERROR_IO_PENDING at once, then `incompleteWaits` waits that
    // fail with ERROR_IO_INCOMPLETE, then one that completes, or fails with `finalError`
    // reporting `countOnError` bytes.
    struct Pending {
        int incompleteWaits = 0;
        DWORD finalError = ERROR_SUCCESS;
        DWORD countOnError = 0;
    };

    FakePort();
    ~FakePort();
    FakePort(const FakePort&) = delete;
    FakePort& operator=(const FakePort&) = delete;

    // The next `times` calls of `op` (every call when negative) fail with `error`.
    void fail(CommOp op, DWORD error = ERROR_GEN_FAILURE, int times = -1);
    void clearFailures();
    // The next ReadFile or WriteFile answers as `script` says.
    void pend(CommOp op, Pending script);
    // The block that GetCommState reports until the next SetCommState.
    void setState(const DCB& dcb);
    void queueInput(std::string_view bytes);
    std::string takeOutput();
    // The input lines that GetCommModemStatus reports (MS_ flags; 0 at first).
    void setModemStatus(DWORD status);
    // Line errors (CE_ flags) that the next ClearCommError reports, and so clears.
    void addLineErrors(DWORD errors);
    // A line without modem lines, as a pseudo-terminal: GetCommModemStatus and the DTR, RTS
    // and break functions fail with ERROR_INVALID_FUNCTION and a detail, changing nothing.
    void removeModemLines();

    std::vector<FakeCall> calls() const;
    std::vector<CommOp> ops() const;
    void clearCalls();
    bool isOpen() const;
    bool dtrHigh() const;
    bool rtsHigh() const;
    bool breakOn() const;  // SETBREAK (also SetCommBreak) until CLRBREAK

private:
    friend class FakeDevice;

    struct Transfer {
        OVERLAPPED* overlapped = nullptr;
        Pending script;
        DWORD count = 0;
    };

    std::optional<DWORD> takeFailure(CommOp op);
    BOOL record(FakeCall call);
    // Wakes a wait on the device: input came or a line or error changed.
    void wake();

    mutable std::mutex m_mutex;
    std::vector<FakeCall> m_calls;
    std::map<CommOp, std::pair<DWORD, int>> m_failures;
    std::map<CommOp, std::deque<Pending>> m_scripts;
    std::vector<Transfer> m_transfers;
    DCB m_dcb {};
    std::string m_input;
    std::string m_output;
    bool m_open = false;
    bool m_dtr = false;
    bool m_rts = false;
    bool m_break = false;
    bool m_modemLines = true;
    DWORD m_modemStatus = 0;
    DWORD m_lineErrors = 0;
    int m_wakeFd = -1;  // an eventfd that waits on the device watch
};

// Routes a COM name ("COM1".."COM4") to a fake for the life of the object.
class FakeRoute {
public:
    FakeRoute(std::string_view comName, std::shared_ptr<FakePort> port);
    ~FakeRoute();
    FakeRoute(const FakeRoute&) = delete;
    FakeRoute& operator=(const FakeRoute&) = delete;

private:
    int m_number;
};

}  // namespace zendrik::comm
