// CDialog: templates from the module's resources, modeless and modal runs, the standard OK
// and Cancel handling, and the centring of templates that leave their place open.
#include "classlib/dialog.h"

#include "classlib/msgmap.h"
#include "module_state.h"

#include <string_view>

namespace {

INT_PTR dialogProc(HWND hwnd, UINT message, WPARAM, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        auto* dialog = reinterpret_cast<CDialog*>(lParam);
        return dialog ? dialog->handleInitDialog(hwnd) : TRUE;
    }
    return FALSE;
}

// Centres a top-level dialog on its parent's window, or on the screen without one.
void centre(HWND hwnd, HWND parent)
{
    RECT window{};
    ::GetWindowRect(hwnd, &window);
    RECT area{0, 0, ::GetSystemMetrics(SM_CXSCREEN), ::GetSystemMetrics(SM_CYSCREEN)};
    if (parent && ::IsWindowVisible(parent))
        ::GetWindowRect(::GetAncestor(parent, GA_ROOT), &area);
    const zendrik::window::PixelRect placed = zendrik::window::centreIn(
        window.right - window.left, window.bottom - window.top, area.right - area.left, area.bottom - area.top);
    ::SetWindowPos(hwnd, nullptr, area.left + placed.x, area.top + placed.y, 0, 0,
                   SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

UINT pictureId(LPCSTR text)
{
    if (!text || text[0] != '#')
        return 0;
    UINT id = 0;
    for (const char* p = text + 1; *p >= '0' && *p <= '9'; ++p)
        id = id * 10 + static_cast<UINT>(*p - '0');
    return id;
}

// Picture statics name their bitmap or icon; the module's resources supply it.
void loadPictures(HWND hwnd, const DLGTEMPLATE& dialog)
{
    HWND control = ::GetWindow(hwnd, GW_CHILD);
    for (const DLGITEMTEMPLATE& item : dialog.items) {
        if (!control)
            break;
        const DWORD type = item.style & SS_TYPEMASK;
        if (std::string_view(item.windowClass ? item.windowClass : "") == "STATIC" && pictureId(item.text)) {
            if (type == SS_BITMAP) {
                if (HBITMAP bitmap = AfxLoadBitmapResource(pictureId(item.text)))
                    ::SendMessageA(control, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap));
            } else if (type == SS_ICON) {
                if (HICON icon = AfxLoadIconResource(pictureId(item.text)))
                    ::SendMessageA(control, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon));
            }
        }
        control = ::GetWindow(control, GW_HWNDNEXT);
    }
}

}  // namespace

IMPLEMENT_DYNAMIC(CDialog, CWnd)

BEGIN_MESSAGE_MAP(CDialog, CWnd)
    ON_COMMAND(IDOK, OnOK)
    ON_COMMAND(IDCANCEL, OnCancel)
END_MESSAGE_MAP()

CDialog::CDialog() = default;

CDialog::CDialog(UINT templateId, CWnd* parent) : m_nIDHelp(templateId), m_nIDTemplate(templateId), m_pParentWnd(parent) {}

CDialog::~CDialog()
{
    if (GetSafeHwnd())
        DestroyWindow();
}

BOOL CDialog::Create(UINT templateId, CWnd* parent)
{
    if (templateId)
        m_nIDTemplate = templateId;
    if (parent)
        m_pParentWnd = parent;
    m_template = AfxFindDialogTemplate(m_nIDTemplate);
    if (!m_template || GetSafeHwnd())
        return FALSE;
    AfxHookWindowCreate(this);
    HWND hwnd = ::CreateDialogIndirectParamA(nullptr, m_template, m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr,
                                             dialogProc, reinterpret_cast<LPARAM>(this));
    AfxUnhookWindowCreate();
    if (!hwnd) {
        if (GetSafeHwnd())
            Detach();
        zendrik::classlib::noteMissingDesktop();
        return FALSE;
    }
    return TRUE;
}

INT_PTR CDialog::DoModal()
{
    m_template = AfxFindDialogTemplate(m_nIDTemplate);
    if (!m_template || GetSafeHwnd())
        return -1;
    AfxHookWindowCreate(this);
    const INT_PTR result = ::DialogBoxIndirectParamA(nullptr, m_template, m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr,
                                                     dialogProc, reinterpret_cast<LPARAM>(this));
    AfxUnhookWindowCreate();
    if (GetSafeHwnd() && !::IsWindow(GetSafeHwnd()))
        Detach();
    if (result == -1)
        zendrik::classlib::noteMissingDesktop();
    return result;
}

void CDialog::EndDialog(int result)
{
    if (GetSafeHwnd())
        ::EndDialog(GetSafeHwnd(), result);
}

INT_PTR CDialog::handleInitDialog(HWND hwnd)
{
    if (!GetSafeHwnd() && !SubclassWindow(hwnd))
        return TRUE;
    if (m_template) {
        loadPictures(hwnd, *m_template);
        // A template that leaves its place open (0, 0 and no centring style) is centred, as
        // the class library does for every dialog it creates.
        if (!(m_template->style & (WS_CHILD | DS_CENTER)) && m_template->x == 0 && m_template->y == 0)
            centre(hwnd, m_pParentWnd ? m_pParentWnd->GetSafeHwnd() : nullptr);
    }
    return OnInitDialog();
}

BOOL CDialog::OnInitDialog()
{
    UpdateData(FALSE);
    return TRUE;
}

void CDialog::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

BOOL CDialog::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.failed() ? FALSE : TRUE;
}

void CDialog::DoDataExchange(CDataExchange*) {}
