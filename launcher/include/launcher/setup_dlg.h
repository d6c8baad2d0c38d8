// CSetupDlg: the launcher's dialog (template 102). It lists the products found in the current
// directory, shows the information text, and starts the chosen product's installer as a child
// process that it neither waits for nor keeps. What it shows comes from the resolvers of
// launcher/product_resolver.h; the dialog only displays it.
//
// Errors: a failed start is reported with the platform's text for the last error
// (ShowLastError). A read error of the medium (CFileException) is not caught here: the class
// library's message handling stops the handler, shows its error box and keeps the dialog open.
#pragma once

#include "classlib/carray.h"
#include "classlib/controls.h"
#include "classlib/dc.h"
#include "classlib/dialog.h"
#include "launcher/setup_resource_ids.h"

class CSetupDlg : public CDialog {
public:
    explicit CSetupDlg(CWnd* parent = nullptr);
    ~CSetupDlg() override;

    enum { IDD = IDD_SETUP_DIALOG };

    CButton m_btnSetup;
    CListBox m_lbProducts;
    CString m_strInfo;
    HICON m_hIcon;
    CStringArray m_astrFolders;

    CString GetSetupCommand(CString folder);
    CString GetProductName(CString folder);
    CString GetButtonText(CString folder);
    CString GetInfoText();

protected:
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;

    void OnPaint();
    HCURSOR OnQueryDragIcon();
    void OnSetup();
    void OnSelchangeProducts();
    void OnDblclkProducts();

    DECLARE_MESSAGE_MAP()
};

namespace zendrik::launcher {

// Where an icon stands centred in a client area, rounded as the platform's dialogs round it.
POINT CentredIconPosition(const RECT& client, int iconWidth, int iconHeight);
// The picture of a minimised dialog: the icon background erased, the icon centred.
void DrawMinimisedIcon(CDC& dc, const RECT& client, HICON icon);

}  // namespace zendrik::launcher
