// CSerialPort on the scripted fake device: every step of the open and its failures, the
// device-control block, and the read and write paths with pending transfers.
#include "serial/serial_port.h"

#include "classlib/cobject.h"
#include "platform/comm_fake.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/resource.h>

using namespace zendrik::comm;

namespace {

// A monitor object that tells when it is deleted.
class CountedMonitor : public CObject {
public:
    explicit CountedMonitor(int& deleted) : m_deleted(deleted) {}
    ~CountedMonitor() override { ++m_deleted; }

private:
    int& m_deleted;
};

// Lets the process open only `more` further descriptors (those with the lowest free numbers).
class DescriptorLimit {
public:
    explicit DescriptorLimit(int more)
    {
        getrlimit(RLIMIT_NOFILE, &m_old);
        int fd = 0;
        for (int free = 0;; ++fd) {
            if (fcntl(fd, F_GETFD) == -1 && errno == EBADF && free++ == more)
                break;
        }
        rlimit limit = m_old;
        limit.rlim_cur = static_cast<rlim_t>(fd);
        setrlimit(RLIMIT_NOFILE, &limit);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_old); }

private:
    rlimit m_old {};
};

PortSettings settingsFor(int port)
{
    PortSettings settings;
    settings.port = port;
    settings.rxQueueSize = 4096;
    settings.txQueueSize = 512;
    return settings;
}

class SerialPortFakeTest : public ::testing::Test {
protected:
    std::vector<CommOp> opsSince()
    {
        auto ops = m_fake->ops();
        m_fake->clearCalls();
        return ops;
    }
    FakeCall lastCall(CommOp op) const
    {
        const auto calls = m_fake->calls();
        for (auto it = calls.rbegin(); it != calls.rend(); ++it) {
            if (it->op == op)
                return *it;
        }
        ADD_FAILURE() << "no " << commOpName(op);
        return {};
    }
    DCB appliedBlock(const PortSettings& settings, int fill)
    {
        DCB reported;
        std::memset(&reported, fill, sizeof reported);
        m_fake->setState(reported);
        m_port.Open(settings);
        return lastCall(CommOp::SetCommState).dcb;
    }

    std::shared_ptr<FakePort> m_fake = std::make_shared<FakePort>();
    FakeRoute m_route { "COM2", m_fake };
    CSerialPort m_port;
};

}  // namespace

TEST_F(SerialPortFakeTest, OpenTakesEveryStepInOrder)
{
    EXPECT_EQ(m_port.m_hPort, nullptr);
    EXPECT_FALSE(m_port.m_isOpen);
    ASSERT_TRUE(m_port.Open(settingsFor(1)));
    EXPECT_TRUE(m_port.m_isOpen);
    EXPECT_NE(m_port.m_readOverlapped.hEvent, nullptr);
    EXPECT_NE(m_port.m_writeOverlapped.hEvent, nullptr);
    EXPECT_EQ(opsSince(), (std::vector { CommOp::CreateFile, CommOp::SetCommMask, CommOp::SetupComm,
                                         CommOp::PurgeComm, CommOp::SetCommTimeouts, CommOp::GetCommState,
                                         CommOp::SetCommState, CommOp::EscapeCommFunction }));
}

TEST_F(SerialPortFakeTest, OpenArgumentsAndTimeOuts)
{
    ASSERT_TRUE(m_port.Open(settingsFor(1)));
    const auto calls = m_fake->calls();
    EXPECT_EQ(calls[1].value, EV_RXCHAR);
    EXPECT_EQ(calls[2].value, 4096u);
    EXPECT_EQ(calls[2].value2, 512u);
    EXPECT_EQ(calls[3].value, 15u);
    const COMMTIMEOUTS& t = calls[4].timeouts;
    EXPECT_EQ(std::vector<DWORD>({ t.ReadIntervalTimeout, t.ReadTotalTimeoutMultiplier, t.ReadTotalTimeoutConstant,
                                   t.WriteTotalTimeoutMultiplier, t.WriteTotalTimeoutConstant }),
              std::vector<DWORD>({ 200, 60, 1000, 60, 1000 }));
    EXPECT_EQ(calls[7].value, SETDTR);
    EXPECT_TRUE(m_fake->dtrHigh());

    m_fake->clearCalls();
    EXPECT_TRUE(m_port.Close());
    EXPECT_EQ(m_port.m_hPort, nullptr);
    const auto closing = m_fake->calls();
    ASSERT_EQ(closing.size(), 4u);
    EXPECT_EQ(closing[0].op, CommOp::SetCommMask);
    EXPECT_EQ(closing[0].value, 0u);
    EXPECT_EQ(closing[1].value, CLRDTR);
    EXPECT_EQ(closing[2].value, 15u);
    EXPECT_EQ(closing[3].op, CommOp::CloseHandle);
    EXPECT_FALSE(m_port.Close());
}

