#include "platform/base.h"
#include "test_support.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

using zendrik::base::Event;
using zendrik::base::liveHandleCount;

struct Handle {
    HANDLE h;
    explicit Handle(HANDLE handle) : h(handle) {}
    ~Handle() { CloseHandle(h); }
};

TEST(Handles, TableOwnsObjectsAndRefusesStaleOnes)
{
    struct Counted : zendrik::base::KernelObject {
        std::atomic<int>* alive;
        explicit Counted(std::atomic<int>* a) : alive(a) { ++*alive; }
        ~Counted() override { --*alive; }
    };
    std::atomic<int> alive = 0;
    std::size_t before = liveHandleCount();
    HANDLE h = zendrik::base::registerHandle(std::make_unique<Counted>(&alive));
    ASSERT_NE(h, nullptr);
    ASSERT_NE(h, INVALID_HANDLE_VALUE);
    EXPECT_EQ(liveHandleCount(), before + 1);
    EXPECT_NE(zendrik::base::handleAs<Counted>(h), nullptr);
    SetLastError(0);
    EXPECT_EQ(zendrik::base::handleAs<Event>(h), nullptr) << "another kind of object";
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);

    EXPECT_TRUE(CloseHandle(h));
    EXPECT_EQ(alive, 0);
    EXPECT_EQ(liveHandleCount(), before);
    for (HANDLE stale : { h, HANDLE(nullptr), INVALID_HANDLE_VALUE }) {
        SetLastError(0);
        EXPECT_FALSE(CloseHandle(stale));
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_EQ(zendrik::base::objectOf(stale), nullptr);
        EXPECT_EQ(WaitForSingleObject(stale, 0), WAIT_FAILED);
    }
    HANDLE next = zendrik::base::registerHandle(std::make_unique<Counted>(&alive));
    EXPECT_NE(next, h) << "handle values are not reused";
    // Values near a live handle, and addresses, name nothing.
    const auto value = reinterpret_cast<std::uintptr_t>(next);
    for (std::uintptr_t foreign : { value + 1, value + 4, value + (std::uintptr_t{1} << 22), value - (std::uintptr_t{1} << 22),
                                    reinterpret_cast<std::uintptr_t>(&alive), ~std::uintptr_t{3} }) {
        SCOPED_TRACE(foreign);
        SetLastError(0);
        EXPECT_EQ(zendrik::base::objectOf(reinterpret_cast<HANDLE>(foreign)), nullptr);
        EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
        EXPECT_FALSE(CloseHandle(reinterpret_cast<HANDLE>(foreign)));
    }
    EXPECT_NE(zendrik::base::objectOf(next), nullptr);
    CloseHandle(next);
}

// Lookups take no lock: one thread looks up a live handle and a closed one while another
// registers and closes handles, reusing their slots (the thread sanitizer watches).
TEST(Handles, LookupsRaceWithRegisteringAndClosing)
{
    struct Plain : zendrik::base::KernelObject {};
    HANDLE live = zendrik::base::registerHandle(std::make_unique<Plain>());
    HANDLE closed = zendrik::base::registerHandle(std::make_unique<Plain>());
    CloseHandle(closed);
    std::atomic<bool> done = false;
    std::thread churn([&] {
        for (int i = 0; i < 20000; ++i)
            CloseHandle(zendrik::base::registerHandle(std::make_unique<Plain>()));
        done = true;
    });
    int wrong = 0;
    while (!done) {
        wrong += zendrik::base::objectOf(live) == nullptr;
        wrong += zendrik::base::objectOf(closed) != nullptr;
    }
    churn.join();
    EXPECT_EQ(wrong, 0);
    CloseHandle(live);
}

TEST(Events, ManualAndAutomaticReset)
{
    const struct { BOOL manual; BOOL initial; DWORD first; DWORD second; } rows[] = {
        { TRUE, TRUE, WAIT_OBJECT_0, WAIT_OBJECT_0 },
        { FALSE, TRUE, WAIT_OBJECT_0, WAIT_TIMEOUT },
        { TRUE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT },
        { FALSE, FALSE, WAIT_TIMEOUT, WAIT_TIMEOUT },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(testing::Message() << "manual " << row.manual << " initial " << row.initial);
        Handle e(CreateEventA(nullptr, row.manual, row.initial, nullptr));
        ASSERT_NE(e.h, nullptr);
        EXPECT_EQ(WaitForSingleObject(e.h, 0), row.first);
        EXPECT_EQ(WaitForSingleObject(e.h, 0), row.second);
        EXPECT_TRUE(SetEvent(e.h));
        EXPECT_TRUE(SetEvent(e.h)) << "setting twice is still one signal";
        EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_OBJECT_0);
        EXPECT_EQ(WaitForSingleObject(e.h, 0), row.manual ? WAIT_OBJECT_0 : WAIT_TIMEOUT);
        EXPECT_TRUE(ResetEvent(e.h));
        EXPECT_TRUE(ResetEvent(e.h));
        EXPECT_EQ(WaitForSingleObject(e.h, 0), WAIT_TIMEOUT);
    }
}

TEST(Events, DescriptorIsPollableAndClosedWithTheHandle)
{
    HANDLE h = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    Event* event = zendrik::base::handleAs<Event>(h);
    ASSERT_NE(event, nullptr);
    pollfd p { event->fd(), POLLIN, 0 };
    EXPECT_EQ(poll(&p, 1, 0), 0);
    SetEvent(h);
    EXPECT_EQ(poll(&p, 1, 0), 1);
    int fd = event->fd();
    CloseHandle(h);
    EXPECT_EQ(fcntl(fd, F_GETFD), -1) << "the eventfd went with the handle";
}

TEST(Events, WaitTimesOutAndWakesOnSetFromAnotherThread)
{
    Handle e(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(WaitForSingleObject(e.h, 30), WAIT_TIMEOUT);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(30));

    // Set once this thread sleeps in its wait, so the set is what wakes it.
    const pid_t waiter = gettid();
    std::thread setter([&] {
        testsupport::waitUntil([&] { return testsupport::threadState(waiter) == 'S'; });
        SetEvent(e.h);
    });
    EXPECT_EQ(WaitForSingleObject(e.h, INFINITE), WAIT_OBJECT_0);
    setter.join();
}

TEST(Events, AutomaticEventReleasesOneWaiterPerSet)
{
    Handle e(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    std::atomic<int> woken = 0;
    std::atomic<pid_t> waiters[2] = {0, 0};
    auto waiter = [&](int n) {
        waiters[n] = gettid();
        if (WaitForSingleObject(e.h, 2000) == WAIT_OBJECT_0)
            ++woken;
    };
    std::thread a(waiter, 0);
    std::thread b(waiter, 1);
    SetEvent(e.h);
    testsupport::waitUntil([&] { return woken != 0; });
    // A wake-up from that set has made its thread run by now, so the other one seen asleep
    // (and the woken one gone or running) shows the set released one waiter only.
    testsupport::waitUntil([&] {
        return (testsupport::threadState(waiters[0]) == 'S') != (testsupport::threadState(waiters[1]) == 'S');
    });
    EXPECT_EQ(woken, 1);
    SetEvent(e.h);
    a.join();
    b.join();
    EXPECT_EQ(woken, 2);
}

TEST(Clock, TickCountAdvancesWithSleep)
{
    DWORD start = GetTickCount();
    Sleep(25);
    EXPECT_GE(GetTickCount() - start, 25u);
}

}  // namespace
