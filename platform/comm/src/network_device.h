// A serial port on another machine behind a TCP connection: RFC 2217 (Telnet with the
// COM-PORT-OPTION) or raw bytes, with the Windows meaning of each comm operation. One thread
// at a time; nothing runs in the background, so received bytes are taken in by the calls
// themselves (ClearCommError takes in what the socket holds, without waiting).
#pragma once

#include "device.h"
#include "platform/comm_line.h"
#include "rfc2217_line.h"
#include "tcp_connection.h"
#include "telnet_codec.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zendrik::comm {

class NetworkDevice final : public Device {
public:
    // Connects and, for RFC 2217, negotiates and asks the server for its line; null with
    // `failure` (code and detail) set when that fails.
    static std::unique_ptr<NetworkDevice> open(const NetworkPort& port, NetFailure& failure);
    ~NetworkDevice() override;

    BOOL setMask(DWORD mask) override;
    BOOL getMask(DWORD& mask) override;
    BOOL setupQueues(DWORD inQueue, DWORD outQueue) override;
    BOOL purge(DWORD flags) override;
    BOOL setTimeouts(const COMMTIMEOUTS& timeouts) override;
    BOOL getTimeouts(COMMTIMEOUTS& timeouts) override;
    BOOL getState(DCB& dcb) override;
    BOOL setState(const DCB& dcb) override;
    BOOL escape(DWORD function) override;
    BOOL clearError(DWORD& errors, COMSTAT& status) override;
    BOOL read(void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped) override;
    BOOL write(const void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped) override;
    BOOL overlappedResult(OVERLAPPED& overlapped, DWORD& done, BOOL wait) override;

    bool speaksRfc2217() const { return isTelnet(); }
    // What the server told about itself at open (RFC 2217 only; empty otherwise).
    const std::string& signature() const { return m_signature; }

private:
    using Clock = std::chrono::steady_clock;

    struct Answer {
        std::uint8_t command;  // the client's command code (the server's code - 100)
        std::string value;
        std::size_t position;  // where in the received data it came
    };
    struct PendingWrite {
        OVERLAPPED* overlapped = nullptr;
        const unsigned char* data = nullptr;
        DWORD size = 0;
        std::string wire;      // the bytes as they go out (0xFF doubled for RFC 2217)
        std::size_t sent = 0;  // wire bytes the socket took
        std::optional<Clock::time_point> deadline;
    };
    enum class Progress { Done, Waiting, Failed };
    enum class Exchange { Confirmed, Differs, NoAnswer, Gone };

    NetworkDevice(int fd, int lockFd, NetworkPort::Protocol protocol);
    bool isTelnet() const { return m_protocol == NetworkPort::Protocol::Rfc2217; }
    bool negotiate(Clock::time_point deadline, NetFailure& failure);
    bool waitForRefusal(Clock::time_point until, NetFailure& failure);
    void refusal(NetFailure& failure) const;

    void pump();
    void takeIn(const char* bytes, std::size_t size);
    void handle(const telnet::Event& event);
    void flushOwed();
    void linkGone(const std::string& reason);
    void sendFailed(int error);
    BOOL failGone();
    void fail(DWORD error, const std::string& reason) const;
    // Waits for the socket (input, and output while `wantOutput` or bytes are owed) at most
    // until `until`; false when the time is up.
    bool waitForSocket(Clock::time_point until, bool wantOutput);
    void sendCommands(const std::vector<rfc2217::Request>& requests);
    Exchange exchange(const std::vector<rfc2217::Request>& requests, Clock::time_point until,
                      std::string* failedCommand = nullptr);
    void sendControl(std::uint8_t value);

    std::size_t queued() const { return m_input.size() - m_inputHead; }
    void dropInput(std::size_t upTo);
    Progress advance(PendingWrite& write);
    BOOL finishWrite(DWORD status, DWORD count, DWORD& done);
    DWORD dataBytesSent(const PendingWrite& write) const;
    void owePartialEscape(const PendingWrite& write);

    int m_fd;
    int m_lockFd;
    NetworkPort::Protocol m_protocol;
    telnet::Decoder m_decoder;
    telnet::Negotiator m_negotiator;
    std::vector<telnet::Event> m_events;
    std::string m_input;  // decoded data, read from m_inputHead on
    std::size_t m_inputHead = 0;
    std::size_t m_inputTaken = 0;  // data bytes removed from the front so far (for Answer::position)
    std::string m_owed;   // wire bytes that go out before anything else
    std::vector<Answer> m_answers;
    std::size_t m_answeredAt = 0;  // the latest position of an answer that exchange() matched
    std::string m_signature;
    bool m_suspended = false;  // FLOWCONTROL-SUSPEND from the server
    bool m_xoffHeld = false;   // SETXOFF: output held as if XOFF had come
    bool m_gone = false;
    std::string m_goneReason;

    DWORD m_mask = 0;
    COMMTIMEOUTS m_timeouts {};
    DCB m_dcb {};
    LineConfig m_line;
    PendingWrite m_pending;
};

}  // namespace zendrik::comm
