// The scripted fake: routing, the record, scripted failures and pending transfers.
#include "platform/comm_fake.h"
#include "test_support.h"

#include <gtest/gtest.h>

using namespace zendrik::comm;

namespace {

HANDLE openPort(const char* name)
{
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
}

class FakeDeviceTest : public ::testing::Test {
protected:
    std::shared_ptr<FakePort> m_fake = std::make_shared<FakePort>();
    FakeRoute m_route { "COM3", m_fake };
};

}  // namespace

TEST_F(FakeDeviceTest, RoutedOpenIsExclusiveAndRecorded)
{
    const auto handles = zendrik::base::liveHandleCount();
    HANDLE port = openPort("com3");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(m_fake->isOpen());
    EXPECT_TRUE(m_fake->dtrHigh());
    EXPECT_EQ(openPort("COM3"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_TRUE(CloseHandle(port));
    EXPECT_FALSE(m_fake->isOpen());
    EXPECT_EQ(zendrik::base::liveHandleCount(), handles);
    EXPECT_EQ(m_fake->ops(), (std::vector { CommOp::CreateFile, CommOp::CreateFile, CommOp::CloseHandle }));
    EXPECT_FALSE(m_fake->calls()[1].result);
}

// Framing that a pseudo-terminal cannot show (it forces 8 data bits and no parity) is seen
// on the fake's record: the line each accepted block configured, and each refusal.
TEST_F(FakeDeviceTest, RecordsTheLineOfEachBlock)
{
    HANDLE port = openPort("COM3");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    const struct { BYTE size, parity, stop; bool accepted; } rows[] = {
        { 7, EVENPARITY, TWOSTOPBITS, true }, { 5, MARKPARITY, ONE5STOPBITS, true },
        { 6, SPACEPARITY, ONESTOPBIT, true }, { 5, NOPARITY, TWOSTOPBITS, false },
        { 8, 7, ONESTOPBIT, false }, { 9, NOPARITY, ONESTOPBIT, false },
    };
    DCB last {};
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << int(row.size) << "/" << int(row.parity) << "/" << int(row.stop));
        DCB dcb {};
        ASSERT_TRUE(GetCommState(port, &dcb));
        dcb.ByteSize = row.size;
        dcb.Parity = row.parity;
        dcb.StopBits = row.stop;
        m_fake->clearCalls();
        EXPECT_EQ(SetCommState(port, &dcb), row.accepted ? TRUE : FALSE);
        const FakeCall call = m_fake->calls().at(0);
        EXPECT_EQ(call.op, CommOp::SetCommState);
        ASSERT_EQ(call.line.has_value(), row.accepted);
        if (row.accepted) {
            last = dcb;
            EXPECT_EQ(call.line->dataBits, row.size);
            EXPECT_EQ(static_cast<BYTE>(call.line->parity), row.parity);
            EXPECT_EQ(static_cast<BYTE>(call.line->stopBits), row.stop);
        } else {
            EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
            DCB now {};
            GetCommState(port, &now);
            EXPECT_EQ(now.ByteSize, last.ByteSize);  // a refused block changes nothing
            EXPECT_EQ(now.Parity, last.Parity);
        }
    }
    CloseHandle(port);
}

TEST_F(FakeDeviceTest, ScriptedFailuresAndPendingTransfers)
{
    HANDLE port = openPort("COM3");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);

    m_fake->fail(CommOp::SetupComm, ERROR_NOT_ENOUGH_MEMORY, 1);
    EXPECT_FALSE(SetupComm(port, 100, 100));
    EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_MEMORY);
    EXPECT_TRUE(SetupComm(port, 100, 100));  // only once

    m_fake->queueInput("abcde");
    m_fake->pend(CommOp::ReadFile, { 2 });
    OVERLAPPED ov {};
    ov.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    char buffer[8] = {};
    DWORD n = 99;
    EXPECT_FALSE(ReadFile(port, buffer, 3, &n, &ov));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    for (int wait = 0; wait < 2; ++wait) {
        EXPECT_FALSE(GetOverlappedResult(port, &ov, &n, TRUE));
        EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    }
    EXPECT_TRUE(GetOverlappedResult(port, &ov, &n, TRUE));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    EXPECT_EQ(WaitForSingleObject(ov.hEvent, 0), WAIT_OBJECT_0);

    m_fake->pend(CommOp::WriteFile, { 0, ERROR_OPERATION_ABORTED, 1 });
    EXPECT_FALSE(WriteFile(port, "xy", 2, &n, &ov));
    EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(GetOverlappedResult(port, &ov, &n, TRUE));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(m_fake->takeOutput(), "xy");

    CloseHandle(ov.hEvent);
    CloseHandle(port);
}
