// Network ports across a lab network the test builds (two namespaces joined by a veth pair,
// ser2net on the far one with a lab's settings): a host that vanishes is noticed whether the
// script is idle or sending, a link that only flow control holds back is never cut, and after
// the host comes back the same port opens again at once.
//
// A flow-controlled hold runs ZENDRIK_LAB_HOLD_SECONDS (default 20, with a 5 s port time-out,
// so four time-outs pass); ZENDRIK_LAB_HOLD_SECONDS=60 gives the long form with the default one.
// The stalled server stops for ZENDRIK_LAB_STALL_SECONDS (default 8; 20 for the long form).
#include "net_lab.h"
#include "platform/comm.h"
#include "ser2net_server.h"
#include "test_support.h"
#include "trace_capture.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <poll.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using testsupport::NetLab;
using testsupport::PtyPair;
using testsupport::Ser2netServer;

namespace {

HANDLE openPort(const char* name)
{
    return CreateFileA(name, GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                       FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
}

std::string pattern(std::size_t size)
{
    std::string bytes(size, '\0');
    for (std::size_t i = 0; i < size; ++i)
        bytes[i] = static_cast<char>((i * 7 + i / 251) % 256);
    return bytes;
}

double secondsSince(Clock::time_point start)
{
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// Everything the device side of a pseudo-terminal receives, read on a thread of its own so
// that the writer's calls and the reading never wait for each other.
class PtyReader {
public:
    explicit PtyReader(const PtyPair& pty) : m_fd(pty.controllerFd()) {}
    ~PtyReader() { stop(); }
    void start()
    {
        m_run = true;
        m_thread = std::thread([this] {
            char buffer[65536];
            while (m_run) {
                pollfd p { m_fd, POLLIN, 0 };
                if (poll(&p, 1, 50) <= 0)
                    continue;
                const ssize_t n = ::read(m_fd, buffer, sizeof buffer);
                if (n > 0) {
                    m_count += static_cast<std::size_t>(n);
                    std::lock_guard lock(m_mutex);
                    m_bytes.append(buffer, static_cast<std::size_t>(n));
                }
            }
        });
    }
    void stop()
    {
        m_run = false;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::size_t count() const { return m_count; }
    std::string bytes() const
    {
        std::lock_guard lock(m_mutex);
        return m_bytes;
    }

private:
    int m_fd;
    std::atomic<bool> m_run { false };
    std::atomic<std::size_t> m_count { 0 };
    mutable std::mutex m_mutex;
    std::string m_bytes;
    std::thread m_thread;
};

class NetworkLabTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Ser2netServer::available()) << "ser2net is not installed (scripts/install-deps.sh installs it)";
        m_lab = std::make_unique<NetLab>();
        ASSERT_EQ(m_lab->problem(), "");
        // ser2net turns keep-alive on for every client and takes its timing from the host.
        ASSERT_TRUE(m_lab->inHost({ "sh", "-c",
                                    "echo 5 > /proc/sys/net/ipv4/tcp_keepalive_time && "
                                    "echo 2 > /proc/sys/net/ipv4/tcp_keepalive_intvl && "
                                    "echo 3 > /proc/sys/net/ipv4/tcp_keepalive_probes" }));
    }
    void TearDown() override
    {
        m_servers.clear();
        m_lab.reset();
    }

    // Serves `pty` on the lab host at `port` and maps COM`number` to it.
    void serve(int number, const PtyPair& pty, std::uint16_t port, const std::string& query = "")
    {
        Ser2netServer::Options options;
        options.netns = m_lab->hostNamespace();
        options.address = m_lab->hostAddress();
        options.port = port;
        m_servers.push_back(std::make_unique<Ser2netServer>(pty.devicePath(), Ser2netServer::Protocol::Rfc2217, options));
        ASSERT_TRUE(m_servers.back()->running());
        ASSERT_TRUE(zendrik::comm::setPortMapEntry(number, m_servers.back()->url() + query));
    }

    testsupport::ConfigHome m_home;
    std::unique_ptr<NetLab> m_lab;
    std::vector<std::unique_ptr<Ser2netServer>> m_servers;
};

TEST_F(NetworkLabTest, IdleAndSendingScriptsLearnOfADroppedHostAndOpenAgainAfterTheHeal)
{
    PtyPair idleLine, sendingLine;
    serve(2, idleLine, 2002);
    serve(3, sendingLine, 2003);
    HANDLE idle = openPort("COM2");
    ASSERT_NE(idle, INVALID_HANDLE_VALUE) << zendrik::base::lastErrorDetail();
    HANDLE sending = openPort("COM3");
    ASSERT_NE(sending, INVALID_HANDLE_VALUE) << zendrik::base::lastErrorDetail();
    COMMTIMEOUTS timeouts { 200, 60, 1000, 60, 1000 };
    ASSERT_TRUE(SetCommTimeouts(sending, &timeouts));

    const testsupport::TraceCapture trace;
    ASSERT_TRUE(m_lab->partition());
    const auto start = Clock::now();
    std::optional<double> idleLost, sendingLost;
    std::string idleDetail, sendingDetail;
    const std::string record = pattern(64);
    while ((!idleLost || !sendingLost) && secondsSince(start) < 40) {
        DWORD errors = 0;
        COMSTAT status {};
        if (!idleLost && !ClearCommError(idle, &errors, &status)) {
            idleLost = secondsSince(start);
            idleDetail = zendrik::base::lastErrorDetail();
            EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
        }
        if (!sendingLost) {
            OVERLAPPED ov {};
            DWORD done = 0;
            BOOL ok = WriteFile(sending, record.data(), 64, &done, &ov);
            if (!ok && GetLastError() == ERROR_IO_PENDING)
                ok = GetOverlappedResult(sending, &ov, &done, TRUE);
            if (!ok) {
                sendingLost = secondsSince(start);
                sendingDetail = zendrik::base::lastErrorDetail();
                EXPECT_EQ(GetLastError(), ERROR_GEN_FAILURE);
            }
        }
        std::this_thread::sleep_for(100ms);  // a script's polling pace
    }
    ASSERT_TRUE(idleLost) << "the idle port never noticed";
    ASSERT_TRUE(sendingLost) << "the sending port never noticed";
    std::printf("lost after %.1f s idle, %.1f s sending\n", *idleLost, *sendingLost);
    EXPECT_LT(*idleLost, 30);
    EXPECT_LT(*sendingLost, 30);
    const std::string host = m_lab->hostAddress();
    EXPECT_NE(idleDetail.find("COM2 (rfc2217://" + host + ":2002): " + host + " stopped answering"), std::string::npos)
        << idleDetail;
    EXPECT_NE(sendingDetail.find("COM3 (rfc2217://" + host + ":2003): " + host + " stopped answering"),
              std::string::npos)
        << sendingDetail;
    int lossLines = 0;
    for (const auto& line : trace.lines())
        lossLines += line.rfind("comm: ", 0) == 0 && line.find("stopped answering") != std::string::npos;
    EXPECT_EQ(lossLines, 2) << ::testing::PrintToString(trace.lines());

    // The script closes its ports during the partition; ser2net still holds the dead links.
    CloseHandle(idle);
    CloseHandle(sending);
    ASSERT_TRUE(m_lab->heal());
    const auto healed = Clock::now();
    idle = openPort("COM2");
    ASSERT_NE(idle, INVALID_HANDLE_VALUE) << zendrik::base::lastErrorDetail();
    EXPECT_LT(secondsSince(healed), 5);
    OVERLAPPED ov {};
    DWORD done = 0;
    BOOL ok = WriteFile(idle, "back", 4, &done, &ov);
    if (!ok && GetLastError() == ERROR_IO_PENDING)
        ok = GetOverlappedResult(idle, &ov, &done, TRUE);
    EXPECT_TRUE(ok);
    EXPECT_EQ(idleLine.receive(4), "back");
    CloseHandle(idle);
}

TEST_F(NetworkLabTest, LinkHeldOnlyByFlowControlIsNeverCut)
{
    const char* configured = std::getenv("ZENDRIK_LAB_HOLD_SECONDS");
    const int hold = configured ? std::atoi(configured) : 20;
    PtyPair line;
    // The short form judges against a 5 s time-out, so that the hold outlasts it four times.
    serve(2, line, 2004, hold >= 60 ? "" : "?timeout=5");
    HANDLE port = openPort("COM2");
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << zendrik::base::lastErrorDetail();

    // Nobody reads the far line: ser2net stops reading, and the windows close on the way.
    const std::string bytes = pattern(32 << 20);
    OVERLAPPED ov {};
    DWORD done = 0;
    ASSERT_FALSE(WriteFile(port, bytes.data(), static_cast<DWORD>(bytes.size()), &done, &ov));
    ASSERT_EQ(GetLastError(), ERROR_IO_PENDING);
    DWORD sent = 0, before = 0;
    auto still = Clock::now();
    const auto start = Clock::now();
    bool stalled = false;
    while (secondsSince(start) < hold + 15) {
        EXPECT_FALSE(GetOverlappedResult(port, &ov, &sent, FALSE));
        ASSERT_EQ(GetLastError(), ERROR_IO_INCOMPLETE) << zendrik::base::lastErrorDetail();
        DWORD errors = 0;
        COMSTAT status {};
        ASSERT_TRUE(ClearCommError(port, &errors, &status)) << zendrik::base::lastErrorDetail();
        if (sent != before) {
            before = sent;
            still = Clock::now();
        }
        if (!stalled && secondsSince(still) > 2) {
            stalled = true;  // the window has been closed for a while: the hold starts
            still = Clock::now();
        }
        if (stalled && secondsSince(still) > hold)
            break;
        std::this_thread::sleep_for(100ms);
    }
    ASSERT_TRUE(stalled) << "the link never filled up";
    EXPECT_GE(secondsSince(still), hold);
    std::printf("held %.0f s with %u of %zu bytes taken\n", secondsSince(still), sent, bytes.size());

    // The far line reads again: the whole write arrives.
    PtyReader reader(line);
    reader.start();
    EXPECT_TRUE(GetOverlappedResult(port, &ov, &done, TRUE)) << zendrik::base::lastErrorDetail();
    EXPECT_EQ(done, bytes.size());
    testsupport::waitUntil([&] { return reader.count() >= bytes.size(); }, 30s);
    reader.stop();
    EXPECT_TRUE(reader.bytes() == bytes) << reader.count() << " bytes arrived";
    CloseHandle(port);
}

TEST_F(NetworkLabTest, StalledServerCutsNoByteWithoutAWord)
{
    const char* configured = std::getenv("ZENDRIK_LAB_STALL_SECONDS");
    const int stall = configured ? std::atoi(configured) : 8;
    // Small socket buffers on both sides, as between small machines: the stall reaches the
    // writer within a few records instead of vanishing into megabytes of buffers.
    ASSERT_TRUE(m_lab->inHost({ "sh", "-c", "echo 4096 16384 65536 > /proc/sys/net/ipv4/tcp_rmem" }));
    ASSERT_TRUE(m_lab->inClient({ "sh", "-c", "echo 4096 16384 65536 > /proc/sys/net/ipv4/tcp_wmem" }));
    PtyPair line;
    serve(2, line, 2005);
    HANDLE port = openPort("COM2");
    ASSERT_NE(port, INVALID_HANDLE_VALUE) << zendrik::base::lastErrorDetail();
    COMMTIMEOUTS timeouts { 200, 60, 1000, 60, 1000 };  // 64 bytes: 4.84 s
    ASSERT_TRUE(SetCommTimeouts(port, &timeouts));
    PtyReader reader(line);
    reader.start();

    constexpr std::size_t kRecord = 64;
    const std::string bytes = pattern(1 << 20);
    std::string expected;
    std::vector<std::string> cuts;
    std::size_t cutBytes = 0;
    const pid_t server = m_servers.back()->pid();
    std::optional<Clock::time_point> stopped;
    bool resumed = false;
    for (std::size_t at = 0, number = 1; at < bytes.size(); at += kRecord, ++number) {
        if (!stopped && at == bytes.size() / 4) {
            ASSERT_EQ(kill(server, SIGSTOP), 0);
            stopped = Clock::now();
        }
        if (stopped && !resumed && secondsSince(*stopped) >= stall) {
            ASSERT_EQ(kill(server, SIGCONT), 0);
            resumed = true;
        }
        OVERLAPPED ov {};
        DWORD done = 0;
        BOOL ok = WriteFile(port, bytes.data() + at, kRecord, &done, &ov);
        if (!ok && GetLastError() == ERROR_IO_PENDING)
            ok = GetOverlappedResult(port, &ov, &done, TRUE);
        ASSERT_TRUE(ok) << zendrik::base::lastErrorDetail();
        expected.append(bytes, at, done);
        if (done == kRecord) {
            ASSERT_EQ(GetLastError(), ERROR_SUCCESS) << "write " << number << " left an error behind";
            continue;
        }
        EXPECT_EQ(GetLastError(), static_cast<DWORD>(ERROR_TIMEOUT));
        const std::string detail = zendrik::base::lastErrorDetail();
        const std::string words = "write " + std::to_string(number) + " ended at its time-out with "
            + std::to_string(kRecord - done) + " of its 64 bytes not sent";
        EXPECT_NE(detail.find(words), std::string::npos) << detail;
        cuts.push_back(detail);
        cutBytes += kRecord - done;
    }
    if (!resumed) {
        ASSERT_EQ(kill(server, SIGCONT), 0);
    }
    // Everything reported sent arrives, once and in order; nothing else does.
    for (auto quiet = Clock::now(); reader.count() < expected.size() && secondsSince(quiet) < 10;) {
        const std::size_t before = reader.count();
        std::this_thread::sleep_for(50ms);
        if (reader.count() != before)
            quiet = Clock::now();
    }
    std::this_thread::sleep_for(200ms);  // a byte beyond what was reported would show now
    reader.stop();
    std::printf("stalled %d s: %zu writes cut, %zu bytes not sent, each named\n", stall, cuts.size(), cutBytes);
    if (!cuts.empty())
        std::printf("first: %s\n", cuts.front().c_str());
    EXPECT_EQ(reader.count(), expected.size());
    EXPECT_TRUE(reader.bytes() == expected) << "what arrived differs from what the writes reported sent";
    CloseHandle(port);
}

}  // namespace
