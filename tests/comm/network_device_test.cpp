// Network ports through a real ser2net on loopback, serving a pseudo-terminal that the test
// holds: line settings reach the line, bytes cross exactly, the server going away and coming
// back, refusals, and connections that cannot be made.
#include "platform/comm.h"
#include "ser2net_server.h"
#include "termios2_rate.h"
#include "test_support.h"
#include "trace_capture.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <arpa/inet.h>
#include <atomic>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <termios.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using testsupport::Ser2netServer;

namespace {

HANDLE openPort(const char* name)
{
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
}

std::string pattern(std::size_t size, int seed)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + static_cast<std::size_t>(seed)) % 256);
    return bytes;
}

class NetworkPortTest : public ::testing::TestWithParam<Ser2netServer::Protocol> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Ser2netServer::available()) << "ser2net is not installed (scripts/install-deps.sh installs it)";
        // The test's own descriptor on the device side: the line's settings as ser2net leaves them.
        m_line = ::open(m_pty.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        ASSERT_GE(m_line, 0);
        m_server = std::make_unique<Ser2netServer>(m_pty.devicePath(), GetParam());
        ASSERT_TRUE(m_server->running());
        ASSERT_TRUE(zendrik::comm::setPortMapEntry(2, m_server->url()));
    }
    void TearDown() override
    {
        if (m_port != INVALID_HANDLE_VALUE)
            CloseHandle(m_port);
        m_server.reset();
        if (m_line >= 0)
            ::close(m_line);
    }
    bool rfc2217() const { return GetParam() == Ser2netServer::Protocol::Rfc2217; }

    void open(const char* name = "COM2")
    {
        m_port = openPort(name);
        ASSERT_NE(m_port, INVALID_HANDLE_VALUE) << GetLastError();
        // The channel's time-outs: a write may take 60 ms per byte plus a second.
        COMMTIMEOUTS timeouts { 200, 60, 1000, 60, 1000 };
        ASSERT_TRUE(SetCommTimeouts(m_port, &timeouts));
    }
    BOOL write(const std::string& bytes, DWORD& done)
    {
        OVERLAPPED ov {};
        if (WriteFile(m_port, bytes.data(), static_cast<DWORD>(bytes.size()), &done, &ov))
            return TRUE;
        if (GetLastError() != ERROR_IO_PENDING)
            return FALSE;
        return GetOverlappedResult(m_port, &ov, &done, TRUE);
    }
    // Reads through the port until `count` bytes came or two seconds passed without progress.
    std::string receive(std::size_t count)
    {
        std::string bytes;
        auto quietSince = std::chrono::steady_clock::now();
        while (bytes.size() < count && std::chrono::steady_clock::now() - quietSince < 2s) {
            COMSTAT status {};
            DWORD errors = 0;
            if (!ClearCommError(m_port, &errors, &status))
                break;
            if (status.cbInQue == 0) {
                poll(nullptr, 0, 1);
                continue;
            }
            std::string chunk(status.cbInQue, '\0');
            DWORD got = 0;
            OVERLAPPED ov {};
            EXPECT_TRUE(ReadFile(m_port, chunk.data(), status.cbInQue, &got, &ov));
            bytes.append(chunk.data(), got);
            quietSince = std::chrono::steady_clock::now();
        }
        return bytes;
    }
    DWORD queued()
    {
        COMSTAT status {};
        DWORD errors = 0;
        return ClearCommError(m_port, &errors, &status) ? status.cbInQue : 0;
    }
    termios lineState() const
    {
        termios tio {};
        tcgetattr(m_line, &tio);
        return tio;
    }
    bool waitForLine(const std::function<bool(const termios&)>& done) const
    {
        return testsupport::waitUntil([&] { return done(lineState()); }, 3s);
    }

    // Another program's connection, once ser2net serves it: its byte has reached the line. A
    // connection made while ser2net still tears down the last one is refused; it tries again.
    int holdServer()
    {
        for (int attempt = 0; attempt < 20; ++attempt) {
            const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address {};
            address.sin_family = AF_INET;
            address.sin_port = htons(m_server->port());
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && ::send(fd, "h", 1, 0) == 1
                && m_pty.receive(1, 1s) == "h")
                return fd;
            ::close(fd);
        }
        return -1;
    }

    testsupport::ConfigHome m_home;
    testsupport::PtyPair m_pty;
    int m_line = -1;
    std::unique_ptr<Ser2netServer> m_server;
    HANDLE m_port = INVALID_HANDLE_VALUE;
};

