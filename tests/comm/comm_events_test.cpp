// WaitCommEvent: events from a pseudo-terminal's input, and from the fake's lines and line
// errors; a pending wait finished by GetOverlappedResult, by a new mask, or seen by a wait on
// the device handle.
#include "platform/comm_fake.h"
#include "platform/window.h"
#include "termios_modem.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>

using namespace zendrik::comm;

namespace {

HANDLE openPort(const char* name)
{
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, FILE_FLAG_OVERLAPPED, nullptr);
}

TEST(CommEventsTest, ArrivingBytesEndAWaitOnAPseudoTerminal)
{
    testsupport::PtyPair pty;
    HANDLE port = openPort(pty.devicePath().c_str());
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    DWORD events = 0xDEAD;
    EXPECT_FALSE(WaitCommEvent(port, &events, nullptr));  // no mask: nothing to wait for
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR | EV_CTS));

    OVERLAPPED overlapped {};
    overlapped.hEvent = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    EXPECT_FALSE(WaitCommEvent(port, &events, &overlapped));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    DWORD done = 0;
    EXPECT_FALSE(GetOverlappedResult(port, &overlapped, &done, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    // A wait on the device handle sleeps until the byte comes, then finds the event.
    pty.send("x");
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &port, FALSE, 5000, 0), WAIT_OBJECT_0);
    EXPECT_TRUE(GetOverlappedResult(port, &overlapped, &done, FALSE));
    EXPECT_EQ(events, EV_RXCHAR);
    EXPECT_EQ(WaitForSingleObject(overlapped.hEvent, 0), WAIT_OBJECT_0);

    // Nothing new: the next wait pends until a new mask ends it with no events.
    events = 0xDEAD;
    EXPECT_FALSE(WaitCommEvent(port, &events, &overlapped));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    ASSERT_TRUE(SetCommMask(port, EV_RXCHAR));
    EXPECT_TRUE(GetOverlappedResult(port, &overlapped, &done, FALSE));
    EXPECT_EQ(events, 0u);
    // After a new mask, bytes already queued count as arrived; a blocking wait returns at once.
    EXPECT_TRUE(WaitCommEvent(port, &events, nullptr));
    EXPECT_EQ(events, EV_RXCHAR);
    CloseHandle(overlapped.hEvent);
    CloseHandle(port);
}

TEST(CommEventsTest, LinesAndLineErrorsOfTheFake)
{
    auto fake = std::make_shared<FakePort>();
    FakeRoute route("COM3", fake);
    HANDLE port = openPort("COM3");
    ASSERT_NE(port, INVALID_HANDLE_VALUE);
    ASSERT_TRUE(SetCommMask(port, EV_CTS | EV_DSR | EV_RLSD | EV_RING | EV_ERR | EV_BREAK));
    OVERLAPPED overlapped {};
    DWORD events = 0;
    EXPECT_FALSE(WaitCommEvent(port, &events, &overlapped));  // the lines as they are now are the start
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    const struct {
        DWORD lines;
        DWORD errors;
        DWORD expected;
    } rows[] = {
        {MS_CTS_ON, 0, EV_CTS},
        {MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON, 0, EV_DSR | EV_RLSD},
        {MS_DSR_ON | MS_RLSD_ON | MS_RING_ON, 0, EV_CTS | EV_RING},
        {MS_DSR_ON | MS_RLSD_ON | MS_RING_ON, CE_FRAME, EV_ERR},
        {MS_DSR_ON | MS_RLSD_ON | MS_RING_ON, CE_BREAK | CE_OVERRUN, EV_BREAK | EV_ERR},
    };
    bool first = true;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.expected);
        fake->setModemStatus(row.lines);
        if (row.errors)
            fake->addLineErrors(row.errors);
        DWORD done = 0;
        if (first) {
            EXPECT_TRUE(GetOverlappedResult(port, &overlapped, &done, FALSE));
            first = false;
        } else {
            EXPECT_TRUE(WaitCommEvent(port, &events, nullptr));
        }
        EXPECT_EQ(events, row.expected);
    }
    // A line without modem lines has no line events; errors still come.
    fake->removeModemLines();
    fake->addLineErrors(CE_RXPARITY);
    EXPECT_TRUE(WaitCommEvent(port, &events, nullptr));
    EXPECT_EQ(events, EV_ERR);
    CloseHandle(port);
}

// A driver's transition counters catch a line that went and came back between two looks.
TEST(CommEventsTest, CountedTransitionsNameTheirLines)
{
    LineCounts before;
    before.cts = 4;
    before.ring = 0xFFFFFFFF;
    const struct {
        LineCounts now;
        DWORD changed;
    } rows[] = {
        {before, 0},
        {[&] { LineCounts c = before; c.cts += 2; return c; }(), MS_CTS_ON},  // up and down again
        {[&] { LineCounts c = before; c.ring = 0; c.carrier = 1; return c; }(), MS_RING_ON | MS_RLSD_ON},
        {[&] { LineCounts c = before; c.dsr = 7; c.frame = 9; return c; }(), MS_DSR_ON},  // errors are not lines
    };
    for (const auto& row : rows)
        EXPECT_EQ(lineChangesBetween(before, row.now), row.changed);
}

}  // namespace
