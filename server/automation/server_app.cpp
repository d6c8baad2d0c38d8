#include "server_app.h"

CServerApp::CServerApp() : CWinApp(nullptr) {}

BOOL CServerApp::InitInstance()
{
    COleObjectFactory::RegisterAll();
    return TRUE;
}

int CServerApp::ExitInstance() { return CWinApp::ExitInstance(); }
