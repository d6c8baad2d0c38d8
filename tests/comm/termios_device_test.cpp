// The termios device on a pseudo-terminal pair: open, configuration as read back from the
// line, queue counts, reads, writes that wait for the line, and every refusal.
#include "platform/comm.h"
#include "open_failure.h"
#include "termios2_rate.h"
#include "termios_modem.h"
#include "test_support.h"
#include "trace_capture.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <cstring>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

HANDLE openPort(const char* name, DWORD disposition = OPEN_EXISTING)
{
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, disposition,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
}

class TermiosDeviceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM1", m_pty.devicePath().c_str(), "ports.ini"));
        m_port = openPort("COM1");
        ASSERT_NE(m_port, INVALID_HANDLE_VALUE) << GetLastError();
    }
    void TearDown() override
    {
        if (m_port != INVALID_HANDLE_VALUE)
            CloseHandle(m_port);
    }

    // The line's termios as another opener of the device sees it.
    termios lineState() const
    {
        termios tio {};
        const int fd = ::open(m_pty.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        EXPECT_GE(fd, 0);
        tcgetattr(fd, &tio);
        ::close(fd);
        return tio;
    }
    std::uint32_t lineRate() const
    {
        const int fd = ::open(m_pty.devicePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        const auto rate = zendrik::comm::currentRate(fd);
        ::close(fd);
        return rate.value_or(0);
    }
    DWORD queued()
    {
        COMSTAT status {};
        DWORD errors = 99;
        EXPECT_TRUE(ClearCommError(m_port, &errors, &status));
        EXPECT_EQ(errors, 0u);
        return status.cbInQue;
    }
    DCB state()
    {
        DCB dcb {};
        EXPECT_TRUE(GetCommState(m_port, &dcb));
        return dcb;
    }
    BOOL write(const std::string& bytes, DWORD& done)
    {
        OVERLAPPED ov {};
        if (WriteFile(m_port, bytes.data(), static_cast<DWORD>(bytes.size()), &done, &ov))
            return TRUE;
        EXPECT_EQ(GetLastError(), ERROR_IO_PENDING);
        return GetOverlappedResult(m_port, &ov, &done, TRUE);
    }

    testsupport::ConfigHome m_home;
    testsupport::PtyPair m_pty;
    HANDLE m_port = INVALID_HANDLE_VALUE;
};

}  // namespace

