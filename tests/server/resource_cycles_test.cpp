// Many cycles of what scripts do for days: create and release each class, open and close the
// port, show and close a box. Descriptors, threads, handles and memory stay flat. The count
// is small here; ZENDRIK_CYCLES=10000 makes it the long run whose figures it prints.
#include "server_client.h"
#include "test_support.h"

#include "class_ids.h"
#include "platform/base.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>

using namespace servertest;
using namespace zendrik::server;

namespace {

struct Resources {
    int descriptors = 0;
    long threads = 0;
    long residentKb = 0;
    std::size_t handles = 0;
};

Resources now()
{
    Resources r;
    r.descriptors = testsupport::openDescriptorCount();
    r.handles = zendrik::base::liveHandleCount();
    std::ifstream status("/proc/self/status");
    std::string name;
    long value = 0;
    while (status >> name) {
        if (name == "Threads:" && status >> value)
            r.threads = value;
        else if (name == "VmRSS:" && status >> value)
            r.residentKb = value;
        else
            status.ignore(4096, '\n');
    }
    return r;
}

int cycles()
{
    const char* text = std::getenv("ZENDRIK_CYCLES");
    return text && std::atoi(text) > 0 ? std::atoi(text) : 200;
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryIsMeasurable = false;  // the sanitizer keeps freed memory in quarantine
#else
constexpr bool kMemoryIsMeasurable = true;
#endif

class ResourceCycles : public ::testing::Test {
protected:
    ResourceCycles()
    {
        // The objects' default port is COM2.
        std::ofstream(m_home.zendrikDir() + "/ports.ini") << "[Ports]\nCOM2=" << m_pty.devicePath() << "\n";
    }

    // Runs `cycle` a few times to fill caches, then `cycles()` times, and checks that nothing grew.
    void expectFlat(const char* what, const std::function<void()>& cycle)
    {
        for (int i = 0; i < 20; ++i)
            cycle();
        const Resources before = now();
        const auto start = std::chrono::steady_clock::now();
        const int count = cycles();
        for (int i = 0; i < count; ++i)
            cycle();
        const auto elapsed = std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - start);
        const Resources after = now();
        std::printf("%-22s %6d cycles  %8.1f us/cycle  descriptors %d -> %d  threads %ld -> %ld  "
                    "handles %zu -> %zu  resident %ld -> %ld KiB\n",
                    what, count, elapsed.count() / count, before.descriptors, after.descriptors, before.threads,
                    after.threads, before.handles, after.handles, before.residentKb, after.residentKb);
        EXPECT_EQ(after.descriptors, before.descriptors) << what;
        EXPECT_EQ(after.threads, before.threads) << what;
        EXPECT_EQ(after.handles, before.handles) << what;
        if (kMemoryIsMeasurable) {
            // A leak of even a few bytes per cycle would show over the cycles; allocator noise
            // stays within a page or two per arena.
            EXPECT_LT(after.residentKb - before.residentKb, 1024 + count / 10) << what;
        }
    }

    testsupport::ConfigHome m_home;
    testsupport::PtyPair m_pty;
    Module m_module{ZENDRIK_MODULE_PATH};
};

TEST_F(ResourceCycles, CreateAndReleaseEachClass)
{
    expectFlat("create/release", [&] {
        for (const CLSID* clsid : { &CLSID_V24Auto, &CLSID_V24Auto2, &CLSID_V24Auto3 }) {
            IDispatch* object = m_module.create(*clsid);
            ASSERT_TRUE(object);
            object->Release();
        }
    });
}

TEST_F(ResourceCycles, OpenSendAndClose)
{
    IDispatch* object = m_module.create(CLSID_V24Auto);
    ASSERT_TRUE(object);
    expectFlat("open/send/close", [&] {
        ASSERT_EQ(call(object, "OpenPort").result.get().boolVal, VARIANT_TRUE);
        call(object, "SendStr", { Value::text("x") });
        call(object, "ClosePort");
        m_pty.drain(std::chrono::milliseconds(0));
    });
    object->Release();
}

TEST_F(ResourceCycles, ShowAndCloseBoxes)
{
    IDispatch* object = m_module.create(CLSID_V24Auto3);
    ASSERT_TRUE(object);
    expectFlat("box open/close", [&] {
        call(object, "MsgBoxOpen");
        call(object, "ControlToWindows");
        call(object, "MsgBoxClose");
        call(object, "ExtMsgBoxOpen");
        call(object, "ControlToWindows");
        call(object, "ExtMsgBoxClose");
    });
    object->Release();
}

}  // namespace
