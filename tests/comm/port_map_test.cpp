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

    // A process-local override wins over the map until it is given back; the file stays.
    EXPECT_TRUE(zendrik::comm::overridePortDevice(2, "/dev/serial/by-id/usb-y"));
    EXPECT_EQ(portDevicePath(2), "/dev/serial/by-id/usb-y");
    EXPECT_EQ(zendrik::comm::portMapEntry(2), "/dev/serial/by-id/usb-x");
    EXPECT_TRUE(zendrik::comm::overridePortDevice(2, std::nullopt));
    EXPECT_EQ(portDevicePath(2), "/dev/serial/by-id/usb-x");
    EXPECT_FALSE(zendrik::comm::overridePortDevice(5, "/dev/ttyUSB0"));
    EXPECT_FALSE(zendrik::comm::overridePortDevice(1, "ttyUSB0"));
    EXPECT_FALSE(zendrik::comm::overridePortDevice(1, "socket://host"));
    EXPECT_TRUE(zendrik::comm::overridePortDevice(3, "socket://[::1]:4000"));
    EXPECT_EQ(portDevicePath(3), "socket://[::1]:4000");
    EXPECT_TRUE(zendrik::comm::overridePortDevice(3, std::nullopt));
    EXPECT_EQ(portDevicePath(1), "/dev/ttyS0");
}

TEST(PortMap, GarbageFileGivesDefaults)
{
    testsupport::ConfigHome home;
    const std::string garbage("\x00\xff[Ports\nCOM1\n=\x01\x02\n[", 16);
    std::ofstream(home.zendrikDir() + "/ports.ini", std::ios::binary) << garbage;
    EXPECT_EQ(portDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(portDevicePath(4), "/dev/ttyS3");
}

TEST(PortMap, NetworkPortValues)
{
    using zendrik::comm::NetworkPort;
    using zendrik::comm::parseNetworkPort;
    const struct {
        const char* value;
        bool valid;
        NetworkPort::Protocol protocol = NetworkPort::Protocol::Rfc2217;
        const char* host = "";
        int port = 0;
        unsigned timeout = NetworkPort::kDefaultTimeout;
    } rows[] = {
        { "rfc2217://localhost:4000", true, NetworkPort::Protocol::Rfc2217, "localhost", 4000 },
        { "RFC2217://lab-rack.example.net:2001", true, NetworkPort::Protocol::Rfc2217, "lab-rack.example.net", 2001 },
        { "socket://192.168.1.20:65535", true, NetworkPort::Protocol::Raw, "192.168.1.20", 65535 },
        { "socket://[::1]:1", true, NetworkPort::Protocol::Raw, "::1", 1 },
        { "rfc2217://[fe80::1:2]:4000", true, NetworkPort::Protocol::Rfc2217, "fe80::1:2", 4000 },
        { "rfc2217://host:4000?timeout=60", true, NetworkPort::Protocol::Rfc2217, "host", 4000, 60 },
        { "socket://[::1]:7?timeout=1", true, NetworkPort::Protocol::Raw, "::1", 7, 1 },
        { "rfc2217://host:4000?timeout=3600", true, NetworkPort::Protocol::Rfc2217, "host", 4000, 3600 },
        { "rfc2217://host:4000?timeout=3601", false },
        { "rfc2217://host:4000?timeout=0", false },
        { "rfc2217://host:4000?timeout=", false },
        { "rfc2217://host:4000?timeout=-5", false },
        { "rfc2217://host:4000?timeout=10s", false },
        { "rfc2217://host:4000?timeot=10", false },
        { "rfc2217://host:4000?", false },
        { "rfc2217://host:4000?timeout=10&x=1", false },
        { "rfc2217://host:?timeout=10", false },
        { "rfc2217://::1:4000", false },        // IPv6 needs brackets
        { "rfc2217://[::1]4000", false },
        { "rfc2217://[nonsense]:4000", false },
        { "rfc2217://host:0", false },
        { "rfc2217://host:65536", false },
        { "rfc2217://host:", false },
        { "rfc2217://host", false },
        { "rfc2217://:4000", false },
        { "rfc2217://host:40a", false },
        { "rfc2217://host:4000/path", false },
        { "rfc2217://user@host:4000", false },
        { "rfc2217://-host:4000", false },
        { "telnet://host:4000", false },
        { "/dev/ttyS0", false },
        { "", false },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        const auto parsed = parseNetworkPort(row.value);
        ASSERT_EQ(parsed.has_value(), row.valid);
        if (!parsed)
            continue;
        EXPECT_EQ(parsed->protocol, row.protocol);
        EXPECT_EQ(parsed->host, row.host);
        EXPECT_EQ(parsed->port, row.port);
        EXPECT_EQ(parsed->timeout, row.timeout);
    }
}

TEST(PortMap, StoresNetworkValuesAndRefusesMalformedOnes)
{
    testsupport::ConfigHome home;
    EXPECT_TRUE(zendrik::comm::setPortMapEntry(3, "rfc2217://[::1]:4000"));
    EXPECT_EQ(portDevicePath(3), "rfc2217://[::1]:4000");
    SetLastError(0);
    EXPECT_FALSE(zendrik::comm::setPortMapEntry(3, "rfc2217://host:99999"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(portDevicePath(3), "rfc2217://[::1]:4000");
}