// Each failing step releases exactly what was acquired up to then and ends closed.
TEST_F(SerialPortFakeTest, EachFailingOpenStepReleasesWhatItAcquired)
{
    const std::vector<CommOp> steps { CommOp::CreateFile, CommOp::SetCommMask, CommOp::SetupComm,
                                      CommOp::PurgeComm, CommOp::SetCommTimeouts, CommOp::GetCommState,
                                      CommOp::SetCommState };
    const int descriptors = testsupport::openDescriptorCount();
    const auto handles = zendrik::base::liveHandleCount();
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(commOpName(steps[i]));
        m_fake->clearCalls();
        m_fake->fail(steps[i], ERROR_GEN_FAILURE, 1);
        EXPECT_FALSE(m_port.Open(settingsFor(1)));
        EXPECT_FALSE(m_port.m_isOpen);
        EXPECT_EQ(m_port.m_hPort, nullptr);
        EXPECT_FALSE(m_fake->isOpen());
        std::vector<CommOp> expected(steps.begin(), steps.begin() + static_cast<long>(i) + 1);
        if (i > 0)
            expected.push_back(CommOp::CloseHandle);
        EXPECT_EQ(m_fake->ops(), expected);  // no later step is taken
        EXPECT_EQ(testsupport::openDescriptorCount(), descriptors);
        EXPECT_EQ(zendrik::base::liveHandleCount(), handles);
    }

    for (int eventsThatOpen : { 0, 1 }) {
        SCOPED_TRACE(eventsThatOpen ? "write event fails" : "read event fails");
        BOOL opened = TRUE;
        m_fake->clearCalls();
        {
            DescriptorLimit limit(eventsThatOpen);
            opened = m_port.Open(settingsFor(1));
        }
        EXPECT_FALSE(opened);
        EXPECT_FALSE(m_port.m_isOpen);
        EXPECT_FALSE(m_fake->isOpen());
        EXPECT_EQ(m_port.m_readOverlapped.hEvent, nullptr);
        const auto ops = m_fake->ops();  // the device got as far as DTR, then was closed
        ASSERT_GE(ops.size(), 2u);
        EXPECT_EQ(ops[ops.size() - 2], CommOp::EscapeCommFunction);
        EXPECT_EQ(ops.back(), CommOp::CloseHandle);
        EXPECT_EQ(testsupport::openDescriptorCount(), descriptors);
        EXPECT_EQ(zendrik::base::liveHandleCount(), handles);
    }
    EXPECT_TRUE(m_port.Open(settingsFor(1)));
}

TEST_F(SerialPortFakeTest, BadPortIndexChangesNothing)
{
    ASSERT_TRUE(m_port.Open(settingsFor(1)));
    m_fake->clearCalls();
    for (int index : { 4, -1, 9999 }) {
        SCOPED_TRACE(index);
        EXPECT_FALSE(m_port.Open(settingsFor(index)));
        EXPECT_EQ(m_port.m_settings.port, index);  // the record is taken all the same
        // A hand-edited profile is the usual cause: the words name the key and its value.
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
        EXPECT_NE(zendrik::base::lastErrorDetail().find("\"Port\"=" + std::to_string(index) + " "), std::string::npos)
            << zendrik::base::lastErrorDetail();
        EXPECT_TRUE(m_port.m_isOpen);
        EXPECT_TRUE(m_fake->isOpen());
    }
    EXPECT_TRUE(m_fake->calls().empty());
    EXPECT_TRUE(m_port.IsByteAvailable() == FALSE);
}

