// CWinThread: a thread of the class library with its own message loop. CWinApp is the module's
// main thread object (the thread that ran AfxWinInit).
//
// A user-interface thread is made from its run-time class (AfxBeginThread): the object is
// created by its default constructor, the thread runs InitInstance and, if it returns TRUE,
// Run (the message loop, until WM_QUIT), then ExitInstance. When the thread ends:
//   1. with m_bAutoDelete (the default) the thread object is deleted, on its own thread;
//   2. the windows of this module that the thread still owns are destroyed, with their
//      WM_DESTROY handlers running on the thread;
//   3. the thread's temporary window objects are freed, and m_hThread is signalled.
// m_hThread is an event handle that becomes signalled when the thread has ended (so it can be
// waited for with WaitForSingleObject); keep m_bAutoDelete FALSE to wait on it safely.
#pragma once

#include "classlib/cmdtarget.h"

#include <memory>

class CWnd;
class CException;

constexpr DWORD CREATE_SUSPENDED = 0x00000004;
constexpr int THREAD_PRIORITY_NORMAL = 0;

using AFX_THREADPROC = UINT (*)(LPVOID);

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    // A worker thread that runs `proc(param)` and ends with its result.
    CWinThread(AFX_THREADPROC proc, LPVOID param);
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;
    HANDLE m_hThread = nullptr;
    DWORD m_nThreadID = 0;
    MSG m_msgCur{};

    // Starts the thread (suspended with CREATE_SUSPENDED until ResumeThread). FALSE when the
    // thread cannot be started or was started before.
    BOOL CreateThread(DWORD flags = 0, UINT stackSize = 0, void* security = nullptr);
    DWORD ResumeThread();
    BOOL PostThreadMessage(UINT message, WPARAM wParam, LPARAM lParam);

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop: runs until WM_QUIT, then ExitInstance; returns its result.
    virtual int Run();
    // One message: FALSE at WM_QUIT (or when the queue is gone).
    virtual BOOL PumpMessage();
    // Idle work between messages; `count` counts the calls since the last message. TRUE asks
    // for another call. Frees temporary window objects.
    virtual BOOL OnIdle(LONG count);
    // Gives the target window and its parents (CWnd::PreTranslateMessage) the message first.
    virtual BOOL PreTranslateMessage(MSG* msg);
    // An exception (CException*) from a message handler: deleted; the message's result is -1
    // for WM_CREATE (the creation fails) and 0 otherwise. No message box is shown.
    virtual LRESULT ProcessWndProcException(CException* exception, const MSG* msg);

    CWnd* GetMainWnd() { return m_pMainWnd; }

    struct StartGate;  // shared by the thread, its object and the module's list of threads

protected:
    int m_exitCode = 0;

private:
    void threadMain(std::shared_ptr<StartGate> gate);
    std::shared_ptr<StartGate> m_gate;  // shared with the running thread
    AFX_THREADPROC m_pfnThreadProc = nullptr;
    LPVOID m_pThreadParams = nullptr;
};

// A user-interface thread of the given class (derived from CWinThread, with DECLARE_DYNCREATE).
// Null when the class cannot be created or the thread cannot be started.
CWinThread* AfxBeginThread(CRuntimeClass* threadClass, int priority = THREAD_PRIORITY_NORMAL, UINT stackSize = 0,
                           DWORD flags = 0, void* security = nullptr);
// A worker thread.
CWinThread* AfxBeginThread(AFX_THREADPROC proc, LPVOID param, int priority = THREAD_PRIORITY_NORMAL,
                           UINT stackSize = 0, DWORD flags = 0, void* security = nullptr);

// The thread object of the calling thread; the application object when the thread has none.
CWinThread* AfxGetThread();
