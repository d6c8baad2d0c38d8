#include "classlib/cwinthread.h"

#include "classlib/cwinapp.h"
#include "classlib/cwnd.h"
#include "classlib/exception.h"
#include "module_state.h"
#include "thread_state.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

namespace zendrik::classlib {
namespace {
thread_local CWinThread* t_currentThread = nullptr;
}  // namespace

CWinThread* currentThread() { return t_currentThread; }
void setCurrentThread(CWinThread* thread) { t_currentThread = thread; }

}  // namespace zendrik::classlib

using zendrik::classlib::moduleState;

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

// Holds a new thread until its creator has seen it start (and, when suspended, until resumed);
// at the end, the owner takes the mutex before closing the handle that the thread signals.
struct CWinThread::StartGate {
    std::mutex mutex;
    std::condition_variable changed;
    bool started = false;
    bool released = false;
    bool ended = false;  // the end is signalled: what is left runs no longer than a return
};

namespace {

// The module's threads, kept joinable: a thread that signalled its end still returns through
// this module's code, so the module must not be unloaded under it. Finished threads are
// joined when the next one starts and, last, when the module goes (this object's destructor
// runs in its unload, before its code is unmapped); a host that unloads the library right
// after a monitor closed would otherwise crash in the thread's last instructions.
class ModuleThreads {
public:
    using Gate = std::shared_ptr<CWinThread::StartGate>;

    void add(std::thread thread, Gate gate)
    {
        std::lock_guard lock(m_mutex);
        m_threads.push_back({ std::move(thread), std::move(gate) });
    }

    void joinEnded()
    {
        std::vector<std::thread> ended;
        {
            std::lock_guard lock(m_mutex);
            std::erase_if(m_threads, [&](Entry& entry) {
                std::lock_guard gateLock(entry.gate->mutex);
                if (!entry.gate->ended)
                    return false;
                ended.push_back(std::move(entry.thread));
                return true;
            });
        }
        for (std::thread& thread : ended)
            thread.join();
    }

    ~ModuleThreads()
    {
        // A thread may still be on its way out (a monitor whose window the user closed ends
        // its loop after the channel let it go): give it a moment to finish. One that still
        // works after that was left running by its host, which unloads the library anyway.
        for (Entry& entry : m_threads) {
            std::unique_lock gateLock(entry.gate->mutex);
            const bool ended = entry.gate->changed.wait_for(gateLock, std::chrono::seconds(5), [&] { return entry.gate->ended; });
            gateLock.unlock();
            if (ended)
                entry.thread.join();
            else
                entry.thread.detach();
        }
    }

private:
    struct Entry {
        std::thread thread;
        Gate gate;
    };
    std::mutex m_mutex;
    std::vector<Entry> m_threads;
};

ModuleThreads& moduleThreads()
{
    static ModuleThreads threads;
    return threads;
}

}  // namespace

CWinThread::CWinThread() = default;

CWinThread::CWinThread(AFX_THREADPROC proc, LPVOID param) : m_pfnThreadProc(proc), m_pThreadParams(param) {}

CWinThread::~CWinThread()
{
    if (zendrik::classlib::currentThread() == this)
        zendrik::classlib::setCurrentThread(nullptr);
    if (m_gate) {
        std::lock_guard lock(m_gate->mutex);  // the thread has finished signalling its end
    }
    if (m_hThread)
        CloseHandle(m_hThread);
}

BOOL CWinThread::CreateThread(DWORD flags, UINT, void*)
{
    if (m_gate)
        return FALSE;
    m_hThread = CreateEventA(nullptr, TRUE, FALSE, nullptr);
    if (!m_hThread)
        return FALSE;
    try {
        m_gate = std::make_shared<StartGate>();
        m_gate->released = !(flags & CREATE_SUSPENDED);
        moduleThreads().joinEnded();
        moduleThreads().add(std::thread(&CWinThread::threadMain, this, m_gate), m_gate);
    } catch (const std::exception&) {
        CloseHandle(m_hThread);
        m_hThread = nullptr;
        m_gate.reset();
        return FALSE;
    }
    std::unique_lock lock(m_gate->mutex);
    m_gate->changed.wait(lock, [this] { return m_gate->started; });
    return TRUE;
}

DWORD CWinThread::ResumeThread()
{
    if (!m_gate)
        return static_cast<DWORD>(-1);
    std::lock_guard lock(m_gate->mutex);
    const DWORD previous = m_gate->released ? 0 : 1;
    m_gate->released = true;
    m_gate->changed.notify_all();
    return previous;
}

BOOL CWinThread::PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam)
{
    return ::PostThreadMessageA(m_nThreadID, message, wParam, lParam);
}

