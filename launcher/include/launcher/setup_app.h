// CSetupApp: the setup program's application object. InitInstance runs the launcher dialog
// modally and returns FALSE, so the program ends when the dialog closes; installers that were
// started keep running.
#pragma once

#include "classlib/cwinapp.h"

class CSetupApp : public CWinApp {
public:
    CSetupApp();
    ~CSetupApp() override;

    BOOL InitInstance() override;

    DECLARE_MESSAGE_MAP()
};
