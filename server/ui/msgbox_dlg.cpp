#include "msgbox_dlg.h"

#include "dialog_templates.h"

namespace {

// Sets a control's text when the control exists, an empty text included.
void setItemText(CWnd& dialog, int id, const CString& text)
{
    if (HWND control = ::GetDlgItem(dialog.GetSafeHwnd(), id))
        ::SetWindowTextA(control, text);
}

}  // namespace

CMsgBoxDlg::CMsgBoxDlg() : CDialog(IDD_MSGBOX, nullptr) { zendrik::server::registerDialogTemplates(); }

CMsgBoxDlg::~CMsgBoxDlg() = default;

BOOL CMsgBoxDlg::Open(CString message, CString cancelText, CString caption)
{
    // A Cancel from an earlier showing that nobody read is forgotten.
    m_cancelPressed = FALSE;
    if (!Create(IDD_MSGBOX, nullptr))
        return FALSE;
    setItemText(*this, IDC_MSGBOX_MESSAGE, message);
    setItemText(*this, IDCANCEL, cancelText);
    ::SetWindowTextA(GetSafeHwnd(), caption);
    ::ShowWindow(GetSafeHwnd(), SW_SHOW);
    return TRUE;
}

void CMsgBoxDlg::SetText(CString text)
{
    if (GetSafeHwnd())
        setItemText(*this, IDC_MSGBOX_TEXT, text);
}

BOOL CMsgBoxDlg::TakeCancelPressed()
{
    const BOOL pressed = m_cancelPressed;
    m_cancelPressed = FALSE;
    return pressed;
}

void CMsgBoxDlg::OnCancel()
{
    m_cancelPressed = TRUE;
    CDialog::OnCancel();
}

BEGIN_MESSAGE_MAP(CExtMsgBoxDlg, CDialog)
    ON_BN_CLICKED(IDC_EXTMSGBOX_DEFBUTTON, OnDefButton)
END_MESSAGE_MAP()

CExtMsgBoxDlg::CExtMsgBoxDlg() : CDialog(IDD_EXTMSGBOX, nullptr) { zendrik::server::registerDialogTemplates(); }

CExtMsgBoxDlg::~CExtMsgBoxDlg() = default;

BOOL CExtMsgBoxDlg::Open(CString text1, CString text2, CString cancelText, CString defText, CString caption)
{
    // The latches stay: a click that was not read before the box was closed is still reported.
    if (!Create(IDD_EXTMSGBOX, nullptr))
        return FALSE;
    if (!text1.IsEmpty())
        setItemText(*this, IDC_EXTMSGBOX_TEXT1, text1);
    if (!text2.IsEmpty())
        setItemText(*this, IDC_EXTMSGBOX_TEXT2, text2);
    setItemText(*this, IDCANCEL, cancelText);
    setItemText(*this, IDC_EXTMSGBOX_DEFBUTTON, defText);
    ::SetWindowTextA(GetSafeHwnd(), caption);
    ::ShowWindow(GetSafeHwnd(), SW_SHOW);
    return TRUE;
}

BOOL CExtMsgBoxDlg::TakeDefPressed()
{
    const BOOL pressed = m_defPressed;
    m_defPressed = FALSE;
    return pressed;
}

BOOL CExtMsgBoxDlg::TakeCancelPressed()
{
    const BOOL pressed = m_cancelPressed;
    m_cancelPressed = FALSE;
    return pressed;
}

void CExtMsgBoxDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_EXTMSGBOX_TEXT1, m_text1);
    DDX_Text(dx, IDC_EXTMSGBOX_TEXT2, m_text2);
}

void CExtMsgBoxDlg::OnCancel()
{
    m_cancelPressed = TRUE;
    CDialog::OnCancel();
}

void CExtMsgBoxDlg::OnDefButton() { m_defPressed = TRUE; }