TEST_F(SerialPortFakeTest, OpenOnAnOpenChannelClosesFirst)
{
    ASSERT_TRUE(m_port.Open(settingsFor(1)));
    int deleted = 0;
    m_port.AttachMonitor(new CountedMonitor(deleted), nullptr, 1, 2);
    m_fake->clearCalls();
    ASSERT_TRUE(m_port.Open(settingsFor(1)));
    const auto ops = m_fake->ops();
    ASSERT_GE(ops.size(), 5u);
    EXPECT_EQ(std::vector(ops.begin(), ops.begin() + 5),
              (std::vector { CommOp::SetCommMask, CommOp::EscapeCommFunction, CommOp::PurgeComm,
                             CommOp::CloseHandle, CommOp::CreateFile }));
    EXPECT_EQ(m_fake->calls()[1].value, CLRDTR);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(m_port.m_monitor, nullptr);

    m_fake->fail(CommOp::SetCommState, ERROR_INVALID_PARAMETER, 1);
    EXPECT_FALSE(m_port.Open(settingsFor(1)));
    EXPECT_FALSE(m_port.m_isOpen);
    EXPECT_FALSE(m_fake->isOpen());
}

TEST_F(SerialPortFakeTest, HandshakeCodesOnTheBlock)
{
    const struct { BYTE code; DWORD cts, dsr, dtr, rts, outX, inX; } rows[] = {
        { 0, 0, 0, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, 0, 0 },
        { 1, 0, 0, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, 1, 1 },
        { 2, 1, 0, DTR_CONTROL_ENABLE, RTS_CONTROL_HANDSHAKE, 0, 0 },
        { 3, 0, 1, DTR_CONTROL_HANDSHAKE, RTS_CONTROL_ENABLE, 0, 0 },
        { 7, 0, 0, DTR_CONTROL_ENABLE, RTS_CONTROL_ENABLE, 0, 0 },
    };
    for (const auto& row : rows) {
        for (const int fill : { 0x00, 0xFF }) {
            SCOPED_TRACE(::testing::Message() << "code " << int(row.code) << " fill " << fill);
            PortSettings settings = settingsFor(1);
            settings.handshake = row.code;
            const DCB dcb = appliedBlock(settings, fill);
            EXPECT_EQ(dcb.fOutxCtsFlow, row.cts);
            EXPECT_EQ(dcb.fOutxDsrFlow, row.dsr);
            EXPECT_EQ(dcb.fDtrControl, row.dtr);
            EXPECT_EQ(dcb.fRtsControl, row.rts);
            EXPECT_EQ(dcb.fOutX, row.outX);
            EXPECT_EQ(dcb.fInX, row.inX);
            EXPECT_EQ(dcb.fBinary, 1u);
            EXPECT_EQ(dcb.fParity, 1u);  // with parity code 0 as well
            EXPECT_EQ(dcb.Parity, 0);
        }
    }
}

TEST_F(SerialPortFakeTest, UntouchedFieldsKeepWhatTheDriverReported)
{
    for (const int fill : { 0x00, 0xFF }) {
        SCOPED_TRACE(fill);
        PortSettings settings = settingsFor(1);
        settings.baudRate = 19200;
        settings.byteSize = 7;
        settings.parity = 2;
        settings.stopBits = 2;
        settings.rxQueueSize = 100;
        DCB dcb = appliedBlock(settings, fill);
        EXPECT_EQ(dcb.BaudRate, 19200u);
        EXPECT_EQ(dcb.ByteSize, 7);
        EXPECT_EQ(dcb.Parity, 2);
        EXPECT_EQ(dcb.StopBits, 2);
        EXPECT_EQ(dcb.XonChar, 0x11);
        EXPECT_EQ(dcb.XoffChar, 0x13);
        EXPECT_EQ(dcb.XonLim, 10);
        EXPECT_EQ(dcb.XoffLim, 10);
        // Put back what the block's owner sets: the rest must be the driver's bytes.
        DCB expected;
        std::memset(&expected, fill, sizeof expected);
        expected.BaudRate = dcb.BaudRate; expected.ByteSize = dcb.ByteSize; expected.Parity = dcb.Parity;
        expected.StopBits = dcb.StopBits; expected.fOutxCtsFlow = dcb.fOutxCtsFlow;
        expected.fOutxDsrFlow = dcb.fOutxDsrFlow; expected.fDtrControl = dcb.fDtrControl;
        expected.fRtsControl = dcb.fRtsControl; expected.fOutX = dcb.fOutX; expected.fInX = dcb.fInX;
        expected.fBinary = 1; expected.fParity = 1; expected.XonChar = 0x11; expected.XoffChar = 0x13;
        expected.XonLim = 10; expected.XoffLim = 10;
        EXPECT_EQ(std::memcmp(&dcb, &expected, sizeof dcb), 0);
    }
}

