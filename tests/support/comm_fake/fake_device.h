// The device behind a handle that CreateFileA opened through a FakeRoute: a test-only
// device, handed to the comm library through its device source.
#pragma once

#include "device.h"
#include "platform/comm_fake.h"

#include <memory>

namespace zendrik::comm {


class FakeDevice final : public Device {
public:
    // Null with `error` set when the fake is told to refuse the open or is already open.
    static std::unique_ptr<FakeDevice> open(std::shared_ptr<FakePort> port, DWORD& error);
    ~FakeDevice() override;

    BOOL setMask(DWORD mask) override;
    BOOL setupQueues(DWORD inQueue, DWORD outQueue) override;
    BOOL purge(DWORD flags) override;
    BOOL setTimeouts(const COMMTIMEOUTS& timeouts) override;
    BOOL getTimeouts(COMMTIMEOUTS& timeouts) override;
    BOOL getState(DCB& dcb) override;
    BOOL setState(const DCB& dcb) override;
    BOOL escape(DWORD function) override;
    BOOL modemStatus(DWORD& status) override;
    BOOL clearError(DWORD& errors, COMSTAT& status) override;
    BOOL read(void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped) override;
    BOOL write(const void* buffer, DWORD count, DWORD& done, OVERLAPPED& overlapped) override;
    BOOL overlappedResult(OVERLAPPED& overlapped, DWORD& done, BOOL wait) override;
    // Signalled while input is queued or a scripted transfer is under way (each look at it
    // is one of its waits), as a real line is for a reader and a pending write.
    WaitSource waitSource() override;
    bool checkSignal(SignalUse use) override;

private:
    explicit FakeDevice(std::shared_ptr<FakePort> port);
    BOOL transfer(CommOp op, DWORD count, std::string bytes, DWORD& done, OVERLAPPED& overlapped);

    int eventInputFd() const override { return m_port->m_wakeFd; }

    std::shared_ptr<FakePort> m_port;
};

}  // namespace zendrik::comm
