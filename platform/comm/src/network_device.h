// A serial port on another machine behind a TCP connection: RFC 2217 (an rfc2217::Session
// over the socket) or raw bytes, with the Windows meaning of each comm operation. The device
// owns the socket, the received data and the transfers. One thread at a time; nothing runs in
// the background, so received bytes are taken in by the calls themselves (ClearCommError
// takes in what the socket holds, without waiting).
#pragma once

#include "device.h"
#include "platform/comm_line.h"
#include "rfc2217_session.h"
#include "tcp_connection.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace zendrik::comm {

class NetworkDevice final : public Device, private rfc2217::Link {
public:
    // Connects and, for RFC 2217, negotiates and asks the server for its line; null with
    // `failure` (code and detail) set when that fails. `label` names the port in the trace
    // from the start.
    static std::unique_ptr<NetworkDevice> open(const NetworkPort& port, const std::string& label, NetFailure& failure);
    ~NetworkDevice() override;

    BOOL purge(DWORD flags) override;
    BOOL getState(DCB& dcb) override;
    BOOL setState(const DCB& dcb) override;
    BOOL escape(DWORD function) override;
    BOOL modemStatus(DWORD& status) override;
    BOOL clearError(DWORD& errors, COMSTAT& status) override;
    BOOL read(void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped) override;
    BOOL write(const void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped) override;
    BOOL overlappedResult(OVERLAPPED& overlapped, DWORD& done, BOOL wait) override;
    // Signalled while data bytes are waiting or the link is gone (a socket readable for
    // Telnet commands only wakes a waiter, which asks again); while a write is under way,
    // once that write has finished.
    WaitSource waitSource() override;
    bool checkSignal(SignalUse use) override;
    int eventInputFd() const override { return m_fd; }

    bool speaksRfc2217() const { return m_session != nullptr; }
    // The link is lost: the server closed it, it broke, or the host stopped answering. As for
    // an unplugged local device, every call fails from then on (after the bytes received).
    bool lost() const { return m_gone; }
    // What the server told about itself at open (RFC 2217 only; empty otherwise).
    const std::string& signature() const;

private:
    using Clock = std::chrono::steady_clock;

    struct PendingWrite {
        OVERLAPPED* overlapped = nullptr;
        const unsigned char* data = nullptr;
        DWORD size = 0;
        std::string wire;      // the bytes as they go out (0xFF doubled for RFC 2217)
        std::size_t sent = 0;  // wire bytes the socket took
        // The time-out counts from the last time the socket took any byte: what TCP still
        // delivers of bytes it accepted is no stall.
        std::uint64_t limitMs = 0;
        std::optional<Clock::time_point> deadline;
        std::uint64_t number = 0;  // which write of this port, for the detail of a cut one
    };
    enum class Progress { Done, Waiting, Failed };

    NetworkDevice(int fd, int lockFd, const NetworkPort& port, const std::string& label);
    // One connect and negotiation; `busy` when the server refused it as in use.
    static std::unique_ptr<NetworkDevice> openOnce(const NetworkPort& port, const std::string& label,
                                                   Clock::time_point deadline, NetFailure& failure, bool& busy);
    bool negotiate(Clock::time_point deadline, NetFailure& failure);
    bool waitForRefusal(Clock::time_point until, NetFailure& failure);
    void refusal(NetFailure& failure) const;

    // The session's link: the socket.
    std::size_t send(std::string_view bytes) override;
    bool await(Clock::time_point until) override;
    bool gone() const override { return m_gone; }

    void pump();
    void takeIn(const char* bytes, std::size_t size);
    void flush();
    void linkGone(const std::string& reason);
    void sendFailed(int error);
    std::string brokenReason(int error) const;
    void watch();
    BOOL failGone();
    BOOL failWithoutModemLines(const char* what) const;
    void fail(DWORD error, const std::string& reason) const;
    // Waits for the socket (input, and output while `wantOutput` or bytes are owed) at most
    // until `until`; false when the time is up.
    bool waitForSocket(Clock::time_point until, bool wantOutput);

    std::size_t queued() const { return m_input.size() - m_inputHead; }
    void dropInput(std::size_t upTo);
    Progress advance(PendingWrite& write);
    BOOL finishWrite(DWORD status, DWORD count, DWORD& done);
    BOOL finishTimedOutWrite(DWORD& done);
    DWORD dataBytesSent(const PendingWrite& write) const;
    void owePartialEscape(const PendingWrite& write);

    int m_fd;
    int m_lockFd;
    std::unique_ptr<rfc2217::Session> m_session;  // null for a raw port
    std::string m_input;  // data received, read from m_inputHead on
    std::size_t m_inputHead = 0;
    std::size_t m_inputTaken = 0;  // data bytes removed from the front so far (positions count from the start)
    bool m_xoffHeld = false;   // SETXOFF: output held as if XOFF had come (raw ports too)
    bool m_gone = false;
    std::string m_goneReason;
    std::string m_host;
    unsigned m_timeout;     // seconds a host may stay silent while the link waits for it
    bool m_probesCount;     // window and keep-alive probes come often enough to judge by
    Clock::time_point m_nextWatch {};

    DCB m_dcb {};
    PendingWrite m_pending;
    std::uint64_t m_writes = 0;
};

}  // namespace zendrik::comm
