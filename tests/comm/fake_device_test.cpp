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

// What a line with modem lines does, scripted: input lines, line errors that one
// ClearCommError reports and clears, DTR, RTS and break as the calls left them, all recorded.
TEST_F(FakeDeviceTest, ScriptedModemLinesLineErrorsAndBreak)
{
    HANDLE port = openPort("COM3");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    EXPECT_TRUE(m_fake->rtsHigh());  // raised at open, as Linux does
    DWORD status = 99;
    EXPECT_TRUE(GetCommModemStatus(port, &status));
    EXPECT_EQ(status, 0u);
    m_fake->setModemStatus(MS_CTS_ON | MS_RLSD_ON);
    EXPECT_TRUE(GetCommModemStatus(port, &status));
    EXPECT_EQ(status, MS_CTS_ON | MS_RLSD_ON);

    m_fake->addLineErrors(CE_FRAME);
    m_fake->addLineErrors(CE_BREAK);
    DWORD errors = 0;
    COMSTAT state {};
    EXPECT_TRUE(ClearCommError(port, &errors, &state));
    EXPECT_EQ(errors, CE_FRAME | CE_BREAK);
    EXPECT_TRUE(ClearCommError(port, &errors, &state));
    EXPECT_EQ(errors, 0u);  // counted since the last call

    EXPECT_TRUE(EscapeCommFunction(port, CLRRTS));
    EXPECT_TRUE(SetCommBreak(port));
    EXPECT_FALSE(m_fake->rtsHigh());
    EXPECT_TRUE(m_fake->breakOn());
    EXPECT_TRUE(ClearCommBreak(port));
    EXPECT_FALSE(m_fake->breakOn());
    DCB dcb {};
    ASSERT_TRUE(GetCommState(port, &dcb));
    dcb.fRtsControl = RTS_CONTROL_ENABLE;
    ASSERT_TRUE(SetCommState(port, &dcb));
    EXPECT_TRUE(m_fake->rtsHigh());  // the block's level, as on a line

    const auto calls = m_fake->calls();
    std::vector<std::pair<CommOp, DWORD>> record;
    for (const auto& call : calls) {
        if (call.op == CommOp::GetCommModemStatus || call.op == CommOp::EscapeCommFunction)
            record.emplace_back(call.op, call.value);
        else if (call.op == CommOp::ClearCommError)
            record.emplace_back(call.op, call.value2);
    }
    EXPECT_EQ(record, (std::vector<std::pair<CommOp, DWORD>> {
                          { CommOp::GetCommModemStatus, 0 }, { CommOp::GetCommModemStatus, MS_CTS_ON | MS_RLSD_ON },
                          { CommOp::ClearCommError, CE_FRAME | CE_BREAK }, { CommOp::ClearCommError, 0 },
                          { CommOp::EscapeCommFunction, CLRRTS }, { CommOp::EscapeCommFunction, SETBREAK },
                          { CommOp::EscapeCommFunction, CLRBREAK } }));

    m_fake->fail(CommOp::GetCommModemStatus, ERROR_GEN_FAILURE, 1);
    EXPECT_FALSE(GetCommModemStatus(port, &status));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    CloseHandle(port);
    EXPECT_FALSE(m_fake->rtsHigh());
}

// A fake without modem lines answers as a pseudo-terminal does; the rest still works.
TEST_F(FakeDeviceTest, WithoutModemLinesTheLineFunctionsFail)
{
    m_fake->removeModemLines();
    HANDLE port = openPort("COM3");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    EXPECT_FALSE(m_fake->dtrHigh());
    DWORD status = 99;
    EXPECT_FALSE(GetCommModemStatus(port, &status));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_EQ(zendrik::base::lastErrorDetail(), "COM3 (test device): the test device has no modem lines");
    EXPECT_EQ(status, 99u);
    for (DWORD function : { SETRTS, CLRRTS, SETDTR, CLRDTR, SETBREAK, CLRBREAK }) {
        SCOPED_TRACE(function);
        EXPECT_FALSE(EscapeCommFunction(port, function));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
        EXPECT_NE(zendrik::base::lastErrorDetail().find("no modem lines"), std::string::npos);
    }
    EXPECT_FALSE(m_fake->breakOn());
    EXPECT_TRUE(EscapeCommFunction(port, SETXOFF));
    DCB dcb {};
    ASSERT_TRUE(GetCommState(port, &dcb));
    EXPECT_TRUE(SetCommState(port, &dcb));  // as on a line without them: no failure
    EXPECT_FALSE(m_fake->dtrHigh());
    CloseHandle(port);
}