TEST_P(NetworkPortTest, LineSettingsReachTheLine)
{
    open();
    DCB dcb {};
    ASSERT_TRUE(GetCommState(m_port, &dcb));
    EXPECT_EQ(dcb.BaudRate, 9600u);  // RFC 2217 reports the server's line; raw keeps the default
    EXPECT_EQ(dcb.ByteSize, 8);

    const struct {
        DWORD rate;
        BYTE parity;
        BYTE stopBits;
        bool rtsCts;
        tcflag_t cflagSet;  // bits the line must show (parity itself is forced off on a pty)
    } rows[] = {
        { 19200, NOPARITY, ONESTOPBIT, false, 0 },
        { 4800, ODDPARITY, ONESTOPBIT, false, PARODD },
        { 115200, MARKPARITY, TWOSTOPBITS, true, CMSPAR | PARODD | CSTOPB | CRTSCTS },
        { 57600, SPACEPARITY, ONESTOPBIT, false, CMSPAR },
        // ser2net 4.3 leaves CMSPAR set once mark or space was used, so odd and even are not
        // reachable again in that session; it answers "mark", and that is reported as refused.
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.rate);
        dcb.BaudRate = row.rate;
        dcb.Parity = row.parity;
        dcb.StopBits = row.stopBits;
        dcb.fOutxCtsFlow = row.rtsCts;
        dcb.fRtsControl = row.rtsCts ? RTS_CONTROL_HANDSHAKE : RTS_CONTROL_ENABLE;
        ASSERT_TRUE(SetCommState(m_port, &dcb)) << GetLastError();
        if (!rfc2217()) {
            // Raw mode carries no settings: the line keeps ser2net's 9600.
            EXPECT_EQ(zendrik::comm::currentRate(m_line).value_or(0), 9600u);
            continue;
        }
        // ser2net answers once the setting took effect, so the line shows it now.
        EXPECT_EQ(zendrik::comm::currentRate(m_line).value_or(0), row.rate);
        const tcflag_t watched = CMSPAR | PARODD | CSTOPB | CRTSCTS;
        EXPECT_EQ(lineState().c_cflag & watched, row.cflagSet);
        DCB back {};
        ASSERT_TRUE(GetCommState(m_port, &back));
        EXPECT_EQ(back.BaudRate, row.rate);
        EXPECT_EQ(back.Parity, row.parity);
    }
    // DTR and RTS are sent without waiting for answers that ser2net never gives on a pty.
    for (DWORD function : { CLRDTR, SETDTR, CLRRTS, SETRTS }) {
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(EscapeCommFunction(m_port, function), rfc2217() ? TRUE : FALSE);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    }
    if (rfc2217()) {
        dcb.Parity = ODDPARITY;
        EXPECT_FALSE(SetCommState(m_port, &dcb));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        // What the protocol cannot carry is refused before anything is sent.
        dcb.fOutxCtsFlow = TRUE;
        dcb.fOutX = TRUE;
        EXPECT_FALSE(SetCommState(m_port, &dcb));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    }
}

TEST_P(NetworkPortTest, RefusedSettingChangesNothing)
{
    if (!rfc2217())
        GTEST_SKIP() << "raw ports carry no settings";
    open();
    DCB dcb {};
    ASSERT_TRUE(GetCommState(m_port, &dcb));
    dcb.BaudRate = 38400;
    ASSERT_TRUE(SetCommState(m_port, &dcb));
    // ser2net answers DSR flow control with "no inbound flow control": a differing answer.
    dcb.BaudRate = 2400;
    dcb.fOutxDsrFlow = TRUE;
    EXPECT_FALSE(SetCommState(m_port, &dcb));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(zendrik::comm::currentRate(m_line).value_or(0), 38400u);
    DCB back {};
    ASSERT_TRUE(GetCommState(m_port, &back));
    EXPECT_EQ(back.BaudRate, 38400u);
}

