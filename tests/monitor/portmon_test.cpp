// The port monitor program as users run it: a child process on pseudo-terminals, fed on its
// standard input, watched through its timeline on standard output (each wait is for a piece
// of text to appear there), with its log, its session record and the monitor's picture.
#include "ser2net_server.h"
#include "test_support.h"

#include "platform/window.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

using namespace std::chrono_literals;

namespace {

using testsupport::readFile;

// zendrik-portmon with pipes on its standard input and output.
class Monitor {
public:
    // `environment` entries ("NAME=value") are added to this process's for the child only.
    explicit Monitor(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {},
                     const char* program = ZENDRIK_PORTMON)
    {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> all = { program };
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (const std::string& argument : all)
            argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (char** entry = environ; *entry; ++entry)
            envp.push_back(*entry);
        for (const std::string& entry : environment)
            envp.push_back(const_cast<char*>(entry.c_str()));
        envp.push_back(nullptr);
        if (posix_spawn(&m_pid, argv[0], &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        close(in[0]);
        close(out[1]);
        m_input = in[1];
        m_output = out[0];
    }
    ~Monitor()
    {
        closeInput();
        if (m_pid > 0) {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_output >= 0)
            close(m_output);
    }

    bool started() const { return m_pid > 0; }
    void type(const std::string& bytes) const
    {
        ASSERT_EQ(write(m_input, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    void closeInput()
    {
        if (m_input >= 0)
            close(m_input);
        m_input = -1;
    }

    // Reads standard output until `text` shows up after what earlier waits found.
    bool waitFor(const std::string& text, std::chrono::milliseconds timeout = 10s)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            const auto found = m_seen.find(text, m_searchFrom);
            if (found != std::string::npos) {
                m_searchFrom = found + text.size();
                return true;
            }
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                     - std::chrono::steady_clock::now());
            if (left <= 0ms || !readSome(static_cast<int>(left.count())))
                return false;
        }
    }

    // Waits for the end (after the input is closed); the exit status, -1 otherwise.
    int finish()
    {
        closeInput();
        while (readSome(10000)) {
        }
        int status = 0;
        waitpid(std::exchange(m_pid, -1), &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // Sends `signal` and waits for the end; the exit status, -1 otherwise.
    int stop(int signal)
    {
        kill(m_pid, signal);
        return finish();
    }
    void killHard()
    {
        kill(m_pid, SIGKILL);
        waitpid(std::exchange(m_pid, -1), nullptr, 0);
    }
    const std::string& output() const { return m_seen; }

private:
    bool readSome(int timeoutMs)
    {
        pollfd p { m_output, POLLIN, 0 };
        if (poll(&p, 1, timeoutMs) <= 0)
            return false;
        char buffer[4096];
        const ssize_t n = read(m_output, buffer, sizeof buffer);
        if (n <= 0)
            return false;
        m_seen.append(buffer, static_cast<std::size_t>(n));
        return true;
    }

    pid_t m_pid = -1;
    int m_input = -1;
    int m_output = -1;
    std::string m_seen;
    std::size_t m_searchFrom = 0;
};

std::vector<std::string> linesOf(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

void mapPort(int number, const std::string& device)
{
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", ("COM" + std::to_string(number)).c_str(), device.c_str(),
                                           "ports.ini"));
}

// The timeline's lines of traffic (not notes), split into time, port, direction and text.
struct Entry {
    double seconds;
    std::string port;
    char direction;
    std::string text;
};

std::vector<Entry> trafficOf(const std::string& log)
{
    static const std::regex line(R"(^ *(\d+\.\d{3}) (COM\d) ([<>]) (.*)$)");
    std::vector<Entry> entries;
    for (const std::string& text : linesOf(log)) {
        std::smatch match;
        if (std::regex_match(text, match, line))
            entries.push_back({ std::stod(match[1]), match[2], match[3].str()[0], match[4] });
    }
    return entries;
}

std::vector<std::string> describe(const std::vector<Entry>& entries)
{
    std::vector<std::string> lines;
    for (const Entry& entry : entries)
        lines.push_back(entry.port + " " + entry.direction + " " + entry.text);
    return lines;
}

void expectTimesInOrder(const std::vector<Entry>& entries)
{
    for (std::size_t i = 1; i < entries.size(); ++i)
        EXPECT_LE(entries[i - 1].seconds, entries[i].seconds) << "line " << i;
}

// The monitor window's picture shows sent (blue) and received (red) bytes.
void expectBothColours(const std::string& png)
{
    zendrik::window::Picture picture;
    ASSERT_TRUE(zendrik::window::loadPng(png, picture));
    int sent = 0;
    int received = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const COLORREF colour = zendrik::window::colourAt(picture, x, y);
            sent += colour == RGB(0, 0, 160);
            received += colour == RGB(176, 0, 0);
        }
    }
    EXPECT_GT(sent, 0);
    EXPECT_GT(received, 0);
}

TEST(PortMonitorProgram, SendsInputShowsTrafficAndWritesThePicture)
{
    testsupport::ConfigHome home;
    testsupport::PtyPair pty;
    testsupport::TempDir dir;
    mapPort(2, pty.devicePath());
    const std::string png = dir.file("monitor.png");
    Monitor monitor({ "--port", "2", "--headless", "--png", png, "--linger", "500" });
    ASSERT_TRUE(monitor.started());
    monitor.type("hello\n");
    EXPECT_EQ(pty.receive(6), "hello\n");
    pty.send("world");
    ASSERT_TRUE(monitor.waitFor("COM2 < world"));
    EXPECT_EQ(monitor.finish(), 0);
    expectBothColours(png);
}

TEST(PortMonitorProgram, LogHasTimesAndDirectionsOfAnInterleavedExchange)
{
    testsupport::ConfigHome home;
    testsupport::PtyPair pty;
    testsupport::TempDir dir;
    mapPort(2, pty.devicePath());
    const std::string log = dir.file("traffic.log");
    Monitor monitor({ "COM2", "--headless", "--time", "relative", "--log", log });
    ASSERT_TRUE(monitor.waitFor("COM2 ! monitoring " + pty.devicePath() + "\n"));
    const std::pair<std::string, std::string> exchange[] = {
        { "*IDN?\n\r", "VD-1\r\n" },
        { "MEAS?\n\r", std::string("+4.9\x01\xff", 6) },
    };
    for (const auto& [request, response] : exchange) {
        monitor.type(request);
        EXPECT_EQ(pty.receive(request.size()), request);
        ASSERT_TRUE(monitor.waitFor("\\n\\r\n"));
        pty.send(response);
        ASSERT_TRUE(monitor.waitFor(response.back() == '\n' ? "\\r\\n\n" : "\\xFF"));
    }
    EXPECT_EQ(monitor.finish(), 0);

    const std::string text = readFile(log);
    EXPECT_EQ(text.rfind("# zendrik-portmon COM2, started ", 0), 0u) << text;
    const auto entries = trafficOf(text);
    const std::vector<std::string> expected = {
        "COM2 > *IDN?\\n\\r", "COM2 < VD-1\\r\\n", "COM2 > MEAS?\\n\\r", "COM2 < +4.9\\x01\\xFF"
    };
    EXPECT_EQ(describe(entries), expected) << text;
    expectTimesInOrder(entries);
    EXPECT_EQ(text.substr(text.find('\n') + 1), monitor.output()) << "the log has what the terminal showed";
}

// Lines typed at a terminal end with LF; the device (or the script a record is replayed to)
// may want another end, and the record must hold what went out.
TEST(PortMonitorProgram, TypedLinesGoOutWithTheChosenLineEnd)
{
    const struct {
        const char* option;
        std::string sent;
        const char* recorded;
    } rows[] = {
        { nullptr, "a\r\nb\n", R"(a\r\nb\n)" },
        { "lf", "a\r\nb\n", R"(a\r\nb\n)" },
        { "cr", "a\r\rb\r", R"(a\r\rb\r)" },
        { "crlf", "a\r\r\nb\r\n", R"(a\r\r\nb\r\n)" },
        { "lfcr", "a\r\n\rb\n\r", R"(a\r\n\rb\n\r)" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.option ? row.option : "unchanged");
        testsupport::ConfigHome home;
        testsupport::PtyPair pty;
        testsupport::TempDir dir;
        mapPort(1, pty.devicePath());
        const std::string record = dir.file("session.rec");
        std::vector<std::string> arguments = { "COM1", "--headless", "--record", record };
        if (row.option)
            arguments.insert(arguments.end(), { "--line-end", row.option });
        Monitor monitor(arguments);
        ASSERT_TRUE(monitor.waitFor("COM1 ! monitoring"));
        monitor.type("a\r\nb\n");
        EXPECT_EQ(pty.receive(row.sent.size()), row.sent);
        EXPECT_EQ(monitor.finish(), 0);
        std::string sent;
        for (const std::string& line : linesOf(readFile(record))) {
            // Each read of the input is a line of its own: "0.012 > "a\r\nb\n"".
            const auto start = line.find(" > \"");
            if (start != std::string::npos && line.back() == '"')
                sent += line.substr(start + 4, line.size() - start - 5);
        }
        EXPECT_EQ(sent, row.recorded);
    }
}

TEST(PortMonitorProgram, LogAndRecordAreCompleteWhenKilled)
{
    testsupport::ConfigHome home;
    testsupport::PtyPair pty;
    testsupport::TempDir dir;
    mapPort(1, pty.devicePath());
    const std::string log = dir.file("traffic.log");
    const std::string record = dir.file("session.rec");
    Monitor monitor({ "COM1", "--headless", "--hex", "--log", log, "--record", record });
    ASSERT_TRUE(monitor.waitFor("COM1 ! monitoring"));
    for (int round = 0; round < 3; ++round) {
        const std::string request = "Q" + std::to_string(round);
        monitor.type(request);
        EXPECT_EQ(pty.receive(2), request);
        ASSERT_TRUE(monitor.waitFor("|" + request + "|\n"));
        pty.send("A" + std::to_string(round));
        ASSERT_TRUE(monitor.waitFor("|A" + std::to_string(round) + "|\n"));
    }
    monitor.killHard();

    // Wall-clock times, hexadecimal with the ASCII column, each round in order.
    const std::regex hexLine(R"(^\d\d:\d\d:\d\d\.\d{3} COM1 ([<>]) ([0-9A-F]{2}) ([0-9A-F]{2}) +\|(..)\|$)");
    std::vector<std::string> seen;
    for (const std::string& line : linesOf(readFile(log))) {
        std::smatch match;
        if (std::regex_match(line, match, hexLine))
            seen.push_back(match[1].str() + match[4].str());
    }
    const std::vector<std::string> expected = { ">Q0", "<A0", ">Q1", "<A1", ">Q2", "<A2" };
    EXPECT_EQ(seen, expected) << readFile(log);

    const std::string recorded = readFile(record);
    const std::regex recordLine(R"re(^\d+\.\d{3} ([<>]) "(..)"$)re");
    seen.clear();
    for (const std::string& line : linesOf(recorded)) {
        std::smatch match;
        if (std::regex_match(line, match, recordLine))
            seen.push_back(match[1].str() + match[2].str());
    }
    EXPECT_EQ(seen, expected) << recorded;
    EXPECT_EQ(recorded.rfind("zendrik-record 1\n", 0), 0u);
}

TEST(PortMonitorProgram, TwoPortsOnOneTimeline)
{
    testsupport::ConfigHome home;
    testsupport::PtyPair first;
    testsupport::PtyPair second;
    testsupport::TempDir dir;
    mapPort(1, first.devicePath());
    mapPort(3, second.devicePath());
    const std::string log = dir.file("traffic.log");
    const std::string socket = dir.file("inspect.sock");
    Monitor monitor({ "COM3", "COM1", "--headless", "--time", "relative", "--log", log },
                    { "ZENDRIK_INSPECT=" + socket });
    ASSERT_TRUE(monitor.waitFor("COM1 ! monitoring"));
    // A window of its own for each port, both shown.
    const auto windows = testsupport::runProgram(ZENDRIK_INSPECT_TOOL, { socket, "list" });
    ASSERT_EQ(windows.status, 0) << windows.err;
    for (const char* caption : { "\"COM3 traffic\"", "\"COM1 traffic\"" }) {
        const auto line = windows.out.find(caption);
        ASSERT_NE(line, std::string::npos) << windows.out;
        EXPECT_NE(windows.out.substr(line, windows.out.find('\n', line) - line).find("visible"), std::string::npos)
            << windows.out;
    }
    const std::pair<testsupport::PtyPair*, std::string> steps[] = {
        { &first, "one" }, { &second, "two" }, { &first, "three" }, { &second, "four" },
    };
    for (const auto& [pty, text] : steps) {
        pty->send(text + "\n");
        ASSERT_TRUE(monitor.waitFor(text + "\\n\n"));
    }
    monitor.type("to COM3\r");
    EXPECT_EQ(second.receive(8), "to COM3\r") << "input goes to the first port named";
    ASSERT_TRUE(monitor.waitFor("COM3 > to COM3\\r\n"));
    EXPECT_EQ(monitor.finish(), 0);

    const auto entries = trafficOf(readFile(log));
    const std::vector<std::string> expected = { "COM1 < one\\n", "COM3 < two\\n", "COM1 < three\\n",
                                                "COM3 < four\\n", "COM3 > to COM3\\r" };
    EXPECT_EQ(describe(entries), expected);
    expectTimesInOrder(entries);
}

TEST(PortMonitorProgram, FollowsADeviceThatIsUnpluggedAndComesBack)
{
    testsupport::ConfigHome home;
    testsupport::TempDir dir;
    // The device as a stable link name, as udev publishes a USB adapter.
    const std::string link = dir.file("usb-Maker_Cable-port0");
    auto publish = [&](const std::string& device) {
        const std::string fresh = link + ".new";
        ASSERT_EQ(symlink(device.c_str(), fresh.c_str()), 0);
        ASSERT_EQ(rename(fresh.c_str(), link.c_str()), 0);
    };
    auto pty = std::make_unique<testsupport::PtyPair>();
    publish(pty->devicePath());
    mapPort(2, link);
    const std::string log = dir.file("traffic.log");
    Monitor monitor({ "COM2", "--headless", "--time", "relative", "--log", log });
    ASSERT_TRUE(monitor.waitFor("COM2 ! monitoring " + link + "\n"));
    pty->send("before\n");
    ASSERT_TRUE(monitor.waitFor("COM2 < before\\n\n"));

    const std::string oldDevice = pty->devicePath();
    pty.reset();  // unplugged: both sides of the pair closed
    ASSERT_TRUE(monitor.waitFor("COM2 ! device removed; waiting for " + link + " to come back\n"));
    monitor.type("lost");  // nowhere to go while the device is away
    ASSERT_TRUE(monitor.waitFor("COM2 ! not sent, the device is away: \"lost\"\n"));

    pty = std::make_unique<testsupport::PtyPair>();
    publish(pty->devicePath());
    ASSERT_TRUE(monitor.waitFor("COM2 ! device back: " + link + "\n"));
    pty->send("after\n");
    ASSERT_TRUE(monitor.waitFor("COM2 < after\\n\n"));
    monitor.type("reply\n");
    EXPECT_EQ(pty->receive(6), "reply\n");
    ASSERT_TRUE(monitor.waitFor("COM2 > reply\\n\n"));
    EXPECT_EQ(monitor.finish(), 0);

    const auto entries = trafficOf(readFile(log));
    const std::vector<std::string> expected = { "COM2 < before\\n", "COM2 < after\\n", "COM2 > reply\\n" };
    EXPECT_EQ(describe(entries), expected) << readFile(log);
    EXPECT_NE(readFile(log).find("device back"), std::string::npos);
}

TEST(PortMonitorProgram, WatchesANetworkPortThroughTheServerGoingAwayAndBack)
{
    ASSERT_TRUE(testsupport::Ser2netServer::available()) << "ser2net is not installed (scripts/install-deps.sh installs it)";
    testsupport::ConfigHome home;
    testsupport::PtyPair pty;
    testsupport::Ser2netServer server(pty.devicePath(), testsupport::Ser2netServer::Protocol::Rfc2217);
    ASSERT_TRUE(server.running());
    mapPort(2, server.url());
    testsupport::TempDir dir;
    const std::string png = dir.file("monitor.png");
    Monitor monitor({ "COM2", "--headless", "--hex", "--png", png });
    ASSERT_TRUE(monitor.waitFor("COM2 ! monitoring " + server.url() + "\n"));
    // 0xFF crosses as one byte each way: the Telnet doubling stays on the wire.
    monitor.type("Q\xff");
    EXPECT_EQ(pty.receive(2), "Q\xff");
    ASSERT_TRUE(monitor.waitFor("COM2 > 51 FF"));
    pty.send("A\xff");
    ASSERT_TRUE(monitor.waitFor("COM2 < 41 FF"));

    server.stop();
    ASSERT_TRUE(monitor.waitFor("COM2 ! device removed; waiting for " + server.url() + " to come back\n"));
    ASSERT_TRUE(server.start());
    ASSERT_TRUE(monitor.waitFor("COM2 ! device back: " + server.url() + "\n"));
    pty.send("again");
    ASSERT_TRUE(monitor.waitFor("|again|"));
    monitor.type("more");
    EXPECT_EQ(pty.receive(4), "more");
    EXPECT_EQ(monitor.finish(), 0);
    expectBothColours(png);
}

// The line given on the command line reaches the device, for this run only. A pseudo-terminal
// keeps the rate, the stop bits and the flow control; it always reports 8 data bits, no parity.
TEST(PortMonitorProgram, OpensADevicePathAtTheRateAndFramingOfTheCommandLine)
{
    testsupport::ConfigHome home;
    testsupport::PtyPair pty;
    const struct {
        std::vector<std::string> line;
        speed_t speed;
        bool twoStopBits;
        tcflag_t flowC;
        tcflag_t flowI;
        const char* shown;
    } rows[] = {
        { { "7E2", "-b", "115200" }, B115200, true, 0, 0, "line 115200 bit/s 7E2, flow none" },
        { { "8N1", "--baud", "921600", "--flow", "rtscts" }, B921600, false, CRTSCTS, 0,
          "line 921600 bit/s 8N1, flow rtscts" },
        { { "--flow", "xonxoff" }, B9600, false, 0, IXON | IXOFF, "line 9600 bit/s 8N1, flow xonxoff" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        std::vector<std::string> arguments = { "--headless", pty.devicePath() };
        arguments.insert(arguments.end(), row.line.begin(), row.line.end());
        Monitor monitor(arguments);
        ASSERT_TRUE(monitor.waitFor(pty.devicePath() + " ! monitoring " + pty.devicePath() + "\n"));
        ASSERT_TRUE(monitor.waitFor(pty.devicePath() + " ! " + row.shown + "\n"));
        termios line {};
        ASSERT_EQ(tcgetattr(pty.controllerFd(), &line), 0);
        EXPECT_EQ(cfgetospeed(&line), row.speed);
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, row.twoStopBits);
        EXPECT_EQ(line.c_cflag & CRTSCTS, row.flowC);
        EXPECT_EQ(line.c_iflag & (IXON | IXOFF), row.flowI);
        monitor.type("ping\n");
        EXPECT_EQ(pty.receive(5), "ping\n");
        pty.send("pong\n");
        ASSERT_TRUE(monitor.waitFor(pty.devicePath() + " < pong\\n\n"));
        EXPECT_EQ(monitor.finish(), 0);
    }
    // The stored parameters were not touched.
    EXPECT_FALSE(std::filesystem::exists(home.zendrikDir() + "/zendrik.ini"));
}

TEST(PortMonitorProgram, OpensANetworkPortNamedOnTheCommandLine)
{
    ASSERT_TRUE(testsupport::Ser2netServer::available()) << "ser2net is not installed (scripts/install-deps.sh installs it)";
    testsupport::ConfigHome home;
    testsupport::PtyPair pty;
    testsupport::Ser2netServer server(pty.devicePath(), testsupport::Ser2netServer::Protocol::Raw);
    ASSERT_TRUE(server.running());
    Monitor monitor({ "--headless", server.url() });
    ASSERT_TRUE(monitor.waitFor(server.url() + " ! monitoring " + server.url() + "\n"));
    monitor.type("Q\xff");
    EXPECT_EQ(pty.receive(2), "Q\xff");
    pty.send("A\r\n");
    ASSERT_TRUE(monitor.waitFor(server.url() + " < A\\r\\n\n"));
    EXPECT_EQ(monitor.finish(), 0);
}

// A port that does not open is explained as zendrik-ports test explains it.
TEST(PortMonitorProgram, ExplainsAPortThatDoesNotOpenAsThePortsToolDoes)
{
    testsupport::ConfigHome home;
    mapPort(4, "/dev/zendrik-no-such-device");
    const auto monitor = testsupport::runProgram(ZENDRIK_PORTMON, { "--headless", "COM4" });
    const auto tool = testsupport::runProgram(ZENDRIK_PORTS_TOOL, { "test", "COM4" });
    EXPECT_EQ(monitor.status, 1);
    EXPECT_EQ(tool.status, 1);
    EXPECT_EQ(tool.err, "COM4 (/dev/zendrik-no-such-device): no such device (COM4 is mapped to it in ports.ini)\n");
    EXPECT_EQ(monitor.err, "zendrik-portmon: cannot open " + tool.err);

    // A device named on the command line owes nothing to the map.
    const auto direct = testsupport::runProgram(ZENDRIK_PORTMON, { "--headless", "/dev/zendrik-no-such-device" });
    EXPECT_EQ(direct.status, 1);
    EXPECT_EQ(direct.err, "zendrik-portmon: cannot open /dev/zendrik-no-such-device: no such device\n");
    const std::string url = "socket://127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort());
    const auto network = testsupport::runProgram(ZENDRIK_PORTMON, { "--headless", url });
    EXPECT_EQ(network.status, 1);
    EXPECT_EQ(network.err.rfind("zendrik-portmon: cannot open " + url + ": ", 0), 0u) << network.err;
    EXPECT_EQ(network.err.find("COM"), std::string::npos) << network.err;
}

// The small program on a relay's link: a raw line at a rate of its choice.
class LinkClient {
public:
    explicit LinkClient(const std::string& path, speed_t speed = B19200)
        : m_fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC))
    {
        termios line {};
        if (m_fd < 0 || tcgetattr(m_fd, &line) != 0)
            return;
        cfmakeraw(&line);
        cfsetspeed(&line, speed);
        tcsetattr(m_fd, TCSANOW, &line);
    }
    ~LinkClient()
    {
        if (m_fd >= 0)
            close(m_fd);
    }
    LinkClient(const LinkClient&) = delete;
    LinkClient& operator=(const LinkClient&) = delete;

