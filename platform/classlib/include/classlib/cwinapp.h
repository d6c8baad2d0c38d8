// CWinApp: the module's one application object, its name and its private profile.
#pragma once

#include "classlib/cstring.h"
#include "classlib/cwinthread.h"

#include <string>

class CWinApp : public CWinThread {
    DECLARE_DYNAMIC(CWinApp)
public:
    // Without a name the application is named after the module's file (without extension).
    explicit CWinApp(LPCTSTR appName = nullptr);
    ~CWinApp() override;

    // Owned by the application object; do not free or reassign them.
    LPCTSTR m_pszAppName = nullptr;
    LPCTSTR m_pszExeName = nullptr;      // the module's file name without extension
    LPCTSTR m_pszProfileName = nullptr;  // "<file name>.ini", kept in the configuration folder
    LPCTSTR m_pszRegistryKey = nullptr;  // never set: profiles are always INI files here
    LPTSTR m_lpCmdLine = nullptr;        // a program's arguments after its name, blank-separated
    int m_nCmdShow = 1;                  // SW_SHOWNORMAL

    BOOL InitInstance() override;
    int ExitInstance() override;
    // An exception that a message handler let through: its error box (ReportError), then the
    // thread's handling (deleted; -1 for WM_CREATE).
    LRESULT ProcessWndProcException(CException* exception, const MSG* msg) override;

    // The 3-D look of controls is the only look here: nothing to switch on.
    BOOL Enable3dControlsStatic() { return TRUE; }
    // The default handler of the help command (ID_HELP): there is no help file to show.
    void OnHelp();

    UINT GetProfileInt(LPCTSTR section, LPCTSTR entry, int defaultValue);
    BOOL WriteProfileInt(LPCTSTR section, LPCTSTR entry, int value);
    // A null default reads as the empty string.
    CString GetProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR defaultValue = nullptr);
    // A null value removes the entry; a null entry removes the whole section.
    BOOL WriteProfileString(LPCTSTR section, LPCTSTR entry, LPCTSTR value);

    // Called by AfxWinInit: a string resource AFX_IDS_APP_TITLE names an application that was
    // constructed without a name.
    void SetCurrentHandles();
    // Called by AfxWinMain with the program's arguments.
    void SetCommandLine(int argc, char** argv);

private:
    std::string m_appName;
    std::string m_exeName;
    std::string m_profileName;
    std::string m_commandLine;
    bool m_nameGiven = false;
};

// The class library's standard help command.
constexpr UINT ID_HELP = 0xE146;

// The string resource that names an application constructed without a name.
constexpr UINT AFX_IDS_APP_TITLE = 0xE000;

CWinApp* AfxGetApp();
LPCTSTR AfxGetAppName();

// A message box with the application's name as caption; returns the button chosen (IDOK, ...).
// Declared here, defined by the dialog part of the library. `type` takes the MB_ flags.
int AfxMessageBox(LPCTSTR text, UINT type = 0, UINT helpId = 0);
int AfxMessageBox(UINT promptId, UINT type = 0, UINT helpId = UINT(-1));