TEST_F(SerialPortFakeTest, XonXoffLimitsAreATenthOfTheInputQueue)
{
    const struct { DWORD rx; WORD limit; } rows[] = { { 100, 10 }, { 4096, 409 }, { 9, 0 }, { 700000, 4464 } };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rx);
        PortSettings settings = settingsFor(1);
        settings.rxQueueSize = row.rx;
        const DCB dcb = appliedBlock(settings, 0);
        EXPECT_EQ(dcb.XonLim, row.limit);
        EXPECT_EQ(dcb.XoffLim, row.limit);
    }
}

// Framing a pseudo-terminal cannot show: the line the device configured, or its refusal.
TEST_F(SerialPortFakeTest, FramingOnTheDeviceRecord)
{
    const struct { DWORD rate; BYTE size, parity, stop; bool opens; } rows[] = {
        { 9600, 7, 2, 2, true }, { 9600, 5, 3, 1, true }, { 9600, 6, 4, 0, true }, { 31250, 8, 1, 0, true },
        { 9600, 8, 0, 1, false }, { 9600, 5, 0, 2, false }, { 9600, 9, 0, 0, false }, { 9600, 4, 0, 0, false },
        { 9600, 8, 5, 0, false }, { 9600, 8, 0, 3, false }, { 0, 8, 0, 0, false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.rate << " " << int(row.size) << int(row.parity) << int(row.stop));
        PortSettings settings = settingsFor(1);
        settings.baudRate = row.rate;
        settings.byteSize = row.size;
        settings.parity = row.parity;
        settings.stopBits = row.stop;
        const bool opens = row.opens;
        EXPECT_EQ(m_port.Open(settings), opens ? TRUE : FALSE);
        const FakeCall call = lastCall(CommOp::SetCommState);
        ASSERT_EQ(call.line.has_value(), opens);
        if (opens) {
            EXPECT_EQ(call.line->rate, row.rate);
            EXPECT_EQ(call.line->dataBits, row.size);
            EXPECT_EQ(static_cast<BYTE>(call.line->parity), row.parity);
            EXPECT_EQ(static_cast<BYTE>(call.line->stopBits), row.stop);
        } else {
            EXPECT_EQ(call.error, ERROR_INVALID_PARAMETER);
            EXPECT_FALSE(m_fake->isOpen());
        }
    }
}

TEST_F(SerialPortFakeTest, ClosedChannelCodes)
{
    char buffer[4];
    EXPECT_EQ(m_port.Read(buffer, 4), -4);
    EXPECT_EQ(m_port.ReadByte(), -4);
    EXPECT_FALSE(m_port.IsByteAvailable());
    EXPECT_FALSE(m_port.WriteString("x"));
    EXPECT_FALSE(m_port.WriteByte('x'));
    EXPECT_FALSE(m_port.Write("x", 1));  // no device behind a closed channel
    int deleted = 0;
    m_port.AttachMonitor(new CountedMonitor(deleted), nullptr, 1, 2);
    EXPECT_FALSE(m_port.Close());
    EXPECT_EQ(deleted, 0);  // a closed channel leaves its monitor alone
    EXPECT_NE(m_port.m_monitor, nullptr);
    EXPECT_TRUE(m_fake->calls().empty());
}

TEST_F(SerialPortFakeTest, MonitorOwnership)
{
    int deleted = 0;
    m_port.m_receiveMsg = 5;
    m_port.DetachMonitor();  // nothing attached: fields zeroed, nothing deleted
    EXPECT_EQ(m_port.m_receiveMsg, 0u);

    ASSERT_TRUE(m_port.Open(settingsFor(1)));
    m_port.AttachMonitor(new CountedMonitor(deleted), nullptr, 1, 2);
    m_fake->clearCalls();
    m_port.DetachMonitor();
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(m_port.m_monitor, nullptr);
    EXPECT_EQ(m_port.m_sendMsg, 0u);
    EXPECT_TRUE(m_fake->calls().empty());  // the device is left as it was
    EXPECT_TRUE(m_port.m_isOpen);

    m_port.AttachMonitor(new CountedMonitor(deleted), nullptr, 1, 2);
    EXPECT_TRUE(m_port.Close());
    EXPECT_EQ(deleted, 2);
    EXPECT_EQ(m_port.m_receiveMsg, 0u);
    {
        CSerialPort other;
        other.AttachMonitor(new CountedMonitor(deleted), nullptr, 1, 2);
    }
    EXPECT_EQ(deleted, 3);  // destruction deletes it too
}