TEST_F(TermiosDeviceTest, OpenIsExclusiveAndRaw)
{
    EXPECT_EQ(openPort("COM1"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);

    const termios tio = lineState();
    EXPECT_EQ(tio.c_lflag & (ECHO | ICANON | ISIG | IEXTEN), 0u);
    EXPECT_EQ(tio.c_oflag & OPOST, 0u);
    EXPECT_EQ(tio.c_iflag & (ICRNL | INLCR | IGNCR | INPCK | ISTRIP | IXON), 0u);
    EXPECT_EQ(tio.c_cflag & (CLOCAL | CREAD), tcflag_t(CLOCAL | CREAD));
    EXPECT_EQ(state().DCBlength, sizeof(DCB));

    EXPECT_TRUE(CloseHandle(m_port));
    m_port = openPort("\\\\.\\com1");  // free again once closed
    EXPECT_NE(m_port, INVALID_HANDLE_VALUE);
}

TEST_F(TermiosDeviceTest, RefusedOpensReleaseEverything)
{
    testsupport::TempDir dir;
    dir.write("plain-file", "not a line");
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM2", "/dev/zendrik-no-such-line", "ports.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM3", dir.file("plain-file").c_str(), "ports.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM4", dir.path().c_str(), "ports.ini"));
    // Each refusal also says why, starting with the device or name it is about.
    const std::string folder = dir.path();
    const std::string file = dir.file("plain-file");
    const struct { const char* name; DWORD disposition; DWORD error; std::string detail; } rows[] = {
        { "COM1", OPEN_EXISTING, ERROR_ACCESS_DENIED,  // held by the fixture
          m_pty.devicePath() + ": busy, held by this process (" + std::to_string(getpid())
              + "), through another handle or object (COM1 is mapped to it in ports.ini)" },
        { "COM2", OPEN_EXISTING, ERROR_FILE_NOT_FOUND,  // mapped path does not exist
          "/dev/zendrik-no-such-line: no such device (COM2 is mapped to it in ports.ini)" },
        { "COM3", OPEN_EXISTING, ERROR_FILE_NOT_FOUND,  // a file, no line
          file + ": not a serial device (COM3 is mapped to it in ports.ini)" },
        { "COM4", OPEN_EXISTING, ERROR_FILE_NOT_FOUND,  // a folder
          folder + ": not a device but a folder (COM4 is mapped to it in ports.ini)" },
        { "COM5", OPEN_EXISTING, ERROR_FILE_NOT_FOUND, "\"COM5\" names no port: only COM1..COM4 open" },
        { "LPT1", OPEN_EXISTING, ERROR_FILE_NOT_FOUND, "\"LPT1\" names no port: only COM1..COM4 open" },
        { "COM1", 2 /* CREATE_ALWAYS */, ERROR_INVALID_PARAMETER, "" },
    };
    const int descriptors = testsupport::openDescriptorCount();
    const auto handles = zendrik::base::liveHandleCount();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(openPort(row.name, row.disposition), INVALID_HANDLE_VALUE);
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(zendrik::base::lastErrorDetail(), row.detail);
        EXPECT_EQ(testsupport::openDescriptorCount(), descriptors);
        EXPECT_EQ(zendrik::base::liveHandleCount(), handles);
    }
}

// A device the program named for itself (a monitor given a path) is no matter of the map.
TEST_F(TermiosDeviceTest, ADeviceTheProgramNamedIsReportedWithoutTheMap)
{
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM3", "/dev/zendrik-no-such-line", "ports.ini"));
    ASSERT_TRUE(zendrik::comm::overridePortDevice(3, "/dev/zendrik-no-such-line"));
    EXPECT_EQ(openPort("COM3"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_FILE_NOT_FOUND));
    EXPECT_EQ(zendrik::base::lastErrorDetail(), "/dev/zendrik-no-such-line: no such device");
    ASSERT_TRUE(zendrik::comm::overridePortDevice(3, std::nullopt));
    EXPECT_EQ(openPort("COM3"), INVALID_HANDLE_VALUE);
    EXPECT_EQ(zendrik::base::lastErrorDetail(), "/dev/zendrik-no-such-line: no such device (COM3 is mapped to it in ports.ini)");
}

TEST(OpenFailure, DescribesTheCauseAndWhatToDo)
{
    using zendrik::comm::OpenFailureFacts;
    const struct { OpenFailureFacts facts; const char* detail; } rows[] = {
        { { "COM1", "/dev/ttyS0", false, ENOENT, false, "", "", true, 0, "" },
          "/dev/ttyS0: no such device (COM1 is not mapped and opens its default device; map it with "
          "zendrik-ports map COM1 DEVICE)" },
        { { "COM1", "/dev/ttyS0", false, EIO, false, "", "", true, 0, "" },
          "/dev/ttyS0: input/output error (no UART answers at this port) (COM1 is not mapped and opens its "
          "default device; map it with zendrik-ports map COM1 DEVICE)" },
        { { "COM2", "/dev/ttyUSB0", true, EACCES, false, "dialout", "", true, 0, "" },
          "/dev/ttyUSB0: permission denied; the device belongs to group dialout: join it with \"sudo usermod "
          "-aG dialout $USER\" and log in again (COM2 is mapped to it in ports.ini)" },
        { { "COM2", "/dev/ttyS4", true, EACCES, false, "tty", "", false, 020620, "root" },
          "/dev/ttyS4: permission denied; its mode 0620 (owner root, group tty) does not let its group read and "
          "write it, so joining the group would not help (COM2 is mapped to it in ports.ini)" },
        { { "COM2", "/dev/ttyUSB0", true, EWOULDBLOCK, true, "", "process 4711 (minicom)", true, 0, "" },
          "/dev/ttyUSB0: busy, held by process 4711 (minicom) (COM2 is mapped to it in ports.ini)" },
        { { "COM2", "/dev/ttyUSB0", true, EBUSY, true, "", "", true, 0, "" },
          "/dev/ttyUSB0: busy, held by another program (COM2 is mapped to it in ports.ini)" },
        { { "COM3", "/dev/ttyACM0", true, ENOMEM, false, "", "", true, 0, "" },
          "/dev/ttyACM0: cannot allocate memory (COM3 is mapped to it in ports.ini)" },
        { { "", "/dev/pts/99", true, ENOENT, false, "", "", true, 0, "" }, "/dev/pts/99: no such device" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.detail);
        EXPECT_EQ(zendrik::comm::describeOpenFailure(row.facts), row.detail);
    }
}

