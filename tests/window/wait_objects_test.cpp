// MsgWaitForMultipleObjects over handles of any kind: an object whose descriptor wakes the
// wait before it is signalled is asked again and waited on; queue input, time-outs and
// handles that cannot be waited on give their codes.
#include "platform/base.h"
#include "platform/window.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <poll.h>
#include <unistd.h>

namespace {

// Readable from the start (a pipe with a byte in it), signalled only from the third look on:
// as a network port is, whose socket holds a Telnet command before any data.
class LateObject final : public zendrik::base::KernelObject {
public:
    LateObject()
    {
        if (pipe(m_pipe) == 0 && write(m_pipe[1], "x", 1) != 1)
            m_pipe[0] = -1;
    }
    ~LateObject() override
    {
        close(m_pipe[0]);
        close(m_pipe[1]);
    }
    WaitSource waitSource() override { return {m_pipe[0], POLLIN, -1}; }
    bool checkSignal(SignalUse) override { return ++looks >= 3; }
    std::atomic<int> looks {0};

private:
    int m_pipe[2] = {-1, -1};
};

class Opaque final : public zendrik::base::KernelObject {};

TEST(WaitObjectsTest, AWakeUpWithoutASignalIsWaitedOn)
{
    auto owned = std::make_unique<LateObject>();
    LateObject* late = owned.get();
    HANDLE handles[2] = {CreateEventA(nullptr, FALSE, FALSE, nullptr), zendrik::base::registerHandle(std::move(owned))};
    EXPECT_EQ(MsgWaitForMultipleObjects(2, handles, FALSE, INFINITE, QS_ALLINPUT), WAIT_OBJECT_0 + 1);
    EXPECT_EQ(late->looks, 3);

    // An automatic event is taken by the wait that sees it; the queue's input has its own code.
    SetEvent(handles[0]);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, FALSE, 0, QS_ALLINPUT), WAIT_OBJECT_0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, FALSE, 20, QS_ALLINPUT), static_cast<DWORD>(WAIT_TIMEOUT));
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    EXPECT_EQ(MsgWaitForMultipleObjects(1, handles, FALSE, INFINITE, QS_POSTMESSAGE), WAIT_OBJECT_0 + 1);
    MSG msg;
    EXPECT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));

    HANDLE opaque = zendrik::base::registerHandle(std::make_unique<Opaque>());
    EXPECT_EQ(MsgWaitForMultipleObjects(1, &opaque, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
    HANDLE many[MAXIMUM_WAIT_OBJECTS] = {};
    EXPECT_EQ(MsgWaitForMultipleObjects(MAXIMUM_WAIT_OBJECTS, many, FALSE, 0, QS_ALLINPUT), WAIT_FAILED);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    for (HANDLE h : {handles[0], handles[1], opaque})
        CloseHandle(h);
}

}  // namespace
