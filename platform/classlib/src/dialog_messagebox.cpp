// AfxMessageBox: the platform's message box with the application's name as its title.
#include "classlib/cwinapp.h"
#include "classlib/dialog.h"

int AfxMessageBox(LPCTSTR text, UINT type, UINT)
{
    // Without an icon of its own the box gets the one that fits its buttons.
    if ((type & MB_ICONMASK) == 0)
        type |= (type & MB_TYPEMASK) == MB_YESNO ? MB_ICONQUESTION : MB_ICONEXCLAMATION;
    CWinApp* app = AfxGetApp();
    HWND owner = app && app->m_pMainWnd ? app->m_pMainWnd->GetSafeHwnd() : nullptr;
    if (owner && !::IsWindowVisible(owner))
        owner = nullptr;
    return ::MessageBoxA(owner, text, AfxGetAppName(), type);
}

int AfxMessageBox(UINT promptId, UINT type, UINT helpId)
{
    const std::string* text = zendrik::classlib::moduleResources().findString(promptId);
    return AfxMessageBox(text ? text->c_str() : "", type, helpId);
}