    bool opened() const { return m_fd >= 0; }
    void send(const std::string& bytes) const
    {
        ASSERT_EQ(write(m_fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // What came until `end` (included), or all that came when the time is up.
    std::string receiveUntil(const std::string& end, std::chrono::milliseconds timeout = 5s) const
    {
        std::string got;
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (got.size() < end.size() || got.compare(got.size() - end.size(), end.size(), end) != 0) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline
                                                                                     - std::chrono::steady_clock::now());
            pollfd p { m_fd, POLLIN, 0 };
            if (left <= 0ms || poll(&p, 1, static_cast<int>(left.count())) <= 0)
                break;
            char c = 0;
            if (read(m_fd, &c, 1) != 1)
                break;
            got += c;
        }
        return got;
    }

private:
    int m_fd;
};

// The traffic lines of `port` in a log, as "> text" and "< text".
std::vector<std::string> trafficOn(const std::string& log, const std::string& port)
{
    std::vector<std::string> lines;
    for (const std::string& line : linesOf(log)) {
        for (const char* direction : { " > ", " < " }) {
            const auto at = line.find(" " + port + direction);
            if (at != std::string::npos)
                lines.push_back(line.substr(at + port.size() + 2));
        }
    }
    return lines;
}

// The instrument's exchange as a client sees it, byte for byte, 0x00 and 0xFF included.
void talkToTheInstrument(const LinkClient& client, std::vector<std::string>& readings)
{
    client.send("*IDN?\r\n");
    EXPECT_EQ(client.receiveUntil("\r\n"), "Orvella Instruments,VD-1,0001,1.0\r\n");
    client.send("MEAS?\r\n");
    readings.push_back(client.receiveUntil("\r\n"));
    EXPECT_TRUE(std::regex_match(readings.back(), std::regex(R"(\+\d\.\d{4}\r\n)"))) << readings.back();
    client.send(std::string("\x00\xff junk\r\n", 9));
    EXPECT_EQ(client.receiveUntil("\r\n"), "ERROR: unknown command\r\n");
}

TEST(PortMonitorRelay, PassesAProgramsExchangeWithAnInstrumentAndRecordsItForReplay)
{
    testsupport::ConfigHome home;
    testsupport::TempDir dir;
    testsupport::ChildProcess instrument(ZENDRIK_VDEVICE, {});
    const auto device = instrument.readLine();
    ASSERT_TRUE(device);
    const std::string link = dir.file("instrument");
    const std::string log = dir.file("relay.log");
    const std::string record = dir.file("relay.rec");
    const std::string png = dir.file("relay.png");
    Monitor relay({ "--headless", "--time", "relative", "--log", log, "--record", record, "--png", png, "--relay",
                    *device, "8N1", "--link", link });
    ASSERT_TRUE(relay.waitFor(*device + " ! relaying to " + link + " (/dev/pts/"));
    std::vector<std::string> readings;
    {
        LinkClient client(link);
        ASSERT_TRUE(client.opened());
        talkToTheInstrument(client, readings);
    }
    // A terminal program from the distribution, through the same link after the first closed.
    ASSERT_TRUE(std::filesystem::exists("/usr/bin/picocom")) << "picocom is not installed (scripts/install-deps.sh)";
    Monitor picocom({ "-q", "-b", "19200", "-x", "1000", link }, {}, "/usr/bin/picocom");
    picocom.type("*IDN?\r");
    ASSERT_TRUE(picocom.waitFor("Orvella Instruments,VD-1,0001,1.0\r\n"));
    EXPECT_EQ(picocom.finish(), 0);
    ASSERT_TRUE(relay.waitFor(*device + " < Orvella"));
    ASSERT_TRUE(relay.waitFor("\\r\\n\n"));

    EXPECT_EQ(relay.stop(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link))) << "the link goes with the relay";
    expectBothColours(png);  // the window shows both directions
    const std::vector<std::string> expected = {
        R"(> *IDN?\r\n)", R"(< Orvella Instruments,VD-1,0001,1.0\r\n)", R"(> MEAS?\r\n)",
        "< " + readings[0].substr(0, 7) + R"(\r\n)", R"(> \x00\xFF junk\r\n)", R"(< ERROR: unknown command\r\n)",
        R"(> *IDN?\r)", R"(< Orvella Instruments,VD-1,0001,1.0\r\n)",
    };
    std::vector<std::string> seen = trafficOn(readFile(log), *device);
    // A reply may come in two reads; the timeline joins them on one line.
    EXPECT_EQ(seen, expected) << readFile(log);

