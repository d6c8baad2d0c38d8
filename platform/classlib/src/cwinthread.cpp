#include "classlib/cwinthread.h"

#include "classlib/cwinapp.h"
#include "thread_state.h"

namespace zendrik::classlib {
namespace {
thread_local CWinThread* t_currentThread = nullptr;
}  // namespace

CWinThread* currentThread() { return t_currentThread; }
void setCurrentThread(CWinThread* thread) { t_currentThread = thread; }

}  // namespace zendrik::classlib

IMPLEMENT_DYNAMIC(CWinThread, CCmdTarget)

CWinThread::CWinThread() = default;

CWinThread::~CWinThread()
{
    if (zendrik::classlib::currentThread() == this)
        zendrik::classlib::setCurrentThread(nullptr);
}

BOOL CWinThread::InitInstance() { return FALSE; }

int CWinThread::ExitInstance() { return m_exitCode; }

int CWinThread::Run() { return ExitInstance(); }

CWinThread* AfxGetThread()
{
    CWinThread* thread = zendrik::classlib::currentThread();
    return thread ? thread : AfxGetApp();
}
