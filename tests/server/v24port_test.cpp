// The port object of the real library, driven by name over pseudo-terminals: bytes both ways,
// time-outs, the terminator search, cancelling from another thread, a device that goes away
// and comes back, refused puts, and what waiting costs.
#include "server_client.h"
#include "ser2net_server.h"
#include "test_support.h"

#include "class_ids.h"

#include "platform/comm_fake.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>

using namespace servertest;
using namespace zendrik::server;

namespace {

struct Released {
    void operator()(IUnknown* object) const
    {
        if (object)
            object->Release();
    }
};
using Object = std::unique_ptr<IDispatch, Released>;

std::string allBytes()
{
    std::string bytes;
    for (int i = 0; i < 256; ++i)
        bytes.push_back(static_cast<char>(i));
    return bytes;
}

// True once thread `tid` of this process sits in a poll (the wait that a race test waits for).
bool inPoll(pid_t tid)
{
    std::ifstream in("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    in >> number;
    return number == SYS_poll || number == SYS_ppoll;
}

// Waits, without sleeping in steps of its own, until `tid` waits in the kernel.
void awaitPolling(pid_t tid)
{
    while (!inPoll(tid))
        std::this_thread::yield();
}

double threadCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_THREAD, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
        + static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class V24PortTest : public ::testing::Test {
protected:
    V24PortTest()
    {
        std::ofstream(m_home.zendrikDir() + "/ports.ini") << "[Ports]\nCOM2=" << m_pty.devicePath() << "\n";
    }

    Object create() { return Object(m_module.create(CLSID_V24Port)); }

    // An object opened on the pty by its path.
    Object opened()
    {
        Object port = create();
        EXPECT_EQ(put(port.get(), "Port", Value::text(m_pty.devicePath())).hr, S_OK);
        EXPECT_EQ(call(port.get(), "Open").result.get().boolVal, VARIANT_TRUE);
        return port;
    }

    static LONG integer(IDispatch* port, const char* name)
    {
        CallResult r = call(port, name, {}, DISPATCH_PROPERTYGET);
        EXPECT_EQ(r.hr, S_OK) << name;
        return r.result.get().vt == VT_BOOL ? r.result.get().boolVal : r.result.get().lVal;
    }

    static std::string read(IDispatch* port, LONG count)
    {
        CallResult r = call(port, "Read", {Value::i4(count)});
        EXPECT_EQ(r.hr, S_OK);
        return bytesOf(r.result).value_or("<not bytes>");
    }

    testsupport::ConfigHome m_home;
    testsupport::PtyPair m_pty;
    Module m_module{ZENDRIK_MODULE_PATH};
};

TEST_F(V24PortTest, EveryByteGoesBothWaysUnchanged)
{
    Object port = opened();
    const std::string all = allBytes();
    EXPECT_EQ(call(port.get(), "Write", {Value::bytes(all)}).result.get().lVal, 256);
    EXPECT_EQ(m_pty.receive(256), all);
    m_pty.send(all);
    EXPECT_EQ(read(port.get(), 256), all);
    EXPECT_EQ(integer(port.get(), "ReadStatus"), 0);

    // Text is Windows-1252 and nothing else: no code page 850, no end at a NUL.
    EXPECT_EQ(call(port.get(), "Write", {Value::text(std::string("caf\xE9\0!", 6))}).result.get().lVal, 6);
    EXPECT_EQ(m_pty.receive(6), std::string("caf\xE9\0!", 6));

    // A mebibyte each way, exact, while the other end reads or writes at its own pace.
    std::string big(1 << 20, '\0');
    for (std::size_t i = 0; i < big.size(); ++i)
        big[i] = static_cast<char>((i * 7 + i / 251) & 0xFF);
    std::string received;
    std::thread reader([&] { received = m_pty.receive(big.size(), std::chrono::seconds(20)); });
    EXPECT_EQ(call(port.get(), "Write", {Value::bytes(big)}).result.get().lVal, static_cast<LONG>(big.size()));
    reader.join();
    EXPECT_TRUE(received == big) << received.size() << " bytes came";

    ASSERT_EQ(put(port.get(), "ReadTimeout", Value::i4(20000)).hr, S_OK);
    std::thread writer([&] { m_pty.send(big); });
    const std::string got = read(port.get(), static_cast<LONG>(big.size()));
    writer.join();
    EXPECT_TRUE(got == big) << got.size() << " bytes read";
    EXPECT_EQ(integer(port.get(), "ReadStatus"), 0);
}

TEST_F(V24PortTest, ReadEndsWithWhatCameWhenTheTimeIsUp)
{
    Object port = opened();
    ASSERT_EQ(put(port.get(), "ReadTimeout", Value::i4(150)).hr, S_OK);
    m_pty.send("abc");
    EXPECT_EQ(read(port.get(), 10), "abc");
    EXPECT_EQ(integer(port.get(), "ReadStatus"), 1);

    ASSERT_EQ(put(port.get(), "ReadTimeout", Value::i4(0)).hr, S_OK);
    m_pty.send("xy");
    ASSERT_EQ(call(port.get(), "WaitForInput", {Value::i4(2000)}).result.get().boolVal, VARIANT_TRUE);
    const std::string some = read(port.get(), 5);
    EXPECT_LE(some.size(), 2u);
    EXPECT_EQ(integer(port.get(), "ReadStatus"), 1);  // fewer than asked, at once
    EXPECT_EQ(read(port.get(), 0), "");
    EXPECT_EQ(integer(port.get(), "ReadStatus"), 0);
}

TEST_F(V24PortTest, ReadUntilFindsATerminatorSplitAcrossArrivals)
{
    Object port = opened();
    ASSERT_EQ(put(port.get(), "ReadTimeout", Value::i4(5000)).hr, S_OK);
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    m_pty.send("hello\r");
    ASSERT_TRUE(testsupport::waitForQueued(m_pty.devicePath(), 6));
    std::thread rest([&] {
        awaitPolling(self);  // the first half has been looked at and the read waits
        m_pty.send("\nnext");
    });
    CallResult line = call(port.get(), "ReadUntil", {Value::text("\r\n")});
    rest.join();
    EXPECT_EQ(bytesOf(line.result), "hello\r\n");
    EXPECT_EQ(integer(port.get(), "ReadStatus"), 0);
    EXPECT_EQ(read(port.get(), 4), "next");  // what came behind the terminator stays

    // Defaults: LF, no limit; a limit ends the line early; bytes as the terminator.
    m_pty.send("one\ntwo;three");
    EXPECT_EQ(bytesOf(call(port.get(), "ReadUntil").result), "one\n");
    EXPECT_EQ(bytesOf(call(port.get(), "ReadUntil", {Value::bytes(";"), Value::i4(2)}).result), "tw");
    EXPECT_EQ(bytesOf(call(port.get(), "ReadUntil", {Value::bytes(";")}).result), "o;");
    EXPECT_EQ(read(port.get(), 5), "three");
}

TEST_F(V24PortTest, CancelReadFromAnotherThreadEndsTheWaitAtOnce)
{
    Object port = opened();
    ASSERT_EQ(put(port.get(), "ReadTimeout", Value::i4(-1)).hr, S_OK);
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    m_pty.send("ab");
    ASSERT_TRUE(testsupport::waitForQueued(m_pty.devicePath(), 2));
    std::thread canceller([&] {
        awaitPolling(self);
        call(port.get(), "CancelRead");
    });
    EXPECT_EQ(read(port.get(), 100), "ab");  // what came is kept
    canceller.join();
    EXPECT_EQ(integer(port.get(), "ReadStatus"), 3);
}

TEST_F(V24PortTest, AWriteTheFarSideDoesNotTakeEndsAtItsTimeOutOrWhenCancelled)
{
    Object port = opened();
    // Nobody reads the far side: the kernel's buffer fills and the write waits for room.
    const std::string big(4 << 20, 'w');
    ASSERT_EQ(put(port.get(), "WriteTimeout", Value::i4(100)).hr, S_OK);
    const LONG timedOut = call(port.get(), "Write", {Value::bytes(big)}).result.get().lVal;
    EXPECT_GT(timedOut, 0);
    EXPECT_LT(timedOut, static_cast<LONG>(big.size()));

    ASSERT_EQ(put(port.get(), "WriteTimeout", Value::i4(-1)).hr, S_OK);
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    std::thread canceller([&] {
        awaitPolling(self);
        call(port.get(), "CancelWrite");
    });
    const LONG cancelled = call(port.get(), "Write", {Value::bytes(big)}).result.get().lVal;
    canceller.join();
    EXPECT_GE(cancelled, 0);
    EXPECT_LT(cancelled, static_cast<LONG>(big.size()));
    EXPECT_EQ(GetLastError(), ERROR_OPERATION_ABORTED);
    // The line works on: what the far side reads now ends with a new write's bytes.
    m_pty.drain();
    EXPECT_EQ(call(port.get(), "Write", {Value::text("end")}).result.get().lVal, 3);
    EXPECT_EQ(call(port.get(), "Flush").result.get().boolVal, VARIANT_TRUE);
    const std::string tail = m_pty.drain();
    EXPECT_EQ(tail.substr(tail.size() >= 3 ? tail.size() - 3 : 0), "end");
}

TEST_F(V24PortTest, TheGapBetweenBytesEndsARead)
{
    Object port = opened();
    ASSERT_EQ(put(port.get(), "ReadTimeout", Value::i4(20000)).hr, S_OK);
    ASSERT_EQ(put(port.get(), "InterByteTimeout", Value::i4(50)).hr, S_OK);
    m_pty.send("ab");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(read(port.get(), 10), "ab");
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(10));  // not the read time-out
    EXPECT_EQ(integer(port.get(), "ReadStatus"), 1);

    // Dropped input is gone, also what the object had read ahead.
    m_pty.send("old\nnew");
    ASSERT_TRUE(testsupport::waitForQueued(m_pty.devicePath(), 7));
    EXPECT_EQ(bytesOf(call(port.get(), "ReadUntil").result), "old\n");
    call(port.get(), "DiscardInput");
    EXPECT_EQ(integer(port.get(), "BytesWaiting"), 0);
    // A pseudo-terminal has no break: the call fails and says so.
    EXPECT_EQ(call(port.get(), "SendBreak", {Value::i4(10)}).result.get().boolVal, VARIANT_FALSE);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
}

TEST_F(V24PortTest, MessagesOfTheThreadAreDispatchedWhileAReadWaits)
{
    Object port = opened();
    ASSERT_EQ(put(port.get(), "ReadTimeout", Value::i4(-1)).hr, S_OK);
    // A window of this thread that answers a posted message by sending the byte the read
    // waits for: the read can end only if the message is dispatched during it.
    static testsupport::PtyPair* s_pty = nullptr;
    s_pty = &m_pty;
    WNDCLASSA wc {};
    wc.lpszClassName = "V24PortTestWindow";
    wc.lpfnWndProc = [](HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) -> LRESULT {
        if (message == WM_USER + 7) {
            s_pty->send("!");
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    };
    RegisterClassA(&wc);
    HWND window = CreateWindowExA(0, wc.lpszClassName, "", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(window, nullptr);
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    std::thread poster([&] {
        awaitPolling(self);
        PostMessageA(window, WM_USER + 7, 0, 0);
    });
    EXPECT_EQ(read(port.get(), 1), "!");
    poster.join();
    DestroyWindow(window);
}

TEST_F(V24PortTest, ALostDeviceIsSeenAndReopenedUnderItsName)
{
    testsupport::TempDir links;
    const std::string link = links.file("by-id-port");
    std::filesystem::create_symlink(m_pty.devicePath(), link);
    Object port = create();
    ASSERT_EQ(put(port.get(), "Port", Value::text(link)).hr, S_OK);
    ASSERT_EQ(call(port.get(), "Open").result.get().boolVal, VARIANT_TRUE);
    EXPECT_EQ(integer(port.get(), "Connected"), VARIANT_TRUE);
    CallResult device = call(port.get(), "Device", {}, DISPATCH_PROPERTYGET);
    EXPECT_EQ(zendrik::automation::bstrToAnsi(device.result.get().bstrVal), link);  // links are not followed

    m_pty.hangUp();
    EXPECT_EQ(integer(port.get(), "Connected"), VARIANT_FALSE);
    EXPECT_EQ(integer(port.get(), "IsOpen"), VARIANT_TRUE);
    EXPECT_EQ(read(port.get(), 1), "");
    EXPECT_EQ(integer(port.get(), "ReadStatus"), 2);
    EXPECT_EQ(call(port.get(), "Write", {Value::text("x")}).result.get().lVal, -1);

    // The device comes back under the same name.
    testsupport::PtyPair back;
    std::filesystem::remove(link);
    std::filesystem::create_symlink(back.devicePath(), link);
    EXPECT_EQ(integer(port.get(), "Connected"), VARIANT_FALSE);  // not without AutoReopen
    ASSERT_EQ(put(port.get(), "AutoReopen", Value::boolean(true)).hr, S_OK);
    EXPECT_EQ(integer(port.get(), "Connected"), VARIANT_TRUE);
    EXPECT_EQ(call(port.get(), "Write", {Value::text("again")}).result.get().lVal, 5);
    EXPECT_EQ(back.receive(5), "again");
    call(port.get(), "Close");
    EXPECT_EQ(integer(port.get(), "IsOpen"), VARIANT_FALSE);
}

TEST_F(V24PortTest, APutTheObjectCannotTakeFailsAndKeepsTheOldValue)
{
    Object port = create();
    const struct Row {
        const char* property;
        Value value;
        LONG kept;
    } rows[] = {
        {"DataBits", Value::i4(9), 8},         {"DataBits", Value::i4(4), 8},
        {"Parity", Value::i4(5), 0},           {"StopBits", Value::i4(3), 0},
        {"Handshake", Value::i4(4), 0},        {"BaudRate", Value::i4(0), 9600},
        {"BaudRate", Value::r8(1e12), 9600},   {"ReadTimeout", Value::i4(-2), 1000},
        {"WriteTimeout", Value::i4(-5), -1},   {"InterByteTimeout", Value::i4(-2), 0},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.property);
        EXPECT_EQ(put(port.get(), row.property, row.value).hr, DISP_E_OVERFLOW);
        EXPECT_EQ(integer(port.get(), row.property), row.kept);
    }
    // While open the device decides: one and a half stop bits exist only with five data bits.
    ASSERT_EQ(put(port.get(), "Port", Value::text(m_pty.devicePath())).hr, S_OK);
    ASSERT_EQ(call(port.get(), "Open").result.get().boolVal, VARIANT_TRUE);
    EXPECT_EQ(put(port.get(), "StopBits", Value::i4(1)).hr, DISP_E_OVERFLOW);
    EXPECT_EQ(integer(port.get(), "StopBits"), 0);
    EXPECT_EQ(put(port.get(), "BaudRate", Value::i4(115200)).hr, S_OK);
    EXPECT_EQ(integer(port.get(), "BaudRate"), 115200);
    // Members raise nothing: a read of a closed port is empty with the reason kept.
    call(port.get(), "Close");
    EXPECT_EQ(read(port.get(), 1), "");
    EXPECT_EQ(integer(port.get(), "ReadStatus"), 2);
}

TEST_F(V24PortTest, ACOMNameOpensThroughThePortMap)
{
    Object port = create();
    ASSERT_EQ(put(port.get(), "Port", Value::text("COM2")).hr, S_OK);
    CallResult device = call(port.get(), "Device", {}, DISPATCH_PROPERTYGET);
    EXPECT_EQ(zendrik::automation::bstrToAnsi(device.result.get().bstrVal), m_pty.devicePath());
    ASSERT_EQ(call(port.get(), "Open").result.get().boolVal, VARIANT_TRUE);
    m_pty.send("z");
    EXPECT_EQ(read(port.get(), 1), "z");
    // A second object cannot have the same port.
    Object other = create();
    ASSERT_EQ(put(other.get(), "Port", Value::text("COM2")).hr, S_OK);
    EXPECT_EQ(call(other.get(), "Open").result.get().boolVal, VARIANT_FALSE);
}

TEST_F(V24PortTest, WaitingCostsNoProcessorTime)
{
    Object port = opened();
    ASSERT_EQ(put(port.get(), "ReadTimeout", Value::i4(2000)).hr, S_OK);
    struct Row {
        const char* what;
        std::vector<Value> args;
    };
    const Row rows[] = {{"Read", {Value::i4(8)}}, {"WaitForInput", {Value::i4(2000)}}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const double before = threadCpuSeconds();
        const auto start = std::chrono::steady_clock::now();
        call(port.get(), row.what, row.args);
        const double waited = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double used = threadCpuSeconds() - before;
        EXPECT_GE(waited, 1.9);
        EXPECT_LT(used, 0.02 * waited) << used << " s of processor time in " << waited << " s";
    }
}

// Control lines and line errors on a local device, through the scripted fake.
TEST(V24PortLinesTest, ControlLinesAndLineErrorsFollowTheDevice)
{
    testsupport::ConfigHome home;
    auto fake = std::make_shared<zendrik::comm::FakePort>();
    zendrik::comm::FakeRoute route("COM3", fake);
    Module module{ZENDRIK_MODULE_PATH};
    Object port(module.create(CLSID_V24Port));
    auto boolean = [&](const char* name) {
        return call(port.get(), name, {}, DISPATCH_PROPERTYGET).result.get().boolVal == VARIANT_TRUE;
    };
    auto integer = [&](const char* name) { return call(port.get(), name, {}, DISPATCH_PROPERTYGET).result.get().lVal; };
    ASSERT_EQ(put(port.get(), "Port", Value::text("COM3")).hr, S_OK);
    ASSERT_EQ(put(port.get(), "Dtr", Value::boolean(false)).hr, S_OK);  // applied at open
    ASSERT_EQ(call(port.get(), "Open").result.get().boolVal, VARIANT_TRUE);
    EXPECT_FALSE(fake->dtrHigh());
    EXPECT_TRUE(fake->rtsHigh());
    ASSERT_EQ(put(port.get(), "Dtr", Value::boolean(true)).hr, S_OK);
    EXPECT_TRUE(fake->dtrHigh());
    ASSERT_EQ(put(port.get(), "Rts", Value::boolean(false)).hr, S_OK);
    EXPECT_FALSE(fake->rtsHigh());
    ASSERT_EQ(put(port.get(), "Break", Value::boolean(true)).hr, S_OK);
    EXPECT_TRUE(fake->breakOn());
    ASSERT_EQ(put(port.get(), "Break", Value::boolean(false)).hr, S_OK);
    EXPECT_FALSE(fake->breakOn());

    const struct {
        DWORD status;
        bool cts, dsr, ring, carrier;
    } lines[] = {{MS_CTS_ON, true, false, false, false}, {MS_DSR_ON | MS_RING_ON, false, true, true, false},
                 {MS_RLSD_ON, false, false, false, true}, {0, false, false, false, false}};
    for (const auto& row : lines) {
        SCOPED_TRACE(row.status);
        fake->setModemStatus(row.status);
        EXPECT_EQ(boolean("Cts"), row.cts);
        EXPECT_EQ(boolean("Dsr"), row.dsr);
        EXPECT_EQ(boolean("Ring"), row.ring);
        EXPECT_EQ(boolean("CarrierDetect"), row.carrier);
    }

    // The property's own bits (framing 1, parity 2, overrun 4, break 8), gathered until read.
    fake->addLineErrors(CE_FRAME | CE_BREAK);
    EXPECT_EQ(integer("BytesWaiting"), 0);  // a call in between does not lose them
    fake->addLineErrors(CE_RXPARITY | CE_OVERRUN);
    EXPECT_EQ(integer("LineErrors"), 1 | 2 | 4 | 8);
    EXPECT_EQ(integer("LineErrors"), 0);

    // A timed break holds the line and lets it go.
    fake->clearCalls();
    EXPECT_EQ(call(port.get(), "SendBreak", {Value::i4(20)}).result.get().boolVal, VARIANT_TRUE);
    EXPECT_FALSE(fake->breakOn());
    std::vector<DWORD> escapes;
    for (const auto& c : fake->calls())
        if (c.op == zendrik::comm::CommOp::EscapeCommFunction)
            escapes.push_back(c.value);
    EXPECT_EQ(escapes, (std::vector<DWORD>{SETBREAK, CLRBREAK}));

    // Under RTS/CTS the driver holds RTS: a put has no effect.
    ASSERT_EQ(put(port.get(), "Handshake", Value::i4(2)).hr, S_OK);
    const bool rtsBefore = fake->rtsHigh();
    ASSERT_EQ(put(port.get(), "Rts", Value::boolean(!rtsBefore)).hr, S_OK);
    EXPECT_EQ(fake->rtsHigh(), rtsBefore);

    // Without modem lines (a pseudo-terminal) the port still works; lines read False.
    fake->removeModemLines();
    fake->setModemStatus(MS_CTS_ON);
    EXPECT_FALSE(boolean("Cts"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_FUNCTION);
    EXPECT_TRUE(boolean("Connected"));

    call(port.get(), "Close");
    EXPECT_FALSE(fake->dtrHigh());  // Close drops DTR
}

// The device's failures, scripted: members answer with their failure values, never raise.
TEST(V24PortLinesTest, DeviceFailuresShowAsResults)
{
    testsupport::ConfigHome home;
    auto fake = std::make_shared<zendrik::comm::FakePort>();
    zendrik::comm::FakeRoute route("COM3", fake);
    Module module{ZENDRIK_MODULE_PATH};
    Object port(module.create(CLSID_V24Port));
    auto integer = [&](const char* name) {
        const CallResult r = call(port.get(), name, {}, DISPATCH_PROPERTYGET);
        const VARIANT& v = r.result.get();
        return v.vt == VT_BOOL ? v.boolVal : v.lVal;
    };
    ASSERT_EQ(put(port.get(), "Port", Value::text("COM3")).hr, S_OK);
    ASSERT_EQ(put(port.get(), "ReadTimeout", Value::i4(-1)).hr, S_OK);

    fake->fail(zendrik::comm::CommOp::CreateFile, ERROR_ACCESS_DENIED, 1);
    EXPECT_EQ(call(port.get(), "Open").result.get().boolVal, VARIANT_FALSE);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    ASSERT_EQ(call(port.get(), "Open").result.get().boolVal, VARIANT_TRUE);

    // The read sleeps until the fake's input comes from another thread.
    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    std::thread feeder([&] {
        awaitPolling(self);
        fake->queueInput("fed");
    });
    CallResult fed = call(port.get(), "Read", {Value::i4(3)});
    feeder.join();
    EXPECT_EQ(bytesOf(fed.result), "fed");

    // A write the driver finishes late, after two looks.
    fake->pend(zendrik::comm::CommOp::WriteFile, {2});
    EXPECT_EQ(call(port.get(), "Write", {Value::text("late")}).result.get().lVal, 4);
    EXPECT_EQ(fake->takeOutput(), "late");

    // The device stops answering: lost, and found again with AutoReopen once it answers.
    fake->fail(zendrik::comm::CommOp::ClearCommError, ERROR_GEN_FAILURE);
    EXPECT_EQ(integer("Connected"), VARIANT_FALSE);
    EXPECT_EQ(integer("IsOpen"), VARIANT_TRUE);
    EXPECT_EQ(call(port.get(), "Write", {Value::text("x")}).result.get().lVal, -1);
    EXPECT_EQ(integer("BytesWaiting"), 0);
    fake->clearFailures();
    ASSERT_EQ(put(port.get(), "AutoReopen", Value::boolean(true)).hr, S_OK);
    EXPECT_EQ(integer("Connected"), VARIANT_TRUE);
    EXPECT_TRUE(fake->isOpen());
}

// A network port waits on its socket: the read sleeps until ser2net passes the bytes on, and a
// Telnet command alone (RFC 2217's answers) does not end it.
class V24PortNetworkTest : public ::testing::TestWithParam<testsupport::Ser2netServer::Protocol> {};

TEST_P(V24PortNetworkTest, BytesAndWaitsGoThroughTheSocket)
{
    ASSERT_TRUE(testsupport::Ser2netServer::available()) << "ser2net is not installed (scripts/install-deps.sh installs it)";
    testsupport::ConfigHome home;
    testsupport::PtyPair pty;
    testsupport::Ser2netServer server(pty.devicePath(), GetParam());
    Module module{ZENDRIK_MODULE_PATH};
    Object port(module.create(CLSID_V24Port));
    ASSERT_EQ(put(port.get(), "Port", Value::text(server.url())).hr, S_OK);
    ASSERT_EQ(call(port.get(), "Open").result.get().boolVal, VARIANT_TRUE);
    ASSERT_EQ(put(port.get(), "ReadTimeout", Value::i4(5000)).hr, S_OK);
    const std::string all = allBytes();
    EXPECT_EQ(call(port.get(), "Write", {Value::bytes(all)}).result.get().lVal, 256);
    EXPECT_EQ(pty.receive(256), all);

    const pid_t self = static_cast<pid_t>(syscall(SYS_gettid));
    std::thread answer([&] {
        awaitPolling(self);
        pty.send(all);
    });
    const double before = threadCpuSeconds();
    CallResult r = call(port.get(), "Read", {Value::i4(256)});
    answer.join();
    EXPECT_EQ(bytesOf(r.result), all);
    EXPECT_LT(threadCpuSeconds() - before, 0.05);
    CallResult status = call(port.get(), "ReadStatus", {}, DISPATCH_PROPERTYGET);
    EXPECT_EQ(status.result.get().lVal, 0);

    // The link goes with the server, and comes back with it.
    auto connected = [&] {
        const CallResult r = call(port.get(), "Connected", {}, DISPATCH_PROPERTYGET);
        return r.result.get().boolVal == VARIANT_TRUE;
    };
    server.stop();
    EXPECT_FALSE(connected());
    ASSERT_EQ(put(port.get(), "AutoReopen", Value::boolean(true)).hr, S_OK);
    EXPECT_FALSE(connected());  // nothing listens yet
    ASSERT_TRUE(server.start());
    EXPECT_TRUE(connected());
    EXPECT_EQ(call(port.get(), "Write", {Value::text("back")}).result.get().lVal, 4);
    EXPECT_EQ(pty.receive(4), "back");
}

INSTANTIATE_TEST_SUITE_P(Protocols, V24PortNetworkTest,
                         ::testing::Values(testsupport::Ser2netServer::Protocol::Rfc2217,
                                           testsupport::Ser2netServer::Protocol::Raw));

}  // namespace