TEST_P(NetworkPortTest, RefusedSettingIsExplainedInOneTraceLine)
{
    if (!rfc2217())
        GTEST_SKIP() << "raw ports carry no settings";
    open();
    DCB dcb {};
    ASSERT_TRUE(GetCommState(m_port, &dcb));
    const testsupport::TraceCapture trace;
    dcb.fOutxDsrFlow = TRUE;
    EXPECT_FALSE(SetCommState(m_port, &dcb));
    const std::string label = "comm: COM2 (" + m_server->url() + "): ";
    const auto lines = trace.lines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(),
                         label + "RFC 2217: the server refused SET-CONTROL flow DSR: it answered SET-CONTROL inbound "
                                 "flow none"),
              1)
        << ::testing::PrintToString(lines);
    for (const auto& line : lines)  // the failure's own lines name the port too
        EXPECT_NE(line.find("COM2 (" + m_server->url() + "): "), std::string::npos) << line;
    const std::string detail = zendrik::base::lastErrorDetail();
    EXPECT_EQ(detail.rfind("COM2 (" + m_server->url() + "): line settings refused: ", 0), 0u) << detail;
    EXPECT_NE(detail.find("; the server answered with other settings"), std::string::npos) << detail;
}

TEST_P(NetworkPortTest, SetXoffHoldsOutputUntilSetXon)
{
    open();
    ASSERT_TRUE(EscapeCommFunction(m_port, SETXOFF));
    OVERLAPPED ov {};
    DWORD done = 0;
    ASSERT_FALSE(WriteFile(m_port, "held", 4, &done, &ov));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    EXPECT_FALSE(GetOverlappedResult(m_port, &ov, &done, FALSE));
    EXPECT_EQ(GetLastError(), ERROR_IO_INCOMPLETE);
    EXPECT_EQ(done, 0u);  // nothing was handed to the socket
    ASSERT_TRUE(EscapeCommFunction(m_port, SETXON));
    EXPECT_TRUE(GetOverlappedResult(m_port, &ov, &done, TRUE));
    EXPECT_EQ(done, 4u);
    EXPECT_EQ(m_pty.receive(4), "held");
}

TEST_P(NetworkPortTest, BytesCrossExactlyBothWays)
{
    open();
    ASSERT_TRUE(PurgeComm(m_port, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR));
    const std::string out = pattern(65536, 1) + std::string(300, '\xff') + "\r\0\r\n";
    const std::string in = pattern(65536, 3) + std::string(300, '\xff') + std::string("\r\0", 2);

    // The far side reads what arrives while the port writes: the pty's buffer is small.
    std::string arrived;
    std::thread reader([&] { arrived = m_pty.receive(out.size(), 20s); });
    DWORD done = 0;
    EXPECT_TRUE(write(out, done));
    EXPECT_EQ(done, out.size());
    reader.join();
    EXPECT_EQ(arrived.size(), out.size());
    EXPECT_TRUE(arrived == out) << "the bytes that arrived differ";

    std::thread sender([&] { m_pty.send(in); });
    const std::string received = receive(in.size());
    sender.join();
    EXPECT_EQ(received.size(), in.size());
    EXPECT_TRUE(received == in) << "the bytes that arrived differ";
}

TEST_P(NetworkPortTest, ServerOnIpv6LoopbackIsReachedByTheBracketedForm)
{
    // The same line served on [::1] as well; ser2net opens it only for a connected client.
    Ser2netServer server(m_pty.devicePath(), GetParam(), Ser2netServer::Loopback::Ipv6);
    ASSERT_TRUE(server.running());
    ASSERT_NE(server.url().find("://[::1]:"), std::string::npos);
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(3, server.url()));
    open("COM3");
    DCB dcb {};
    ASSERT_TRUE(GetCommState(m_port, &dcb));
    dcb.BaudRate = 19200;
    ASSERT_TRUE(SetCommState(m_port, &dcb)) << GetLastError();
    EXPECT_EQ(zendrik::comm::currentRate(m_line).value_or(0), rfc2217() ? 19200u : 9600u);

    const std::string out("v6 \xff\xff\r\0!", 8);
    DWORD done = 0;
    ASSERT_TRUE(write(out, done));
    EXPECT_EQ(m_pty.receive(out.size()), out);
    m_pty.send("\xff back");
    EXPECT_EQ(receive(6), "\xff back");
    CloseHandle(m_port);
    m_port = INVALID_HANDLE_VALUE;
}