    // The record replays to the same client: the same bytes come back.
    testsupport::ChildProcess replay(ZENDRIK_VDEVICE, { "--replay", record });
    const auto replayed = replay.readLine();
    ASSERT_TRUE(replayed);
    {
        LinkClient client(*replayed);
        std::vector<std::string> again;
        talkToTheInstrument(client, again);
        EXPECT_EQ(again, readings);
        client.send("*IDN?\r");
        EXPECT_EQ(client.receiveUntil("\r\n"), "Orvella Instruments,VD-1,0001,1.0\r\n");
    }
    replay.signal(SIGTERM);
    EXPECT_EQ(replay.wait(), 0) << replay.errors();
}

// What programs set on their links (stty here) reaches each relay's real port; the data bits
// and parity stay as the relay's command line gave them, since a pseudo-terminal has none.
TEST(PortMonitorRelay, CarriesEachProgramsLineSettingsToItsRealPort)
{
    testsupport::ConfigHome home;
    testsupport::TempDir dir;
    testsupport::PtyPair first;
    testsupport::PtyPair second;
    const std::string firstLink = dir.file("first");
    const std::string secondLink = dir.file("second");
    Monitor relay({ "--headless", "-b", "9600", "--relay", first.devicePath(), "7E1", "--link", firstLink, "--relay",
                    second.devicePath(), "--link", secondLink });
    ASSERT_TRUE(relay.waitFor(second.devicePath() + " ! relaying to " + secondLink));
    const struct {
        testsupport::PtyPair* real;
        std::string link;
        std::vector<std::string> stty;
        const char* shown;
        speed_t speed;
        bool twoStopBits;
        tcflag_t flowC;
        tcflag_t flowI;
    } rows[] = {
        { &first, firstLink, { "115200", "cstopb", "crtscts" }, "line 115200 bit/s 7E2, flow rtscts", B115200, true,
          CRTSCTS, 0 },
        { &second, secondLink, { "230400" }, "line 230400 bit/s 8N1, flow none", B230400, false, 0, 0 },
        { &first, firstLink, { "57600", "-cstopb", "-crtscts", "ixon" }, "line 57600 bit/s 7E1, flow xonxoff", B57600,
          false, 0, IXON | IXOFF },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.shown);
        std::vector<std::string> arguments = { "-F", row.link };
        arguments.insert(arguments.end(), row.stty.begin(), row.stty.end());
        const auto stty = testsupport::runProgram("/bin/stty", arguments);
        ASSERT_EQ(stty.status, 0) << stty.err;
        ASSERT_TRUE(relay.waitFor(row.real->devicePath() + " ! " + row.shown + ", set on " + row.link + "\n"));
        termios line {};
        ASSERT_EQ(tcgetattr(row.real->controllerFd(), &line), 0);
        EXPECT_EQ(cfgetospeed(&line), row.speed);
        EXPECT_EQ((line.c_cflag & CSTOPB) != 0, row.twoStopBits);
        EXPECT_EQ(line.c_cflag & CRTSCTS, row.flowC);
        EXPECT_EQ(line.c_iflag & (IXON | IXOFF), row.flowI);
    }
    // Bytes pass both ways on each relay.
    for (auto* real : { &first, &second }) {
        LinkClient client(real == &first ? firstLink : secondLink);
        client.send("to the device\n");
        EXPECT_EQ(real->receive(14), "to the device\n");
        real->send("to the program\n");
        EXPECT_EQ(client.receiveUntil("\n"), "to the program\n");
    }
    EXPECT_EQ(relay.stop(SIGINT), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(firstLink)));
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(secondLink)));
}

