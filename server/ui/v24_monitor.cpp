#include "v24_monitor.h"

IMPLEMENT_DYNCREATE(CV24Monitor, CWinThread)

BEGIN_MESSAGE_MAP(CV24Monitor, CWinThread)
END_MESSAGE_MAP()

CV24Monitor::CV24Monitor() = default;

CV24Monitor::~CV24Monitor()
{
    m_wnd.ForgetChannel();
    m_wnd.DestroyWindow();
}

BOOL CV24Monitor::InitInstance() { return TRUE; }

int CV24Monitor::ExitInstance() { return CWinThread::ExitInstance(); }