TEST_P(NetworkPortTest, WriteEndsAtItsTimeOutAndTheStreamStaysInStep)
{
    open();
    // Nobody reads the far end, so the line, ser2net and both sockets fill up and the write
    // ends at its time-out with what went. All 0xFF: every byte is doubled on the wire, so the
    // end may fall inside a pair, which must still be completed.
    COMMTIMEOUTS timeouts { 0, 0, 0, 0, 300 };
    ASSERT_TRUE(SetCommTimeouts(m_port, &timeouts));
    const std::string flood(16 << 20, '\xff');
    DWORD done = 0;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(write(flood, done));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 3s);
    ASSERT_GT(done, 0u);
    ASSERT_LT(done, flood.size());

    // What arrives is exactly the bytes the write reported, then the next write follows intact.
    std::string arrived;
    std::thread reader([&] { arrived = m_pty.receive(done + 4, 30s); });
    timeouts.WriteTotalTimeoutConstant = 20000;
    EXPECT_TRUE(SetCommTimeouts(m_port, &timeouts));
    DWORD nextDone = 0;
    EXPECT_TRUE(write("next", nextDone));
    EXPECT_EQ(nextDone, 4u);
    reader.join();
    EXPECT_EQ(arrived.size(), static_cast<std::size_t>(done) + 4);
    EXPECT_EQ(arrived.find_first_not_of('\xff'), static_cast<std::size_t>(done));
    EXPECT_EQ(arrived.substr(done), "next");
}

TEST_P(NetworkPortTest, PurgeDropsWhatCameBefore)
{
    open();
    m_pty.send("stale");
    testsupport::waitUntil([&] { return queued() >= 5; }, 1s);
    ASSERT_EQ(queued(), 5u);
    ASSERT_TRUE(PurgeComm(m_port, PURGE_RXCLEAR));
    EXPECT_EQ(queued(), 0u);
    m_pty.send("new");
    EXPECT_EQ(receive(3), "new");
}

TEST_P(NetworkPortTest, ServerGoingAwayFailsLikeAVanishedDeviceAndAReopenConnects)
{
    open();
    DWORD done = 0;
    ASSERT_TRUE(write("before", done));
    EXPECT_EQ(m_pty.receive(6), "before");

    auto trace = std::make_unique<testsupport::TraceCapture>();
    m_server->stop();
    // The close reaches the port at its next look; from then on every call fails, none hangs.
    COMSTAT status {};
    DWORD errors = 0;
    BOOL alive = TRUE;
    testsupport::waitUntil([&] { return !(alive = ClearCommError(m_port, &errors, &status)); }, 1s);
    EXPECT_FALSE(alive);
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    EXPECT_EQ(zendrik::base::lastErrorDetail(), "COM2 (" + m_server->url() + "): the server closed the connection");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(write("lost", done));
    EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
    char byte = 0;
    OVERLAPPED ov {};
    EXPECT_FALSE(ReadFile(m_port, &byte, 1, &done, &ov));
    EXPECT_LT(std::chrono::steady_clock::now() - start, 2s);
    CloseHandle(m_port);
    m_port = INVALID_HANDLE_VALUE;
    const auto lines = trace->lines();
    trace.reset();
    EXPECT_EQ(std::count_if(lines.begin(), lines.end(),
                            [](const std::string& line) { return line.find("the server closed the connection") != std::string::npos; }),
              1)
        << "the trace writes the lost link once";

    ASSERT_TRUE(m_server->start());
    open();
    ASSERT_TRUE(write("after", done));
    EXPECT_EQ(m_pty.receive(5), "after");
    m_pty.send("back");
    EXPECT_EQ(receive(4), "back");
}

