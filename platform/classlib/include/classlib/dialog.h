// Dialogs of the class library: CDialog on a template of the module's resources, data
// exchange (CDataExchange, DDX_Radio, DDX_Text, DDX_Control), the template lookup by language,
// pictures from the module's resources, and AfxMessageBox.
//
// Templates are found in the resources of the module whose class library is in force (each
// module links its own copy): in the user's language (German for a German locale), else
// English, else any language the module has. A dialog that cannot be created (no template, no
// desktop) makes DoModal return -1 and Create FALSE, without a word.
#pragma once

#include "classlib/cwnd.h"
#include "classlib/resources.h"

#include "platform/dialog.h"

class CDialog;

// The direction and the dialog of one data exchange.
class CDataExchange {
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    BOOL m_bSaveAndValidate;  // TRUE: controls to members; FALSE: members to controls
    CWnd* m_pDlgWnd;

    // The control with `id` (null when the dialog has none).
    HWND PrepareCtrl(int id);
    // Ends a failed exchange: UpdateData reports FALSE.
    void Fail();
    bool failed() const { return m_failed; }

private:
    bool m_failed = false;
};

// A radio group from its first button: the radio buttons up to the next control with the
// group style (or the last control), counted from 0; -1 when none is checked. Writing checks
// the button at `value` and clears the others of the group.
void DDX_Radio(CDataExchange* dx, int firstId, int& value);
void DDX_Text(CDataExchange* dx, int id, CString& value);
// Attaches `control` to the dialog's control `id` the first time.
void DDX_Control(CDataExchange* dx, int id, CWnd& control);

class CDialog : public CWnd {
    DECLARE_DYNAMIC(CDialog)
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    // Destroys a window that still exists.
    ~CDialog() override;

    UINT m_nIDHelp = 0;
    UINT m_nIDTemplate = 0;
    CWnd* m_pParentWnd = nullptr;

    using CWnd::Create;
    // A modeless dialog; FALSE when it cannot be created.
    BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // IDOK, IDCANCEL (or what EndDialog passed), -1 when the dialog cannot be created.
    virtual INT_PTR DoModal();
    // Ends a modal dialog; hides a modeless one, which keeps its window.
    void EndDialog(int result);

    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();

    // Runs DoDataExchange in one direction; FALSE when an exchange failed.
    BOOL UpdateData(BOOL saveAndValidate = TRUE);
    virtual void DoDataExchange(CDataExchange* dx);

    // Called by the dialog procedure; not for use elsewhere.
    INT_PTR handleInitDialog(HWND hwnd);

protected:
    DECLARE_MESSAGE_MAP()

private:
    const DLGTEMPLATE* m_template = nullptr;
};

// The resource kind under which dialog templates are kept.
inline constexpr const char* AFX_RESOURCE_DIALOG = "DIALOG";
// Pictures: a BITMAP (32 bits per pixel, top-down rows) and an icon in the platform's resource
// form (PNG bytes), kept as ResourceData under these kinds.
inline constexpr const char* AFX_RESOURCE_BITMAP = "BITMAP";
inline constexpr const char* AFX_RESOURCE_ICON = "ICON";

// Adds a template to the calling module's resources (the table keeps the pointer).
void AfxAddDialogTemplate(UINT id, LANGID language, const DLGTEMPLATE& dialog);
// The module's template with `id` in the user's language, else English, else any; or null.
const DLGTEMPLATE* AfxFindDialogTemplate(UINT id);
// The module's pictures, or null when it has none with that id. The caller owns the handle.
HBITMAP AfxLoadBitmapResource(UINT id);
HICON AfxLoadIconResource(UINT id);
