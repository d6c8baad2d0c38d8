// COM names and the device map in ports.ini.
#include "platform/comm.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fstream>

using zendrik::comm::comPortNumber;
using zendrik::comm::portDevicePath;

TEST(PortMap, ComNames)
{
    const struct { const char* name; int number; } rows[] = {
        { "COM1", 1 }, { "COM4", 4 }, { "com2", 2 }, { "cOm3", 3 }, { "\\\\.\\COM2", 2 },
        { "COM0", 0 }, { "COM5", 0 }, { "COM12", 0 }, { "COM", 0 }, { "LPT1", 0 }, { "", 0 },
        { " COM1", 0 }, { "COM1 ", 0 }, { "COM1:", 0 }, { "/dev/ttyS0", 0 }, { "\\\\.\\", 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(comPortNumber(row.name), row.number);
    }
}

TEST(PortMap, EntriesAndDefaults)
{
    testsupport::ConfigHome home;
    for (int n = 1; n <= 4; ++n)
        EXPECT_EQ(portDevicePath(n), "/dev/ttyS" + std::to_string(n - 1));

    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM2", "/dev/serial/by-id/usb-x", "ports.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("ports", "com3", "", "ports.ini"));
    EXPECT_EQ(portDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(portDevicePath(2), "/dev/serial/by-id/usb-x");
    EXPECT_EQ(portDevicePath(3), "/dev/ttyS2");  // an empty entry maps nothing
}

TEST(PortMap, GarbageFileGivesDefaults)
{
    testsupport::ConfigHome home;
    const std::string garbage("\x00\xff[Ports\nCOM1\n=\x01\x02\n[", 16);
    std::ofstream(home.zendrikDir() + "/ports.ini", std::ios::binary) << garbage;
    EXPECT_EQ(portDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(portDevicePath(4), "/dev/ttyS3");
}