// ser2net serves a pseudo-terminal, which has no modem lines: over RFC 2217 the lines are
// carried to the server (it reports them all low) and nothing fails; a raw port has no lines
// at all and fails as a pseudo-terminal does. Either way the bytes go on crossing.
TEST_P(NetworkPortTest, ControlLinesGoToTheServerOrFailOnARawPort)
{
    open();
    const struct { const char* what; BOOL (*call)(HANDLE, DWORD&); } rows[] = {
        { "read CTS, DSR, RI and CD", [](HANDLE h, DWORD& s) { return GetCommModemStatus(h, &s); } },
        { "raise DTR", [](HANDLE h, DWORD&) { return EscapeCommFunction(h, SETDTR); } },
        { "drop DTR", [](HANDLE h, DWORD&) { return EscapeCommFunction(h, CLRDTR); } },
        { "raise RTS", [](HANDLE h, DWORD&) { return EscapeCommFunction(h, SETRTS); } },
        { "drop RTS", [](HANDLE h, DWORD&) { return EscapeCommFunction(h, CLRRTS); } },
        { "send a break", [](HANDLE h, DWORD&) { return SetCommBreak(h); } },
        { "end a break", [](HANDLE h, DWORD&) { return ClearCommBreak(h); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        DWORD status = 99;
        const BOOL result = row.call(m_port, status);
        if (rfc2217()) {
            EXPECT_TRUE(result) << GetLastError();
            EXPECT_TRUE(status == 99 || status == 0) << status;
        } else {
            EXPECT_FALSE(result);
            EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
            EXPECT_EQ(zendrik::base::lastErrorDetail(), "COM2 (" + m_server->url() + "): cannot " + row.what
                                                            + ": a raw network port carries no modem lines and no break");
        }
    }
    DWORD done = 0;
    ASSERT_TRUE(write("lines", done));
    EXPECT_EQ(m_pty.receive(5), "lines");
    m_pty.send("ok");
    COMSTAT status {};
    DWORD errors = 99;
    EXPECT_EQ(receive(2), "ok");
    EXPECT_TRUE(ClearCommError(m_port, &errors, &status));
    EXPECT_EQ(errors, 0u);
}

TEST_P(NetworkPortTest, SecondConnectionIsBusyNeverData)
{
    // Without the lab setting that lets a new client replace the old one.
    m_server.reset();
    m_server = std::make_unique<Ser2netServer>(m_pty.devicePath(), GetParam(),
                                               Ser2netServer::Options { false, {}, "127.0.0.1",
                                                                        testsupport::freeLoopbackPort() });
    ASSERT_TRUE(m_server->running());
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(2, m_server->url()));
    open();
    // A second opener on this machine is refused by the local lock ...
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(3, m_server->url()));
    EXPECT_EQ(openPort("COM3"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    CloseHandle(m_port);
    m_port = INVALID_HANDLE_VALUE;

    // ... and one that ser2net refuses because another client holds the port is busy too.
    const int holder = holdServer();
    ASSERT_GE(holder, 0) << "no other client got hold of the port";
    // ser2net may close a refused telnet connection while our answers to its options are
    // unread, and the reset then drops its words unsent: a refusal without a reason, so it
    // is asked again until the words come.
    const std::string wordless = "COM3 (" + m_server->url() + "): the server refused the connection";
    bool busy = false;
    for (int attempt = 0; attempt < 20 && !busy; ++attempt) {
        HANDLE refused = openPort("COM3");
        EXPECT_EQ(refused, INVALID_HANDLE_VALUE);
        if (refused != INVALID_HANDLE_VALUE)
            CloseHandle(refused);
        const DWORD error = GetLastError();
        const std::string detail = zendrik::base::lastErrorDetail();
        busy = detail != wordless;
        if (!busy) {
            EXPECT_EQ(error, ERROR_NOT_READY);
            continue;
        }
        EXPECT_EQ(error, ERROR_ACCESS_DENIED);
        // ser2net's own words are the detail, never data.
        EXPECT_NE(detail.find("refused the connection: Port already in use"), std::string::npos) << detail;
        EXPECT_NE(detail.find(" tries in 3 s)"), std::string::npos) << detail;  // asked again meanwhile
    }
    EXPECT_TRUE(busy) << "ser2net never said why it refused";
    close(holder);
}

TEST_P(NetworkPortTest, OpenRefusedAsInUseAsksAgainUntilTheHolderLetsGo)
{
    m_server.reset();
    m_server = std::make_unique<Ser2netServer>(m_pty.devicePath(), GetParam(),
                                               Ser2netServer::Options { false, {}, "127.0.0.1",
                                                                        testsupport::freeLoopbackPort() });
    ASSERT_TRUE(m_server->running());
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(2, m_server->url()));
    int holder = holdServer();
    ASSERT_GE(holder, 0) << "no other client got hold of the port";
    const testsupport::TraceCapture trace;
    // The other client lets go once the open was refused and asks again.
    std::atomic<bool> released { false };
    std::thread releaser([&] {
        if (testsupport::waitUntil([&] {
                const auto lines = trace.lines();
                return std::any_of(lines.begin(), lines.end(), [](const std::string& line) {
                    return line.find("in use; asking again") != std::string::npos;
                });
            }, 4s)) {
            ::close(holder);
            released = true;
        }
    });
    // ser2net's words can be lost to a reset (see above): such a refusal is not retried.
    for (int attempt = 0; attempt < 10 && m_port == INVALID_HANDLE_VALUE; ++attempt) {
        m_port = openPort("COM2");
        if (m_port == INVALID_HANDLE_VALUE) {
            EXPECT_EQ(GetLastError(), ERROR_NOT_READY) << zendrik::base::lastErrorDetail();
        }
    }
    released = true;
    releaser.join();
    ASSERT_NE(m_port, INVALID_HANDLE_VALUE) << zendrik::base::lastErrorDetail();
    DWORD done = 0;
    COMMTIMEOUTS timeouts { 200, 60, 1000, 60, 1000 };
    ASSERT_TRUE(SetCommTimeouts(m_port, &timeouts));
    ASSERT_TRUE(write("mine", done));
    EXPECT_EQ(m_pty.receive(4), "mine");
}

TEST_P(NetworkPortTest, ServerWithoutItsDeviceIsNotReady)
{
    Ser2netServer missing("/dev/zendrik-no-such-device", GetParam());
    ASSERT_TRUE(missing.running());
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(4, missing.url()));
    EXPECT_EQ(openPort("COM4"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_NOT_READY);
    EXPECT_NE(zendrik::base::lastErrorDetail().find("the server refused the connection: Device open failure"),
              std::string::npos)
        << zendrik::base::lastErrorDetail();
}

TEST_P(NetworkPortTest, TraceOfARefusedOpenNamesThePort)
{
    // The link goes while the open still negotiates: that line names the port as well.
    Ser2netServer missing("/dev/zendrik-no-such-device", GetParam());
    ASSERT_TRUE(missing.running());
    ASSERT_TRUE(zendrik::comm::setPortMapEntry(4, missing.url()));
    const testsupport::TraceCapture trace;
    EXPECT_EQ(openPort("COM4"), INVALID_HANDLE_VALUE);
    const std::string label = "COM4 (" + missing.url() + "): ";
    const auto lines = trace.lines();
    // ser2net closes, or resets when our answers to its options are still unread.
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const std::string& line) {
        return line == "comm: " + label + "the server closed the connection"
            || line.rfind("comm: " + label + "the connection broke: ", 0) == 0;
    })) << ::testing::PrintToString(lines);
    for (const auto& line : lines) {
        EXPECT_TRUE(line.rfind("comm: " + label, 0) == 0 || line.find(": " + label) != std::string::npos) << line;
        EXPECT_EQ(line.find("close "), std::string::npos) << line;  // never opened, so never closed
    }
}

