// CWinThread: a thread of the class library with its own message loop. CWinApp is the module's
// main thread object.
#pragma once

#include "classlib/cmdtarget.h"

class CWnd;

class CWinThread : public CCmdTarget {
    DECLARE_DYNAMIC(CWinThread)
public:
    CWinThread();
    ~CWinThread() override;

    CWnd* m_pMainWnd = nullptr;
    BOOL m_bAutoDelete = TRUE;

    virtual BOOL InitInstance();
    virtual int ExitInstance();
    // The message loop: runs until WM_QUIT, then ExitInstance; returns its result.
    virtual int Run();

    CWnd* GetMainWnd() { return m_pMainWnd; }

protected:
    int m_exitCode = 0;
};

// The thread object of the calling thread; the application object when the thread has none.
CWinThread* AfxGetThread();