TEST_F(TermiosDeviceTest, ConfigurationReadsBackFromTheLine)
{
    // What a pseudo-terminal keeps: speed, stop bits, flow control (it forces 8N).
    const struct { const char* name; void (*edit)(DCB&); DWORD rate; tcflag_t cflag; tcflag_t iflag; cc_t xon; } rows[] = {
        { "115200", [](DCB& d) { d.BaudRate = 115200; }, 115200, 0, 0, 0x11 },
        { "custom rate", [](DCB& d) { d.BaudRate = 12345; }, 12345, 0, 0, 0x11 },
        { "two stop bits", [](DCB& d) { d.StopBits = TWOSTOPBITS; }, 9600, CSTOPB, 0, 0x11 },
        { "RTS/CTS", [](DCB& d) { d.fOutxCtsFlow = 1; d.fRtsControl = RTS_CONTROL_HANDSHAKE; }, 9600, CRTSCTS, 0, 0x11 },
        { "XON/XOFF", [](DCB& d) { d.fOutX = d.fInX = 1; d.XonChar = 'A'; d.XoffChar = 'B'; }, 9600, 0, IXON | IXOFF, 'A' },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DCB dcb = state();
        dcb.BaudRate = 9600;
        dcb.ByteSize = 8;
        dcb.Parity = NOPARITY;
        dcb.StopBits = ONESTOPBIT;
        dcb.fOutxCtsFlow = 0;
        dcb.fRtsControl = RTS_CONTROL_ENABLE;
        dcb.fOutX = dcb.fInX = 0;
        dcb.XonChar = 0x11;
        dcb.XoffChar = 0x13;
        row.edit(dcb);
        ASSERT_TRUE(SetCommState(m_port, &dcb)) << GetLastError();
        const termios tio = lineState();
        EXPECT_EQ(lineRate(), row.rate);
        EXPECT_EQ(tio.c_cflag & (CSTOPB | CRTSCTS), row.cflag);
        EXPECT_EQ(tio.c_iflag & (IXON | IXOFF), row.iflag);
        EXPECT_EQ(tio.c_cc[VSTART], row.xon);
        const DCB back = state();
        EXPECT_EQ(std::memcmp(&back, &dcb, sizeof dcb), 0);
    }

    // A refused block changes neither the line nor the reported state.
    const DCB before = state();
    for (auto edit : { +[](DCB& d) { d.BaudRate = 0; }, +[](DCB& d) { d.ByteSize = 4; },
                       +[](DCB& d) { d.StopBits = ONE5STOPBITS; }, +[](DCB& d) { d.Parity = 9; } }) {
        DCB bad = before;
        edit(bad);
        EXPECT_FALSE(SetCommState(m_port, &bad));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
        EXPECT_EQ(lineRate(), before.BaudRate);
        const DCB now = state();
        EXPECT_EQ(std::memcmp(&now, &before, sizeof now), 0);
    }
}