TEST_P(NetworkPortTest, ClosedPortUnknownHostAndSilentServerFailWithinTheTimeOut)
{
    // A first label over 63 characters is refused by the resolver itself, so the test sends
    // no query to a name server off this machine.
    const std::string unknownHost = "zendrik-no-such-host" + std::string(50, 'x') + ".invalid";
    // A server that never answers: once a listener's queue is full, the kernel drops further
    // connection requests unanswered, as a host that has gone quiet does.
    const int listener = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 0), 0);
    ASSERT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    const int filler = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(filler, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::string scheme = rfc2217() ? "rfc2217://" : "socket://";
    const struct {
        std::string value;
        DWORD error;
        const char* detail;
    } rows[] = {
        { scheme + "127.0.0.1:" + std::to_string(testsupport::freeLoopbackPort()), ERROR_CONNECTION_REFUSED,
          "cannot connect to 127.0.0.1 port" },
        { scheme + unknownHost + ":4000", WSAHOST_NOT_FOUND, "no such host: zendrik-no-such-host" },
        { scheme + "127.0.0.1:" + std::to_string(ntohs(address.sin_port)), ERROR_TIMEOUT, ": no answer in time" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.value);
        ASSERT_TRUE(zendrik::comm::setPortMapEntry(4, row.value));
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(openPort("COM4"), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_NE(zendrik::base::lastErrorDetail().find(row.detail), std::string::npos) << zendrik::base::lastErrorDetail();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 4s);  // the connect time-out is 3 s
    }
    ::close(filler);
    ::close(listener);
}