namespace {

// Destroys the windows of this module that the calling thread still owns, so their handlers
// run on their own thread before it goes (a parent takes its children with it).
void destroyThreadWindows()
{
    std::vector<HWND> owned;
    {
        auto& state = moduleState();
        std::lock_guard lock(state.windowMutex);
        for (const auto& [hwnd, window] : state.windows)
            if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
                owned.push_back(hwnd);
    }
    for (HWND hwnd : owned)
        if (IsWindow(hwnd) && (!GetParent(hwnd) || !IsWindow(GetParent(hwnd))))
            DestroyWindow(hwnd);
    for (HWND hwnd : owned)
        if (IsWindow(hwnd))
            DestroyWindow(hwnd);
}

}  // namespace

void CWinThread::threadMain(std::shared_ptr<StartGate> gate)
{
    zendrik::classlib::setCurrentThread(this);
    m_nThreadID = GetCurrentThreadId();
    {
        std::unique_lock lock(gate->mutex);
        gate->started = true;
        gate->changed.notify_all();
        gate->changed.wait(lock, [gate] { return gate->released; });
    }
    int result = 0;
    try {
        if (m_pfnThreadProc)
            result = static_cast<int>(m_pfnThreadProc(m_pThreadParams));
        else if (InitInstance())
            result = Run();
        else
            result = ExitInstance();
    } catch (...) {
        result = -1;  // nothing leaves a thread of the library
    }
    m_exitCode = result;
    const bool autoDelete = m_bAutoDelete;
    const HANDLE ended = m_hThread;
    if (autoDelete) {
        m_hThread = nullptr;  // kept to signal the end; closed below
        delete this;
    }
    zendrik::classlib::setCurrentThread(nullptr);
    destroyThreadWindows();
    AfxTermThread();
    // Last: an owner waiting on the handle may delete a kept object as soon as it is signalled.
    {
        std::lock_guard lock(gate->mutex);
        SetEvent(ended);
        gate->ended = true;
        gate->changed.notify_all();
    }
    if (autoDelete)
        CloseHandle(ended);
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return m_exitCode; }

int CWinThread::Run()
{
    bool idle = true;
    LONG idleCount = 0;
    for (;;) {
        while (idle && !::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE))
            if (!OnIdle(idleCount++))
                idle = false;
        do {
            if (!PumpMessage())
                return ExitInstance();
            if (m_msgCur.message != WM_PAINT && m_msgCur.message != WM_TIMER) {
                idle = true;
                idleCount = 0;
            }
        } while (::PeekMessageA(&m_msgCur, nullptr, 0, 0, PM_NOREMOVE));
    }
}

BOOL CWinThread::PumpMessage()
{
    const BOOL got = ::GetMessageA(&m_msgCur, nullptr, 0, 0);
    if (got == 0 || got == -1) {
        if (got == 0)
            m_exitCode = static_cast<int>(m_msgCur.wParam);
        return FALSE;
    }
    if (!PreTranslateMessage(&m_msgCur)) {
        ::TranslateMessage(&m_msgCur);
        ::DispatchMessageA(&m_msgCur);
    }
    return TRUE;
}

BOOL CWinThread::OnIdle(LONG count)
{
    if (count >= 1)
        AfxDeleteTempMap();
    return count < 1;
}

BOOL CWinThread::PreTranslateMessage(MSG* msg)
{
    for (HWND hwnd = msg->hwnd; hwnd; hwnd = ::GetParent(hwnd))
        if (CWnd* window = CWnd::FromHandlePermanent(hwnd); window && window->PreTranslateMessage(msg))
            return TRUE;
    return FALSE;
}

LRESULT CWinThread::ProcessWndProcException(CException* exception, const MSG* msg)
{
    if (exception)
        exception->Delete();
    if (msg && msg->message == WM_PAINT)
        ::ValidateRect(msg->hwnd, nullptr);  // or the window would be asked to paint for ever
    return msg && msg->message == WM_CREATE ? -1 : 0;
}

CWinThread* AfxGetThread()
{
    CWinThread* thread = zendrik::classlib::currentThread();
    return thread ? thread : AfxGetApp();
}

CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int, UINT stackSize, DWORD flags, void* security)
{
    if (!threadClass || !threadClass->IsDerivedFrom(RUNTIME_CLASS(CWinThread)))
        return nullptr;
    auto* thread = static_cast<CWinThread*>(threadClass->CreateObject());
    if (!thread)
        return nullptr;
    if (!thread->CreateThread(flags, stackSize, security)) {
        delete thread;
        return nullptr;
    }
    return thread;
}

CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int, UINT stackSize, DWORD flags, void* security)
{
    if (!proc)
        return nullptr;
    CWinThread* thread = nullptr;
    try {
        thread = new CWinThread(proc, param);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    if (!thread->CreateThread(flags, stackSize, security)) {
        delete thread;
        return nullptr;
    }
    return thread;
}
