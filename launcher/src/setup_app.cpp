#include "launcher/setup_app.h"

#include "launcher/setup_dlg.h"

BEGIN_MESSAGE_MAP(CSetupApp, CWinApp)
    ON_COMMAND(ID_HELP, CWinApp::OnHelp)
END_MESSAGE_MAP()

CSetupApp::CSetupApp() = default;

CSetupApp::~CSetupApp() = default;

BOOL CSetupApp::InitInstance()
{
    Enable3dControlsStatic();
    CSetupDlg dlg;
    m_pMainWnd = &dlg;
    dlg.DoModal();
    // The dialog object goes with this function; the application must not keep it.
    m_pMainWnd = nullptr;
    // FALSE ends the program instead of starting the application's message loop.
    return FALSE;
}