// pyserial's RFC 2217 example server (from Debian's python3-serial) on its loop:// port,
// whose RTS shows as CTS and DTR as DSR, with CD always on: the lines this side sets come
// back as the modem status the server notifies.
class LoopServerTest : public ::testing::Test {
protected:
    static constexpr const char* kExample = "/usr/share/doc/python3-serial/examples/rfc2217_server.py";

    void SetUp() override
    {
        if (access(kExample, R_OK) != 0)
            GTEST_SKIP() << kExample << " is missing: python3-serial ships its example server there";
        const std::uint16_t port = testsupport::freeLoopbackPort();
        m_server = std::make_unique<testsupport::ChildProcess>(
            ZENDRIK_TEST_PYTHON, std::vector<std::string> { kExample, "-p", std::to_string(port), "loop://" });
        testsupport::waitUntil([&] { return testsupport::listensOnLoopback(port); }, 5s);
        ASSERT_TRUE(testsupport::listensOnLoopback(port)) << m_server->errors();
        ASSERT_TRUE(zendrik::comm::setPortMapEntry(2, "rfc2217://127.0.0.1:" + std::to_string(port)));
        m_port = openPort("COM2");
        ASSERT_NE(m_port, INVALID_HANDLE_VALUE) << GetLastError() << " " << zendrik::base::lastErrorDetail();
    }
    void TearDown() override
    {
        if (m_port != INVALID_HANDLE_VALUE)
            CloseHandle(m_port);
    }
    // The server looks at its lines now and then and notifies a change: wait for it.
    DWORD waitForStatus(DWORD wanted)
    {
        DWORD status = 0;
        testsupport::waitUntil([&] { return !GetCommModemStatus(m_port, &status) || status == wanted; }, 5s);
        return status;
    }

    testsupport::ConfigHome m_home;
    std::unique_ptr<testsupport::ChildProcess> m_server;
    HANDLE m_port = INVALID_HANDLE_VALUE;
};

TEST_F(LoopServerTest, RtsAndDtrComeBackAsCtsAndDsr)
{
    // Linux-like, the lines are high from the start. The server looks at its lines once a
    // second, so each step below waits about that long.
    EXPECT_EQ(waitForStatus(MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON), MS_CTS_ON | MS_DSR_ON | MS_RLSD_ON);
    ASSERT_TRUE(EscapeCommFunction(m_port, CLRRTS));
    EXPECT_EQ(waitForStatus(MS_DSR_ON | MS_RLSD_ON), MS_DSR_ON | MS_RLSD_ON);
    ASSERT_TRUE(EscapeCommFunction(m_port, SETRTS));
    ASSERT_TRUE(EscapeCommFunction(m_port, CLRDTR));
    EXPECT_TRUE(SetCommBreak(m_port));
    EXPECT_TRUE(ClearCommBreak(m_port));
    // The notifications never show as data: what was written comes back exactly.
    const std::string bytes = "lines\xFF\x00 and data";
    DWORD done = 0;
    ASSERT_TRUE(WriteFile(m_port, bytes.data(), static_cast<DWORD>(bytes.size()), &done, nullptr));
    EXPECT_EQ(waitForStatus(MS_CTS_ON | MS_RLSD_ON), MS_CTS_ON | MS_RLSD_ON);
    std::string back;
    for (int i = 0; i < 500 && back.size() < bytes.size(); ++i) {
        COMSTAT status {};
        DWORD errors = 0;
        ASSERT_TRUE(ClearCommError(m_port, &errors, &status));
        EXPECT_EQ(errors, 0u);
        std::string chunk(status.cbInQue, '\0');
        ASSERT_TRUE(ReadFile(m_port, chunk.data(), status.cbInQue, &done, nullptr));
        back.append(chunk, 0, done);
        if (!done)
            poll(nullptr, 0, 10);
    }
    EXPECT_EQ(back, bytes);
}

INSTANTIATE_TEST_SUITE_P(Ser2net, NetworkPortTest,
                         ::testing::Values(Ser2netServer::Protocol::Rfc2217, Ser2netServer::Protocol::Raw),
                         [](const auto& info) {
                             return info.param == Ser2netServer::Protocol::Rfc2217 ? "Rfc2217" : "Raw";
                         });

}  // namespace