TEST_F(TermiosDeviceTest, ReadsTakeOnlyWhatIsQueued)
{
    EXPECT_EQ(queued(), 0u);
    char buffer[16] = {};
    DWORD n = 99;
    OVERLAPPED ov {};
    EXPECT_TRUE(ReadFile(m_port, buffer, sizeof buffer, &n, &ov));
    EXPECT_EQ(n, 0u);

    m_pty.send("12345");
    ASSERT_TRUE(testsupport::waitForQueued(m_pty.devicePath(), 5));
    EXPECT_EQ(queued(), 5u);
    EXPECT_TRUE(ReadFile(m_port, buffer, 3, &n, &ov));
    EXPECT_EQ(std::string(buffer, n), "123");
    EXPECT_EQ(queued(), 2u);
    EXPECT_TRUE(ReadFile(m_port, buffer, sizeof buffer, &n, nullptr));
    EXPECT_EQ(std::string(buffer, n), "45");

    m_pty.send("xyz");
    ASSERT_TRUE(testsupport::waitForQueued(m_pty.devicePath(), 3));
    EXPECT_TRUE(PurgeComm(m_port, PURGE_RXCLEAR));
    EXPECT_EQ(queued(), 0u);
}

TEST_F(TermiosDeviceTest, WritesCompleteWhenTheBytesLeft)
{
    DWORD n = 0;
    EXPECT_TRUE(write("hello\r\n", n));
    EXPECT_EQ(n, 7u);
    EXPECT_EQ(m_pty.receive(7), "hello\r\n");  // no translation on the way out
    EXPECT_TRUE(WriteFile(m_port, "abc", 3, &n, nullptr));
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(m_pty.receive(3), "abc");
}

TEST_F(TermiosDeviceTest, AHeldWriteEndsAtTheWriteTimeOut)
{
    DCB dcb = state();
    dcb.fOutX = dcb.fInX = 1;
    ASSERT_TRUE(SetCommState(m_port, &dcb));
    const COMMTIMEOUTS timeouts { 0, 0, 0, 10, 100 };
    ASSERT_TRUE(SetCommTimeouts(m_port, &timeouts));
    COMMTIMEOUTS back {};
    EXPECT_TRUE(GetCommTimeouts(m_port, &back));
    EXPECT_EQ(back.WriteTotalTimeoutConstant, 100u);

    // XOFF: the line holds our output. The byte behind it reaches the input queue only after
    // the line discipline took the XOFF.
    m_pty.send("\x13m");
    ASSERT_TRUE(testsupport::waitForQueued(m_pty.devicePath(), 1));
    char mark = 0;
    DWORD got = 0;
    EXPECT_TRUE(ReadFile(m_port, &mark, 1, &got, nullptr));
    EXPECT_EQ(mark, 'm');
    DWORD n = 99;
    EXPECT_TRUE(write("held", n));
    EXPECT_EQ(n, 0u);
    // Dropped, but not without a word.
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
    EXPECT_NE(zendrik::base::lastErrorDetail().find(
                  "write 1 ended at its time-out with 4 of its 4 bytes not sent (bytes 0 to 3 are dropped)"),
              std::string::npos)
        << zendrik::base::lastErrorDetail();
    m_pty.send("\x11");  // XON: what timed out does not follow later
    EXPECT_EQ(m_pty.drain(), "");
    EXPECT_TRUE(write("free", n));
    EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_SUCCESS));  // a completed write leaves none
    EXPECT_EQ(m_pty.receive(4), "free");
}

