// A device that vanishes (its pseudo-terminal's other side closes, as an unplugged adapter
// does): mid-write, between polls, and then the port opened again on the device that comes
// back. No call may hang, and the channel must close and reopen cleanly.
#include "serial/serial_port.h"

#include "test_support.h"
#include "trace_capture.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <future>
#include <memory>
#include <thread>
#include <vector>
#include <unistd.h>

namespace {

using namespace std::chrono_literals;

class SerialDeviceFaults : public ::testing::Test {
protected:
    void SetUp() override { openOn(*m_pty); }
    void openOn(const testsupport::PtyPair& pty)
    {
        ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM1", pty.devicePath().c_str(), "ports.ini"));
        PortSettings settings;
        settings.port = 0;
        ASSERT_TRUE(m_port.Open(settings));
    }
    // The device comes back (under a new name, as a pseudo-terminal must): the port opens
    // again and carries bytes both ways.
    void expectReopens()
    {
        const int descriptors = testsupport::openDescriptorCount();
        EXPECT_TRUE(m_port.Close());
        EXPECT_LT(testsupport::openDescriptorCount(), descriptors) << "the vanished line stays open";
        m_pty = std::make_unique<testsupport::PtyPair>();
        openOn(*m_pty);
        EXPECT_TRUE(m_port.WriteString("back"));
        EXPECT_EQ(m_pty->receive(4), "back");
        m_pty->send("again");
        ASSERT_TRUE(testsupport::waitForQueued(m_pty->devicePath(), 5));
        char buffer[8] = {};
        EXPECT_EQ(m_port.Read(buffer, sizeof buffer), 5);
    }

    testsupport::ConfigHome m_home;
    std::unique_ptr<testsupport::PtyPair> m_pty = std::make_unique<testsupport::PtyPair>();
    CSerialPort m_port;
};

TEST_F(SerialDeviceFaults, VanishingBetweenPolls)
{
    m_pty->send("x");
    ASSERT_TRUE(testsupport::waitForQueued(m_pty->devicePath(), 1));
    m_pty->hangUp();
    // Each call returns; what it reports is the platform's verdict on a hung-up line.
    for (int poll = 0; poll < 3; ++poll) {
        m_port.IsByteAvailable();
        char buffer[8];
        EXPECT_GE(m_port.Read(buffer, sizeof buffer), 0);
        m_port.ReadByte();
        m_port.WriteString("into nothing");
    }
    expectReopens();
}

// What the channel answers stays as it was; the failure beneath says the device went away,
// naming it, and the trace writes that once however often the script polls.
TEST_F(SerialDeviceFaults, AVanishedDeviceIsExplainedOnce)
{
    testsupport::TraceCapture trace(zendrik::base::kTraceOff);
    ASSERT_TRUE(trace.setLevel(zendrik::base::kTraceEvents));
    m_pty->hangUp();
    const std::string gone = m_pty->devicePath() + ": the device went away (hang-up)";
    for (int poll = 0; poll < 3; ++poll) {
        SCOPED_TRACE(poll);
        EXPECT_FALSE(m_port.IsByteAvailable());
        EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
        EXPECT_EQ(zendrik::base::lastErrorDetail(), gone);
        char buffer[8];
        EXPECT_EQ(m_port.Read(buffer, sizeof buffer), 0);
        EXPECT_EQ(m_port.ReadByte(), -3);
        EXPECT_EQ(zendrik::base::lastErrorDetail(), gone);
        EXPECT_FALSE(m_port.WriteString("into nothing"));
        EXPECT_EQ(zendrik::base::lastErrorDetail(), gone);
    }
    EXPECT_TRUE(m_port.Close());  // its own calls on the gone line trace nothing more
    trace.setLevel(zendrik::base::kTraceOff);
    std::ifstream in(trace.path());
    std::string line;
    std::vector<std::string> mentions;
    while (std::getline(in, line)) {
        if (line.find("went away") != std::string::npos)
            mentions.push_back(line.substr(line.find(": ") + 2));  // after "zendrik[pid] hh:mm:ss.mmm error"
    }
    EXPECT_EQ(mentions, std::vector<std::string> { "31: " + gone });
}

TEST_F(SerialDeviceFaults, VanishingMidWrite)
{
    // Nobody reads, so the write waits for the line with a deadline of minutes; the device
    // vanishing must end it at once.
    const std::string text(256 * 1024, 'w');
    auto writer = std::async(std::launch::async, [&] { return m_port.WriteString(text.c_str()); });
    testsupport::waitUntil([&] { return m_pty->unread() >= 1024; });
    const bool underWay = m_pty->unread() >= 1024 && writer.wait_for(0s) == std::future_status::timeout;
    m_pty->hangUp();  // also when the check fails: the writer must not outlive the test
    EXPECT_TRUE(underWay) << "the write was not waiting for the line when the device vanished";
    if (writer.wait_for(10s) != std::future_status::ready) {
        ADD_FAILURE() << "the write hangs after the device vanished";
        std::fflush(nullptr);
        _exit(1);  // the writer cannot be joined
    }
    writer.get();
    expectReopens();
}

}  // namespace
