#include "classlib/cwinapp.h"

#include "classlib/exception.h"

#include "module_state.h"

#include "platform/base.h"
#include "platform/dialog.h"

#include <charconv>
#include <vector>

using zendrik::classlib::moduleState;

IMPLEMENT_DYNAMIC(CWinApp, CWinThread)

CWinApp::CWinApp(LPCTSTR appName)
{
    // One application object per module; a second one would silently take over the profile.
    ZCL_EXPECTS(moduleState().app == nullptr);
    moduleState().app = this;
    m_exeName = zendrik::base::moduleAppName(zendrik::classlib::moduleAnchor());
    m_nameGiven = appName != nullptr;
    m_appName = appName ? appName : m_exeName;
    m_profileName = m_exeName + ".ini";
    m_pszAppName = m_appName.c_str();
    m_pszExeName = m_exeName.c_str();
    m_pszProfileName = m_profileName.c_str();
    m_lpCmdLine = m_commandLine.data();
}

CWinApp::~CWinApp()
{
    if (moduleState().app == this)
        moduleState().app = nullptr;
}

void CWinApp::SetCurrentHandles()
{
    CString title;
    if (!m_nameGiven && title.LoadString(AFX_IDS_APP_TITLE)) {
        m_appName = title.GetString();
        m_pszAppName = m_appName.c_str();
    }
}

BOOL CWinApp::InitInstance() { return TRUE; }

int CWinApp::ExitInstance() { return m_exitCode; }

LRESULT CWinApp::ProcessWndProcException(CException* exception, const MSG* msg)
{
    if (exception)
        exception->ReportError(MB_ICONEXCLAMATION);
    return CWinThread::ProcessWndProcException(exception, msg);
}

void CWinApp::OnHelp() {}

UINT CWinApp::GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue)
{
    return GetPrivateProfileIntA(section, entry, defaultValue, m_pszProfileName);
}

BOOL CWinApp::WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value)
{
    char text[16];
    *std::to_chars(text, text + sizeof text - 1, value).ptr = '\0';
    return WritePrivateProfileStringA(section, entry, text, m_pszProfileName);
}

CString CWinApp::GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue)
{
    if (!defaultValue)
        defaultValue = "";
    // A value that fills the buffer may have been cut: read again with more room.
    for (DWORD size = 4096;; size *= 2) {
        std::vector<char> buffer(size);
        const DWORD length = GetPrivateProfileStringA(section, entry, defaultValue, buffer.data(), size, m_pszProfileName);
        if (length + 1 < size || size >= (1u << 24))
            return CString(buffer.data(), static_cast<int>(length));
    }
}

BOOL CWinApp::WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value)
{
    return WritePrivateProfileStringA(section, entry, value, m_pszProfileName);
}

CWinApp* AfxGetApp() { return moduleState().app; }

LPCTSTR AfxGetAppName()
{
    CWinApp* app = AfxGetApp();
    return app ? app->m_pszAppName : nullptr;
}

void CWinApp::SetCommandLine(int argc, char** argv)
{
    m_commandLine.clear();
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            m_commandLine += ' ';
        m_commandLine += argv[i];
    }
    m_lpCmdLine = m_commandLine.data();
}
