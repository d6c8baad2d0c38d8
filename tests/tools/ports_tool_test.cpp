// zendrik-ports as a real child process on a private configuration: the map round trip on a
// hand-edited file, refusals, and trying ports that are free or held.
#include "platform/comm.h"
#include "ser2net_server.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <regex>

using testsupport::runProgram;

namespace {

using testsupport::readFile;

testsupport::ProgramResult ports(const std::vector<std::string>& arguments)
{
    return runProgram(PORTS_PROGRAM, arguments);
}

class PortsTool : public ::testing::Test {
protected:
    testsupport::ConfigHome m_home;
    std::string m_ini = m_home.zendrikDir() + "/ports.ini";
};

TEST_F(PortsTool, MapShowUnmapKeepOtherLines)
{
    const std::string handWritten = "; my ports\r\n[Ports]\r\nCOM1=/dev/ttyUSB0\r\nbaud 9600\r\n[Other]\r\nx=1\r\n";
    std::ofstream(m_ini, std::ios::binary) << handWritten;

    auto result = ports({ "map", "com3", "/dev/serial/by-id/usb-Maker_Cable-if00" });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "COM3  /dev/serial/by-id/usb-Maker_Cable-if00\n");
    EXPECT_NE(result.err.find("does not exist now"), std::string::npos);

    result = ports({ "show" });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "COM1  /dev/ttyUSB0\n"
                          "COM2  /dev/ttyS1  (default)\n"
                          "COM3  /dev/serial/by-id/usb-Maker_Cable-if00\n"
                          "COM4  /dev/ttyS3  (default)\n");

    for (const char* port : { "COM3", "COM1" }) {
        result = ports({ "unmap", port });
        EXPECT_EQ(result.status, 0) << result.err;
    }
    EXPECT_EQ(ports({ "unmap", "COM4" }).status, 0);  // nothing to remove is no failure
    EXPECT_EQ(readFile(m_ini), "; my ports\r\n[Ports]\r\nbaud 9600\r\n[Other]\r\nx=1\r\n");
    EXPECT_EQ(ports({ "show" }).out, "COM1  /dev/ttyS0  (default)\n"
                                     "COM2  /dev/ttyS1  (default)\n"
                                     "COM3  /dev/ttyS2  (default)\n"
                                     "COM4  /dev/ttyS3  (default)\n");
}

TEST_F(PortsTool, RefusesWithAClearMessage)
{
    const std::string before = "[Ports]\r\nCOM2=/dev/ttyUSB1\r\n";
    std::ofstream(m_ini, std::ios::binary) << before;
    const struct {
        std::vector<std::string> arguments;
        const char* message;
    } rows[] = {
        { { "map", "COM5", "/dev/ttyUSB0" }, "\"COM5\" is not a port name; use COM1, COM2, COM3 or COM4" },
        { { "map", "LPT1", "/dev/ttyUSB0" }, "\"LPT1\" is not a port name" },
        { { "map", "COM2 ", "/dev/ttyUSB0" }, "\"COM2 \" is not a port name" },
        { { "unmap", "COM0" }, "\"COM0\" is not a port name" },
        { { "test", "ttyS0" }, "\"ttyS0\" is not a port name" },
        { { "map", "COM2", "ttyUSB0" }, "\"ttyUSB0\" is not an absolute path" },
        { { "map", "COM2", "./ttyUSB0" }, "is not an absolute path" },
        { { "map", "COM2", "" }, "is not an absolute path" },
        { { "map", "COM2" }, "wrong number of operands for map" },
        { { "frob" }, "unknown command \"frob\"" },
        { {}, "no command" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        const auto result = ports(row.arguments);
        EXPECT_EQ(result.status, 2);
        EXPECT_NE(result.err.find(row.message), std::string::npos) << result.err;
    }
    // A value that would forge another line is refused by the store.
    const auto forged = ports({ "map", "COM2", "/dev/x\n[Other]" });
    EXPECT_EQ(forged.status, 1);
    EXPECT_NE(forged.err.find("The parameter is incorrect."), std::string::npos) << forged.err;
    EXPECT_EQ(readFile(m_ini), before);
}

// Another tool left a FIFO where the map lives: nothing waits for a writer that never comes.
TEST_F(PortsTool, AFifoInPlaceOfTheMapHangsNothing)
{
    ASSERT_EQ(mkfifo(m_ini.c_str(), 0600), 0);
    const auto shown = runProgram(PORTS_PROGRAM, { "show" }, std::chrono::seconds(5));
    EXPECT_EQ(shown.status, 0) << shown.err;
    EXPECT_NE(shown.out.find("COM1  /dev/ttyS0  (default)"), std::string::npos) << shown.out;
    const auto mapped = runProgram(PORTS_PROGRAM, { "map", "COM1", "/dev/ttyUSB0" }, std::chrono::seconds(5));
    EXPECT_EQ(mapped.status, 1);
    EXPECT_NE(mapped.err.find("Access is denied."), std::string::npos) << mapped.err;
    struct stat info {};
    ASSERT_EQ(lstat(m_ini.c_str(), &info), 0);
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST_F(PortsTool, TestOpensAFreePortAndReportsAHeldOne)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(2, pty.devicePath()));
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(3, "/dev/zendrik-no-such-device"));

    auto result = ports({ "test", "COM2" });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "COM2 (" + pty.devicePath() + "): opened\n");

    HANDLE held = CreateFileA("COM2", GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE) << GetLastError();
    result = ports({ "test", "COM2" });
    EXPECT_EQ(result.status, 1);
    // Not "Access is denied." as for a forbidden device: the holder is named.
    EXPECT_EQ(result.err, "COM2 (" + pty.devicePath() + "): busy, held by process " + std::to_string(getpid())
                              + " (ports_tool_test) (COM2 is mapped to it in ports.ini)\n");
    CloseHandle(held);
    EXPECT_EQ(ports({ "test", "COM2" }).status, 0);

    const std::string plainFile = m_home.path() + "/not-a-device";
    std::ofstream(plainFile) << "x";
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(4, plainFile));
    const struct {
        const char* port;
        std::string report;
    } refused[] = {
        { "COM3", "COM3 (/dev/zendrik-no-such-device): no such device (COM3 is mapped to it in ports.ini)\n" },
        { "COM4", "COM4 (" + plainFile + "): not a serial device (COM4 is mapped to it in ports.ini)\n" },
    };
    for (const auto& row : refused) {
        result = ports({ "test", row.port });
        EXPECT_EQ(result.status, 1);
        EXPECT_EQ(result.err, row.report);
    }
}

