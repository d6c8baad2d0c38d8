// CServerApp: the library's one application object. It has no name of its own, so the
// application, and with it the profile file, is named after the library's file.
#pragma once

#include "classlib/classlib.h"

class CServerApp : public CWinApp {
public:
    CServerApp();

    // Marks every class factory of the library as available; never fails.
    BOOL InitInstance() override;
    int ExitInstance() override;
};
