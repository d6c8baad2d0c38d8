// CV24Monitor: the user-interface thread class of the traffic monitor. Its object holds the
// monitor window; it is created by its run-time class ("CV24Monitor") and creates nothing
// itself: whoever sets up a monitor creates the window and attaches it to a channel
// (monitor_attach.h).
#pragma once

#include "monitor_wnd.h"

#include "classlib/cwinthread.h"

class CV24Monitor : public CWinThread {
    DECLARE_DYNCREATE(CV24Monitor)
public:
    CV24Monitor();
    // Forgets the channel first, so destroying the window from here never calls back into it.
    ~CV24Monitor() override;

    BOOL InitInstance() override;
    int ExitInstance() override;

    CMonitorWnd m_wnd;

protected:
    DECLARE_MESSAGE_MAP()
};