// A device the user may not open: the group that owns it, and how to join it. Root passes every
// permission check, so then the tool runs as nobody, outside the device's group.
TEST_F(PortsTool, TestNamesTheGroupToJoin)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(2, pty.devicePath()));
    const bool root = geteuid() == 0;
    if (root) {
        const group* dialout = getgrnam("dialout");
        ASSERT_NE(dialout, nullptr);
        ASSERT_EQ(chown(pty.devicePath().c_str(), 0, dialout->gr_gid), 0);
        ASSERT_EQ(chmod(pty.devicePath().c_str(), 0660), 0);
        for (const std::string& folder : { m_home.path(), m_home.zendrikDir() })
            ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
        ASSERT_EQ(chmod(m_ini.c_str(), 0644), 0);
    } else {
        ASSERT_EQ(chmod(pty.devicePath().c_str(), 0), 0);
    }
    struct stat device {};
    ASSERT_EQ(stat(pty.devicePath().c_str(), &device), 0);
    const std::string group = getgrgid(device.st_gid)->gr_name;

    const auto result = root ? runProgram("/usr/bin/setpriv", { "--reuid=65534", "--regid=65534", "--clear-groups",
                                                                PORTS_PROGRAM, "test", "COM2" })
                             : ports({ "test", "COM2" });
    EXPECT_EQ(result.status, 1);
    // Without root the device's owner is this user, locked out by mode 0: no group to join.
    const std::string advice = root ? "the device belongs to group " + group + ": join it with \"sudo usermod -aG "
                                          + group + " $USER\" and log in again"
                                    : "its mode 0000 (owner " + std::string(getpwuid(device.st_uid)->pw_name)
                                          + ", group " + group + ") does not let its group read and write it, so "
                                          "joining the group would not help";
    EXPECT_EQ(result.err, "COM2 (" + pty.devicePath() + "): permission denied; " + advice
                              + " (COM2 is mapped to it in ports.ini)\n");
}

TEST_F(PortsTool, ListMarksMappedDevices)
{
    testsupport::PtyPair pty;
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(1, pty.devicePath()));
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(4, "/dev/zendrik-no-such-device"));
    const auto result = ports({ "list" });
    EXPECT_EQ(result.status, 0) << result.err;
    const std::regex present("(^|\n)" + pty.devicePath() + " +present +COM1\n");
    const std::regex missing("(^|\n)/dev/zendrik-no-such-device +missing +COM4\n");
    EXPECT_TRUE(std::regex_search(result.out, present)) << result.out;
    EXPECT_TRUE(std::regex_search(result.out, missing)) << result.out;
}

TEST_F(PortsTool, NetworkPortsAreMappedListedAndTried)
{
    ASSERT_TRUE(testsupport::Ser2netServer::available()) << "ser2net is not installed";
    testsupport::PtyPair pty;
    testsupport::Ser2netServer telnet(pty.devicePath(), testsupport::Ser2netServer::Protocol::Rfc2217);
    testsupport::PtyPair rawPty;
    testsupport::Ser2netServer raw(rawPty.devicePath(), testsupport::Ser2netServer::Protocol::Raw);
    const std::string closed = "rfc2217://[::1]:" + std::to_string(testsupport::freeLoopbackPort());

    for (const auto& [port, value] : { std::pair<std::string, std::string> { "COM1", telnet.url() },
                                       { "COM2", raw.url() }, { "COM3", closed } }) {
        const auto result = ports({ "map", port, value });
        EXPECT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, port + "  " + value + "\n");
        EXPECT_EQ(result.err, "");  // no "does not exist" note for a network port
    }
    auto result = ports({ "map", "COM4", "rfc2217://host" });
    EXPECT_EQ(result.status, 2);
    EXPECT_NE(result.err.find("is no network port; write rfc2217://HOST:PORT"), std::string::npos) << result.err;

    result = ports({ "list" });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_TRUE(std::regex_search(result.out, std::regex("(^|\n)" + telnet.url() + " +network +COM1\n"))) << result.out;

    result = ports({ "test", "COM1" });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "COM1 (" + telnet.url() + "): connected, server \"ser2net\", line 9600 8-N-1, flow none\n"
                          "COM1 (" + telnet.url() + "): the server confirms rate, data bits, parity, stop bits and "
                          "flow control\n");
    result = ports({ "test", "COM2" });
    EXPECT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "COM2 (" + raw.url() + "): connected (raw: bytes only, no line settings, modem lines or purges)\n");
    result = ports({ "test", "COM3" });
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("COM3 (" + closed + "): "), std::string::npos) << result.err;
}

}  // namespace
