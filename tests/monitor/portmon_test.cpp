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
#include <unistd.h>

#include <chrono>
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
    explicit Monitor(const std::vector<std::string>& arguments, const std::vector<std::string>& environment = {})
    {
        int in[2];
        int out[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
        posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
        std::vector<std::string> all = { ZENDRIK_PORTMON };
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