TEST_F(SerialPortFakeTest, AvailabilityIsOneDeviceCall)
{
    ASSERT_TRUE(m_port.Open(settingsFor(1)));
    m_fake->clearCalls();
    EXPECT_FALSE(m_port.IsByteAvailable());
    m_fake->queueInput("z");
    EXPECT_TRUE(m_port.IsByteAvailable());
    EXPECT_EQ(m_fake->ops(), (std::vector { CommOp::ClearCommError, CommOp::ClearCommError }));

    // A device that cannot report its queue: nothing available, nothing read.
    m_fake->fail(CommOp::ClearCommError, ERROR_BAD_COMMAND);
    m_fake->clearCalls();
    EXPECT_FALSE(m_port.IsByteAvailable());
    char buffer[4];
    EXPECT_EQ(m_port.Read(buffer, 4), 0);
    EXPECT_EQ(m_port.ReadByte(), -3);
    EXPECT_EQ(m_fake->ops(), std::vector(3, CommOp::ClearCommError));
}

TEST_F(SerialPortFakeTest, ReadPaths)
{
    ASSERT_TRUE(m_port.Open(settingsFor(1)));
    char buffer[8] = {};

    m_fake->clearCalls();
    EXPECT_EQ(m_port.Read(buffer, 8), 0);
    EXPECT_EQ(m_fake->ops(), std::vector { CommOp::ClearCommError });  // nothing queued: no read

    m_fake->queueInput("abcdefgh");
    m_fake->pend(CommOp::ReadFile, { 2 });
    m_fake->clearCalls();
    EXPECT_EQ(m_port.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(m_fake->ops(), (std::vector { CommOp::ClearCommError, CommOp::ReadFile, CommOp::GetOverlappedResult,
                                            CommOp::GetOverlappedResult, CommOp::GetOverlappedResult }));
    EXPECT_EQ(m_fake->calls()[1].value, 3u);

    // A wait that fails: the error state is cleared once, the count is what the wait said.
    m_fake->pend(CommOp::ReadFile, { 1, ERROR_OPERATION_ABORTED, 1 });
    m_fake->clearCalls();
    EXPECT_EQ(m_port.Read(buffer, 2), 1);
    EXPECT_EQ(m_fake->ops(), (std::vector { CommOp::ClearCommError, CommOp::ReadFile, CommOp::GetOverlappedResult,
                                            CommOp::GetOverlappedResult, CommOp::ClearCommError }));

    // Refused at once: nothing read.
    m_fake->fail(CommOp::ReadFile, ERROR_GEN_FAILURE, 1);
    EXPECT_EQ(m_port.Read(buffer, 8), 0);
    EXPECT_EQ(m_port.ReadByte(), 'f');
}

TEST_F(SerialPortFakeTest, WritePaths)
{
    ASSERT_TRUE(m_port.Open(settingsFor(1)));
    m_fake->fail(CommOp::WriteFile, ERROR_GEN_FAILURE, 1);
    EXPECT_FALSE(m_port.WriteString("no"));

    m_fake->pend(CommOp::WriteFile, { 3 });
    m_fake->clearCalls();
    EXPECT_TRUE(m_port.WriteString("hello"));
    EXPECT_EQ(m_fake->ops(), (std::vector { CommOp::WriteFile, CommOp::GetOverlappedResult, CommOp::GetOverlappedResult,
                                            CommOp::GetOverlappedResult, CommOp::GetOverlappedResult }));

    m_fake->pend(CommOp::WriteFile, { 0, ERROR_SEM_TIMEOUT, 2 });
    EXPECT_TRUE(m_port.WriteByte(321));  // a failed wait still counts as written
    EXPECT_TRUE(m_port.WriteString(""));
    EXPECT_TRUE(m_port.WriteString(nullptr));
    EXPECT_EQ(m_fake->takeOutput(), "helloA");
}