// The program keeps its terminal while the real device is away and comes back.
TEST(PortMonitorRelay, OutlivesAnUnplugOfTheRealDevice)
{
    testsupport::ConfigHome home;
    testsupport::TempDir dir;
    const std::string device = dir.file("usb-Maker_Cable-port0");
    auto publish = [&](const std::string& node) {
        const std::string fresh = device + ".new";
        ASSERT_EQ(symlink(node.c_str(), fresh.c_str()), 0);
        ASSERT_EQ(rename(fresh.c_str(), device.c_str()), 0);
    };
    auto pty = std::make_unique<testsupport::PtyPair>();
    publish(pty->devicePath());
    const std::string link = dir.file("link");
    Monitor relay({ "--headless", "--relay", device, "--link", link });
    ASSERT_TRUE(relay.waitFor(device + " ! relaying to " + link));
    LinkClient client(link);
    ASSERT_TRUE(client.opened());

    pty.reset();
    ASSERT_TRUE(relay.waitFor(device + " ! device removed; waiting for " + device + " to come back\n"));
    client.send("lost");
    ASSERT_TRUE(relay.waitFor(device + " ! not sent, the device is away: \"lost\"\n"));

    pty = std::make_unique<testsupport::PtyPair>();
    publish(pty->devicePath());
    ASSERT_TRUE(relay.waitFor(device + " ! device back: " + device + "\n"));
    client.send("again\n");
    EXPECT_EQ(pty->receive(6), "again\n");
    pty->send("back\n");
    EXPECT_EQ(client.receiveUntil("\n"), "back\n");
    EXPECT_EQ(relay.stop(SIGTERM), 0);
}

