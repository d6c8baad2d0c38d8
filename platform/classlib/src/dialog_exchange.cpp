// Data exchange between a dialog's members and its controls.
#include "classlib/dialog.h"

CDataExchange::CDataExchange(CWnd* dialog, BOOL saveAndValidate)
    : m_bSaveAndValidate(saveAndValidate), m_pDlgWnd(dialog)
{
}

HWND CDataExchange::PrepareCtrl(int id)
{
    return m_pDlgWnd ? ::GetDlgItem(m_pDlgWnd->GetSafeHwnd(), id) : nullptr;
}

void CDataExchange::Fail() { m_failed = true; }

void DDX_Radio(CDataExchange* dx, int firstId, int& value)
{
    HWND first = dx->PrepareCtrl(firstId);
    if (!first) {
        dx->Fail();
        return;
    }
    if (dx->m_bSaveAndValidate)
        value = -1;
    int index = 0;
    for (HWND control = first; control; control = ::GetWindow(control, GW_HWNDNEXT)) {
        if (control != first && (::GetWindowLongA(control, GWL_STYLE) & WS_GROUP))
            break;
        if (!(::SendMessageA(control, WM_GETDLGCODE, 0, 0) & DLGC_RADIOBUTTON))
            continue;  // push buttons inside a group do not count
        if (dx->m_bSaveAndValidate) {
            if (value < 0 && ::SendMessageA(control, BM_GETCHECK, 0, 0) == BST_CHECKED)
                value = index;
        } else {
            ::SendMessageA(control, BM_SETCHECK, index == value ? BST_CHECKED : BST_UNCHECKED, 0);
        }
        ++index;
    }
}

void DDX_Text(CDataExchange* dx, int id, CString& value)
{
    HWND control = dx->PrepareCtrl(id);
    if (!control) {
        dx->Fail();
        return;
    }
    if (dx->m_bSaveAndValidate) {
        const int length = ::GetWindowTextLengthA(control);
        std::string text(static_cast<std::size_t>(length > 0 ? length : 0) + 1, '\0');
        const int copied = ::GetWindowTextA(control, text.data(), static_cast<int>(text.size()));
        value = CString(text.c_str(), copied > 0 ? copied : 0);
    } else {
        ::SetWindowTextA(control, value);
    }
}

void DDX_Control(CDataExchange* dx, int id, CWnd& control)
{
    if (control.GetSafeHwnd())
        return;
    HWND hwnd = dx->PrepareCtrl(id);
    if (!hwnd || !control.SubclassWindow(hwnd))
        dx->Fail();
}