TEST_F(TermiosDeviceTest, AWriteTimeOutDropsNoEarlierBytes)
{
    // A reader that stops reading: completed writes pile up in the line until one times out.
    const COMMTIMEOUTS timeouts { 0, 0, 0, 0, 100 };
    ASSERT_TRUE(SetCommTimeouts(m_port, &timeouts));
    std::string completed;
    std::string record;
    DWORD n = 0;
    for (int i = 0; i < 2000; ++i) {
        record = "record " + std::to_string(i) + "\n";
        record.resize(512, '.');
        ASSERT_TRUE(write(record, n));
        if (n < record.size())
            break;
        completed += record;
    }
    ASSERT_LT(n, record.size()) << "the line never filled";
    // Everything reported written arrives, then at most the start of the write that timed out.
    const std::string arrived = m_pty.receive(completed.size() + record.size(), 1s);
    ASSERT_GE(arrived.size(), completed.size());
    EXPECT_TRUE(arrived.compare(0, completed.size(), completed) == 0) << "earlier writes lost";
    EXPECT_EQ(arrived.substr(completed.size()), record.substr(0, arrived.size() - completed.size()));
}

TEST_F(TermiosDeviceTest, ModemLinesAndBadArguments)
{
    EXPECT_FALSE(EscapeCommFunction(m_port, SETDTR));  // a pseudo-terminal has no modem lines
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_FALSE(EscapeCommFunction(m_port, 77));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(PurgeComm(m_port, 0x10));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_FALSE(SetCommState(m_port, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

    HANDLE event = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    for (HANDLE wrong : { HANDLE(nullptr), INVALID_HANDLE_VALUE, event }) {
        DWORD errors = 0;
        SetLastError(0);
        EXPECT_FALSE(ClearCommError(wrong, &errors, nullptr));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(SetCommMask(wrong, EV_RXCHAR));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    }
    CloseHandle(event);
}

// A pseudo-terminal has no modem lines: each line function fails as a driver without them
// does, says so naming the device, and the line carries on.
TEST_F(TermiosDeviceTest, WithoutModemLinesTheLineFunctionsFailAndSaySo)
{
    DWORD status = 99;
    const struct { const char* what; BOOL (*call)(HANDLE, DWORD&); } rows[] = {
        { "read CTS, DSR, RI and CD", [](HANDLE h, DWORD& s) { return GetCommModemStatus(h, &s); } },
        { "raise DTR", [](HANDLE h, DWORD&) { return EscapeCommFunction(h, SETDTR); } },
        { "drop DTR", [](HANDLE h, DWORD&) { return EscapeCommFunction(h, CLRDTR); } },
        { "raise RTS", [](HANDLE h, DWORD&) { return EscapeCommFunction(h, SETRTS); } },
        { "drop RTS", [](HANDLE h, DWORD&) { return EscapeCommFunction(h, CLRRTS); } },
        // Linux would take a break on a pseudo-terminal and drop it unseen.
        { "send a break", [](HANDLE h, DWORD&) { return EscapeCommFunction(h, SETBREAK); } },
        { "send a break", [](HANDLE h, DWORD&) { return SetCommBreak(h); } },
        { "end a break", [](HANDLE h, DWORD&) { return ClearCommBreak(h); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        SetLastError(0);
        EXPECT_FALSE(row.call(m_port, status));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
        EXPECT_EQ(zendrik::base::lastErrorDetail(), m_pty.devicePath() + ": cannot " + row.what
                                                        + ": a pseudo-terminal has no modem lines and no break");
    }
    EXPECT_EQ(status, 99u);
    EXPECT_FALSE(GetCommModemStatus(m_port, nullptr));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_TRUE(EscapeCommFunction(m_port, SETXOFF));  // this side's hold needs no lines
    EXPECT_TRUE(EscapeCommFunction(m_port, SETXON));

    DWORD n = 0;
    EXPECT_TRUE(write("still", n));
    EXPECT_EQ(m_pty.receive(5), "still");
    m_pty.send("ok");
    ASSERT_TRUE(testsupport::waitForQueued(m_pty.devicePath(), 2));
    EXPECT_EQ(queued(), 2u);  // and no line errors: a pseudo-terminal counts none
}

// The far side closes, as an unplugged adapter hangs its line up: every call fails as before,
// each with a detail that says so, and the trace writes it once.
TEST_F(TermiosDeviceTest, AVanishedDeviceSaysSoOnceInTheTrace)
{
    const testsupport::TraceCapture trace;
    m_pty.hangUp();
    const std::string gone = m_pty.devicePath() + ": the device went away (hang-up)";
    char buffer[4];
    DWORD n = 0;
    DWORD errors = 0;
    COMSTAT status {};
    OVERLAPPED ov {};
    const struct { const char* name; BOOL (*call)(HANDLE); } rows[] = {
        { "ClearCommError", [](HANDLE h) { DWORD e; COMSTAT s; return ClearCommError(h, &e, &s); } },
        { "WriteFile", [](HANDLE h) { DWORD d; return WriteFile(h, "x", 1, &d, nullptr); } },
        { "GetCommModemStatus", [](HANDLE h) { DWORD s; return GetCommModemStatus(h, &s); } },
        { "EscapeCommFunction", [](HANDLE h) { return EscapeCommFunction(h, CLRDTR); } },
        { "PurgeComm", [](HANDLE h) { return PurgeComm(h, PURGE_RXCLEAR); } },
        { "ClearCommError again", [](HANDLE h) { DWORD e; COMSTAT s; return ClearCommError(h, &e, &s); } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(row.call(m_port));
        EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
        EXPECT_EQ(zendrik::base::lastErrorDetail(), gone);
    }
    // A hung-up line reads as empty, as it always did.
    EXPECT_TRUE(ReadFile(m_port, buffer, sizeof buffer, &n, &ov));
    EXPECT_EQ(n, 0u);
    EXPECT_FALSE(ClearCommError(m_port, &errors, &status));

    std::vector<std::string> mentions;
    for (const auto& line : trace.lines()) {
        if (line.find("went away") != std::string::npos)
            mentions.push_back(line);
    }
    EXPECT_EQ(mentions, std::vector<std::string> { "error: 31: " + gone });
}

// Lines with modem lines and error counters are not on the test machine: their mapping is
// checked directly, each input line and each counter alone and all together.
TEST(TermiosModem, LinesAndCountersInTheirWindowsMeaning)
{
    using namespace zendrik::comm;
    const struct { int lines; DWORD status; } lineRows[] = {
        { TIOCM_CTS, MS_CTS_ON }, { TIOCM_DSR, MS_DSR_ON }, { TIOCM_RNG, MS_RING_ON }, { TIOCM_CAR, MS_RLSD_ON },
        { TIOCM_DTR | TIOCM_RTS | TIOCM_LE | TIOCM_ST | TIOCM_SR, 0 },  // outputs and others are no input lines
        { ~0, MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON },
    };
    for (const auto& row : lineRows)
        EXPECT_EQ(modemStatusFromLines(row.lines), row.status) << std::hex << row.lines;

    const LineCounts before { 5, 6, 7, 8, 9 };
    const struct { std::uint32_t LineCounts::*counter; DWORD error; } counterRows[] = {
        { &LineCounts::frame, CE_FRAME }, { &LineCounts::parity, CE_RXPARITY }, { &LineCounts::overrun, CE_OVERRUN },
        { &LineCounts::bufferOverrun, CE_RXOVER }, { &LineCounts::breaks, CE_BREAK },
    };
    LineCounts all = before;
    for (const auto& row : counterRows) {
        LineCounts now = before;
        now.*row.counter += 1;
        all.*row.counter += 3;
        EXPECT_EQ(lineErrorsBetween(before, now), row.error);
    }
    EXPECT_EQ(lineErrorsBetween(before, before), 0u);
    EXPECT_EQ(lineErrorsBetween(before, all), CE_FRAME | CE_RXPARITY | CE_OVERRUN | CE_RXOVER | CE_BREAK);
    LineCounts wrapped {};
    wrapped.frame = 0xFFFFFFFFu;
    EXPECT_EQ(lineErrorsBetween(wrapped, LineCounts {}), CE_FRAME);  // a counter that wrapped still counted
}
