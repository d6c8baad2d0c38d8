// CSerialPort on a pseudo-terminal pair: real reads and writes through COM1.
#include "serial/serial_port.h"

#include "test_support.h"

#include <gtest/gtest.h>

namespace {

class SerialPortPtyTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM1", m_pty.devicePath().c_str(), "ports.ini"));
        m_settings.port = 0;
        ASSERT_TRUE(m_port.Open(m_settings));
    }
    void receive(const std::string& bytes)
    {
        m_pty.send(bytes);
        ASSERT_TRUE(testsupport::waitForQueued(m_pty.devicePath(), static_cast<int>(bytes.size())));
    }

    testsupport::ConfigHome m_home;
    testsupport::PtyPair m_pty;
    PortSettings m_settings;
    CSerialPort m_port;
};

}  // namespace

TEST_F(SerialPortPtyTest, ReadsTakeWhatIsQueued)
{
    EXPECT_FALSE(m_port.IsByteAvailable());
    EXPECT_EQ(m_port.ReadByte(), -3);
    receive("ab\xE6" "de");
    EXPECT_TRUE(m_port.IsByteAvailable());
    char buffer[8] = {};
    EXPECT_EQ(m_port.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "ab\xE6");
    EXPECT_EQ(m_port.Read(buffer, 8), 2);
    EXPECT_EQ(std::string(buffer, 2), "de");
    EXPECT_EQ(m_port.Read(buffer, 8), 0);

    receive("\xE6");
    EXPECT_EQ(m_port.ReadByte(), 230);
    EXPECT_TRUE(m_port.Close());
    EXPECT_EQ(m_port.ReadByte(), -4);
    EXPECT_EQ(m_port.Read(buffer, 8), -4);
}

TEST_F(SerialPortPtyTest, WritesReachTheLine)
{
    EXPECT_TRUE(m_port.WriteByte(321));
    EXPECT_TRUE(m_port.WriteString("hello\r\n"));
    EXPECT_TRUE(m_port.WriteString(""));
    EXPECT_TRUE(m_port.Write("a\0b", 3));
    EXPECT_EQ(m_pty.receive(11), std::string("Ahello\r\na\0b", 11));
    EXPECT_EQ(m_pty.drain(), "");
}

// A write completes only when its bytes have left, and the purge at close discards only what
// has not: a command sent just before close arrives whole, every time.
TEST_F(SerialPortPtyTest, ACommandJustBeforeCloseIsNotLost)
{
    for (int round = 0; round < 300; ++round) {
        SCOPED_TRACE(round);
        const std::string command = "SET " + std::to_string(round) + "\r";
        ASSERT_TRUE(m_port.Open(m_settings));
        EXPECT_TRUE(m_port.WriteString(command.c_str()));
        EXPECT_TRUE(m_port.Close());
        ASSERT_EQ(m_pty.receive(command.size()), command);
    }
}

TEST_F(SerialPortPtyTest, AHeldPortCannotBeOpenedTwice)
{
    CSerialPort second;
    const int descriptors = testsupport::openDescriptorCount();
    const auto handles = zendrik::base::liveHandleCount();
    EXPECT_FALSE(second.Open(m_settings));
    EXPECT_FALSE(second.m_isOpen);
    EXPECT_EQ(second.m_hPort, nullptr);
    EXPECT_EQ(testsupport::openDescriptorCount(), descriptors);
    EXPECT_EQ(zendrik::base::liveHandleCount(), handles);
    EXPECT_TRUE(m_port.WriteByte('k'));  // the holder is undisturbed
    EXPECT_EQ(m_pty.receive(1), "k");

    EXPECT_TRUE(m_port.Open(m_settings));  // reopening its own port works
    EXPECT_TRUE(m_port.WriteByte('m'));
    EXPECT_EQ(m_pty.receive(1), "m");
}

TEST_F(SerialPortPtyTest, RefusedOpensReleaseEverything)
{
    testsupport::TempDir dir;
    dir.write("file", "x");
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM2", "/dev/zendrik-missing", "ports.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM3", dir.file("file").c_str(), "ports.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM4", m_pty.devicePath().c_str(), "ports.ini"));
    auto with = [](int port, void (*edit)(PortSettings&)) {
        PortSettings s;
        s.port = port;
        edit(s);
        return s;
    };
    const struct { const char* name; PortSettings settings; } rows[] = {
        { "missing device", with(1, [](PortSettings&) {}) },
        { "not a line", with(2, [](PortSettings&) {}) },
        { "line held under another name", with(3, [](PortSettings&) {}) },
        { "rate 0", with(3, [](PortSettings& s) { s.baudRate = 0; }) },
        { "1.5 stop bits with 8 data bits", with(3, [](PortSettings& s) { s.stopBits = 1; }) },
        { "12 data bits", with(3, [](PortSettings& s) { s.byteSize = 12; }) },
    };
    CSerialPort other;
    const int descriptors = testsupport::openDescriptorCount();
    const auto handles = zendrik::base::liveHandleCount();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        if (std::string(row.name) == "rate 0")
            m_port.Close();  // the line is free from here on: the configuration refuses
        EXPECT_FALSE(other.Open(row.settings));
        EXPECT_FALSE(other.m_isOpen);
        EXPECT_EQ(other.m_hPort, nullptr);
        const int held = m_port.m_isOpen ? 0 : 3;  // the device and two events of m_port
        EXPECT_EQ(testsupport::openDescriptorCount(), descriptors - held);
        EXPECT_EQ(zendrik::base::liveHandleCount(), handles - static_cast<std::size_t>(held));
    }
}