TEST(PortMonitorRelay, ReplacesOnlyAStaleLinkOfARelay)
{
    testsupport::ConfigHome home;
    testsupport::TempDir dir;
    testsupport::PtyPair pty;
    // Anything else at the path stays as it is.
    dir.write("taken", "a file of the user's");
    const auto refused = testsupport::runProgram(
        ZENDRIK_PORTMON, { "--headless", "--relay", pty.devicePath(), "--link", dir.file("taken") });
    EXPECT_EQ(refused.status, 1);
    EXPECT_NE(refused.err.find(dir.file("taken") + " exists and is no link a relay left"), std::string::npos)
        << refused.err;
    EXPECT_EQ(readFile(dir.file("taken")), "a file of the user's");

    // A relay that was killed left its link: the next one takes the path over.
    const std::string link = dir.file("link");
    ASSERT_EQ(symlink("/dev/pts/999999", link.c_str()), 0);
    Monitor relay({ "--headless", "--relay", pty.devicePath(), "--link", link });
    ASSERT_TRUE(relay.waitFor(" ! relaying to " + link));
    const std::string target = std::filesystem::read_symlink(link).string();
    EXPECT_NE(target, "/dev/pts/999999");
    EXPECT_EQ(target.rfind("/dev/pts/", 0), 0u);

    // A running relay's link is not taken.
    testsupport::PtyPair other;
    const auto second = testsupport::runProgram(ZENDRIK_PORTMON,
                                                { "--headless", "--relay", other.devicePath(), "--link", link });
    EXPECT_EQ(second.status, 1);
    EXPECT_NE(second.err.find(link + " is the link of a running relay"), std::string::npos) << second.err;
    EXPECT_EQ(std::filesystem::read_symlink(link).string(), target);
    EXPECT_EQ(relay.stop(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(std::filesystem::symlink_status(link)));
}

TEST(PortMonitorProgram, RefusesWhatItCannotDo)
{
    testsupport::ConfigHome home;
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM3", "/dev/zendrik-no-such-device", "ports.ini"));
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const std::vector<Case> cases = {
        { { "--port", "3" }, 1 },
        { { "--port", "COM3" }, 1 },
        { { "--port", "com3" }, 1 },
        { { "--port", "5" }, 2 },
        { { "--port", "COM5" }, 2 },
        { { "COM5" }, 2 },
        { { "COM1", "com1" }, 2 },
        { { "--linger" }, 2 },
        { { "--colour" }, 2 },
        { { "--time", "sideways" }, 2 },
        { { "--line-end" }, 2 },
        { { "--line-end", "LF CR" }, 2 },
        { { "--record", "x.rec", "COM1", "COM2" }, 2 },
        { { "--log", "/nonexistent/folder/x.log", "COM1" }, 1 },
    };
    testsupport::PtyPair pty;
    mapPort(1, pty.devicePath());
    mapPort(2, pty.devicePath());
    for (const Case& c : cases) {
        std::vector<std::string> arguments = { "--headless" };
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(testing::PrintToString(arguments));
        Monitor monitor(arguments);
        ASSERT_TRUE(monitor.started());
        EXPECT_EQ(monitor.finish(), c.status);
    }
}

}  // namespace

namespace {

TEST(PortMonitorProgram, AStoredPortOutOfRangeFailsAsTheLibraryFailsIt)
{
    testsupport::ConfigHome home;
    ASSERT_TRUE(WritePrivateProfileStringA("Zendrik", "Port", "9", "zendrik.ini"));
    const auto result = testsupport::runProgram(ZENDRIK_PORTMON, { "--headless" });
    EXPECT_EQ(result.status, 1);
    EXPECT_NE(result.err.find("\"Port\"=9 "), std::string::npos) << result.err;
}

}  // namespace

namespace {

TEST(PortMonitorProgram, WithoutADesktopSaysSoInOneLine)
{
    testsupport::ConfigHome home;
    testsupport::PtyPair pty;
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM1", pty.devicePath().c_str(), "ports.ini"));
    testsupport::ScopedEnv desktop("ZENDRIK_DESKTOP", std::string("none"));
    const auto result = testsupport::runProgram(ZENDRIK_PORTMON, { "COM1" });
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.err, "zendrik-portmon: no display is available\n");
}

}  // namespace
