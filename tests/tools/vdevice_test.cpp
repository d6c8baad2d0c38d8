// zendrik-vdevice as a real child process: the instrument and the echo over its pty, what it
// publishes and how a stop signal takes it all back.
#include "instrument.h"
#include "platform/comm.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <regex>
#include <sys/stat.h>
#include <unistd.h>

using namespace std::chrono_literals;
using testsupport::ChildProcess;
using zendrik::vdevice::Instrument;

namespace {

using testsupport::readFile;

// A client of the device path, as a serial program would hold it.
class Client {
public:
    explicit Client(const std::string& path)
        : m_fd(::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC))
    {
        EXPECT_GE(m_fd, 0) << path;
    }
    ~Client()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    void send(const std::string& bytes) const
    {
        ASSERT_EQ(::write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // Reads until `count` bytes came or the time is up.
    std::string receive(std::size_t count) const
    {
        std::string result;
        const auto deadline = std::chrono::steady_clock::now() + 3s;
        while (result.size() < count && std::chrono::steady_clock::now() < deadline) {
            pollfd p { m_fd, POLLIN, 0 };
            if (poll(&p, 1, 50) <= 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(m_fd, buffer, std::min(sizeof buffer, count - result.size()));
            if (n > 0)
                result.append(buffer, static_cast<std::size_t>(n));
        }
        return result;
    }
    // Reads one reply up to and including its CR LF.
    std::string reply() const
    {
        std::string line;
        while (line.size() < 512 && (line.size() < 2 || line.compare(line.size() - 2, 2, "\r\n") != 0)) {
            std::string byte = receive(1);
            if (byte.empty())
                break;
            line += byte;
        }
        return line;
    }

private:
    int m_fd = -1;
};

class VirtualDevice {
public:
    explicit VirtualDevice(const std::vector<std::string>& arguments)
        : m_child(VDEVICE_PROGRAM, arguments)
    {
        m_path = m_child.readLine().value_or("");
    }
    const std::string& path() const { return m_path; }
    ChildProcess& process() { return m_child; }

private:
    ChildProcess m_child;
    std::string m_path;
};

bool pathExists(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0;
}

TEST(VirtualDevice, InstrumentAnswersEveryLineEnd)
{
    testsupport::ConfigHome home;
    VirtualDevice device({});
    ASSERT_EQ(device.path().rfind("/dev/pts/", 0), 0u) << device.path();
    const std::regex reading(R"(\+[45]\.\d{4}\r\n)");
    const std::string identity = std::string(Instrument::kIdentity) + "\r\n";
    for (const char* end : { "\r\n", "\n\r", "\r", "\n" }) {
        SCOPED_TRACE(testing::PrintToString(std::string(end)));
        Client client(device.path());
        client.send(std::string("*IDN?") + end);
        EXPECT_EQ(client.reply(), identity);
        client.send(std::string("MEAS?") + end + "meas?" + end);
        const std::string first = client.reply();
        const std::string second = client.reply();
        EXPECT_TRUE(std::regex_match(first, reading)) << first;
        EXPECT_TRUE(std::regex_match(second, reading)) << second;
        EXPECT_NE(first, second);
        client.send(std::string("VOLT 5") + end);
        EXPECT_EQ(client.reply(), std::string(Instrument::kUnknownCommand) + "\r\n");
        // Each row closes its client: the line must survive that and answer the next one.
    }
    EXPECT_FALSE(device.process().wait(0ms)) << "the device ended: " << device.process().errors();
}

TEST(VirtualDevice, EchoReturnsEveryByte)
{
    testsupport::ConfigHome home;
    VirtualDevice device({ "--mode", "echo" });
    Client client(device.path());
    std::string bytes;
    for (int round = 0; round < 8; ++round)
        for (int b = 0; b < 256; ++b)
            bytes.push_back(static_cast<char>(b));
    client.send(bytes);
    EXPECT_EQ(client.receive(bytes.size()), bytes);
}

TEST(VirtualDevice, EchoKeepsReadingWhileItsEchoIsUnsent)
{
    // A script sends a long text in one write and reads only afterwards: the device must take
    // it all while its echo waits, and then return every byte.
    testsupport::ConfigHome home;
    VirtualDevice device({ "--mode", "echo" });
    const int fd = ::open(device.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    std::string bytes(400 * 1024, '\0');
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<char>(i * 7 + i / 251);
    std::size_t sent = 0;
    int idlePolls = 0;
    while (sent < bytes.size() && idlePolls < 40) {
        pollfd p { fd, POLLOUT, 0 };
        if (poll(&p, 1, 50) <= 0) {
            ++idlePolls;
            continue;
        }
        const ssize_t n = ::write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
            idlePolls = 0;
        }
    }
    EXPECT_EQ(sent, bytes.size()) << "the device stopped reading";
    std::string echoed;
    idlePolls = 0;
    while (echoed.size() < sent && idlePolls < 40) {
        pollfd p { fd, POLLIN, 0 };
        if (poll(&p, 1, 50) <= 0) {
            ++idlePolls;
            continue;
        }
        char buffer[65536];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n > 0)
            echoed.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    EXPECT_TRUE(echoed == bytes.substr(0, sent)) << echoed.size() << " of " << sent << " bytes came back";
}

TEST(VirtualDevice, StopTakesBackWhatItPublished)
{
    const struct {
        const char* name;
        int signal;
        std::optional<std::string> before;    // the COM2 entry before the device starts
        std::optional<std::string> meanwhile; // someone maps COM2 elsewhere while it runs
        std::optional<std::string> after;
    } rows[] = {
        { "SIGTERM gives the old entry back", SIGTERM, "/dev/ttyUSB7", std::nullopt, "/dev/ttyUSB7" },
        { "SIGINT removes a new entry", SIGINT, std::nullopt, std::nullopt, std::nullopt },
        { "another's mapping stays", SIGTERM, std::nullopt, "/dev/ttyUSB9", "/dev/ttyUSB9" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testsupport::ConfigHome home;
        const std::string ini = home.zendrikDir() + "/ports.ini";
        {
            std::ofstream out(ini, std::ios::binary);
            out << "; hand-written\r\n[Ports]\r\n" << (row.before ? "COM2=" + *row.before + "\r\n" : "")
                << "COM3 = /dev/ttyACM0 ; kept\r\n";
        }
        const std::string pathFile = home.path() + "/device-path";
        VirtualDevice device({ "--map", "COM2", "--path-file", pathFile });
        ASSERT_FALSE(device.path().empty()) << device.process().errors();
        EXPECT_EQ(zendrik::comm::portMapEntry(2), device.path());
        EXPECT_EQ(readFile(pathFile), device.path() + "\n");
        if (row.meanwhile) {
            ASSERT_TRUE(zendrik::comm::setPortMapEntry(2, *row.meanwhile));
        }
        // A client on the pair: it sees the hang-up when the device lets its side go. The path
        // itself proves nothing afterwards, as a parallel test may be given the same number.
        const int held = ::open(device.path().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(held, 0) << device.path();

        device.process().signal(row.signal);
        EXPECT_EQ(device.process().wait(), 0) << device.process().errors();
        EXPECT_FALSE(pathExists(pathFile));
        EXPECT_EQ(zendrik::comm::portMapEntry(2), row.after);
        EXPECT_NE(readFile(ini).find("; hand-written\r\n"), std::string::npos);
        EXPECT_NE(readFile(ini).find("COM3 = /dev/ttyACM0 ; kept\r\n"), std::string::npos);
        EXPECT_EQ(device.process().errors().empty(), !row.meanwhile) << device.process().errors();
        // The pair is gone with the device: the client is hung up.
        pollfd hangup { held, POLLIN, 0 };
        EXPECT_EQ(poll(&hangup, 1, 5000), 1);
        EXPECT_TRUE(hangup.revents & POLLHUP) << hangup.revents;
        // Hung up for good: reads end, writes fail.
        char byte = 0;
        EXPECT_EQ(::read(held, &byte, 1), 0);
        EXPECT_EQ(::write(held, "x", 1), -1);
        EXPECT_EQ(errno, EIO);
        ::close(held);
    }
}

TEST(VirtualDevice, CommandLine)
{
    testsupport::ConfigHome home;
    const std::string badRecord = home.path() + "/bad.rec";
    std::ofstream(badRecord) << "zendrik-record 1\n0 > \"A\"\n1 = \"B\"\n";
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* message;  // expected in standard output (status 0) or error
    } rows[] = {
        { { "--help" }, 0, "usage: zendrik-vdevice" },
        { { "--map", "COM5" }, 2, "\"COM5\" is not a port name" },
        { { "--map" }, 2, "--map needs a value" },
        { { "--mode=loop" }, 2, "unknown mode \"loop\"" },
        { { "extra" }, 2, "unknown argument \"extra\"" },
        { { "--path-file", home.path() + "/no/such/folder/file" }, 1, "cannot write" },
        { { "--replay" }, 2, "--replay needs a value" },
        { { "--replay", "x.rec", "--mode", "echo" }, 2, "--replay plays a recorded device; it takes no --mode" },
        { { "--timing" }, 2, "--timing goes with --replay" },
        { { "--replay", home.path() + "/missing.rec" }, 1, "cannot read" },
        { { "--replay", badRecord }, 1, "bad.rec: line 3: the direction is > (to the device) or <" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::PrintToString(row.arguments));
        const auto result = testsupport::runProgram(VDEVICE_PROGRAM, row.arguments);
        EXPECT_EQ(result.status, row.status);
        EXPECT_NE((row.status == 0 ? result.out : result.err).find(row.message), std::string::npos)
            << result.out << result.err;
    }
}

std::string writeRecord(const testsupport::ConfigHome& home, const std::string& body)
{
    const std::string path = home.path() + "/session.rec";
    std::ofstream(path, std::ios::binary) << "zendrik-record 1\n" << body;
    return path;
}

// Stderr of a running device, waited for until it holds `text`.
bool waitForError(ChildProcess& process, const std::string& text)
{
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (process.errors().find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > deadline || process.wait(20ms))
            return false;
    }
    return true;
}

const char* const kRecordedSession = "0.000 > \"*IDN?\\n\\r\"\n"
                                     "0.004 < \"Orvella Instruments,VD-1,0001,1.0\\r\\n\"\n"
                                     "0.010 > ~\"MEAS\\?*\\r\"\n"
                                     "0.300 < \"+4.9007\\r\\n\\xFF\\0\"\n";

TEST(VirtualDevice, ReplayAnswersWithTheRecordedBytes)
{
    for (const bool timing : { false, true }) {
        SCOPED_TRACE(timing ? "--timing" : "at once");
        testsupport::ConfigHome home;
        std::vector<std::string> arguments = { "--replay", writeRecord(home, kRecordedSession) };
        if (timing)
            arguments.push_back("--timing");
        VirtualDevice device(arguments);
        ASSERT_FALSE(device.path().empty()) << device.process().errors();
        Client client(device.path());
        client.send("*IDN?\n\r");
        EXPECT_EQ(client.reply(), "Orvella Instruments,VD-1,0001,1.0\r\n");
        const auto asked = std::chrono::steady_clock::now();
        client.send("MEAS? now\n\r");
        EXPECT_EQ(client.receive(10), std::string("+4.9007\r\n\xff\0", 10));
        if (timing) {
            // The recorded pause is a lower bound: a busy machine only makes it longer.
            EXPECT_GE(std::chrono::steady_clock::now() - asked, 250ms);
        }
        device.process().signal(SIGTERM);
        EXPECT_EQ(device.process().wait(), 0) << device.process().errors();
        EXPECT_EQ(device.process().errors(), "zendrik-vdevice: replay played all 4 steps\n");
    }
}

TEST(VirtualDevice, ReplayReportsAWrongRequestWithWhatWasExpected)
{
    testsupport::ConfigHome home;
    VirtualDevice device({ "--replay", writeRecord(home, kRecordedSession) });
    ASSERT_FALSE(device.path().empty()) << device.process().errors();
    Client client(device.path());
    client.send("*IDN?\n\r");
    EXPECT_EQ(client.reply(), "Orvella Instruments,VD-1,0001,1.0\r\n");
    client.send("VOLT 5\n\r");
    const std::string report = "unexpected request, line 4: expected ~\"MEAS\\?*\\r\", received \"VOLT 5\\n\\r\"";
    ASSERT_TRUE(waitForError(device.process(), report)) << device.process().errors();
    client.send("MEAS?\n\r");  // too late: nothing more is answered
    device.process().signal(SIGTERM);
    EXPECT_EQ(device.process().wait(), 3);
    EXPECT_EQ(device.process().errors(), "zendrik-vdevice: " + report + "\nzendrik-vdevice: replay failed: "
                  + report.substr(std::string("unexpected request, ").size()) + "\n");
    EXPECT_EQ(client.receive(1), "");
}

TEST(VirtualDevice, ReplayStoppedHalfwaySaysWhereAndFails)
{
    testsupport::ConfigHome home;
    VirtualDevice device({ "--replay", writeRecord(home, kRecordedSession) });
    Client client(device.path());
    client.send("*IDN?\n\r");
    EXPECT_EQ(client.reply(), "Orvella Instruments,VD-1,0001,1.0\r\n");
    device.process().signal(SIGTERM);
    EXPECT_EQ(device.process().wait(), 3);
    EXPECT_EQ(device.process().errors(),
              "zendrik-vdevice: replay stopped at line 4 (step 3 of 4): waiting for ~\"MEAS\\?*\\r\"\n");
}

}  // namespace
