#include "launcher/setup_dlg.h"

#include "launcher/product_resolver.h"
#include "launcher/system_error.h"

#include "platform/base.h"

BEGIN_MESSAGE_MAP(CSetupDlg, CDialog)
    ON_WM_PAINT()
    ON_WM_QUERYDRAGICON()
    ON_BN_CLICKED(IDC_SETUP, OnSetup)
    ON_LBN_SELCHANGE(IDC_PRODUCTS, OnSelchangeProducts)
    ON_LBN_DBLCLK(IDC_PRODUCTS, OnDblclkProducts)
END_MESSAGE_MAP()

CSetupDlg::CSetupDlg(CWnd* parent) : CDialog(IDD, parent), m_hIcon(AfxLoadIconResource(IDR_MAINFRAME)) {}

CSetupDlg::~CSetupDlg()
{
    // The window goes first, while it can still ask for the icon.
    if (GetSafeHwnd())
        DestroyWindow();
    if (m_hIcon)
        DestroyIcon(m_hIcon);
}

void CSetupDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Control(dx, IDC_SETUP, m_btnSetup);
    DDX_Control(dx, IDC_PRODUCTS, m_lbProducts);
    DDX_Text(dx, IDC_INFO, m_strInfo);
}

CString CSetupDlg::GetSetupCommand(CString folder) { return zendrik::launcher::GetSetupCommand(folder); }

CString CSetupDlg::GetProductName(CString folder) { return zendrik::launcher::GetProductName(folder); }

CString CSetupDlg::GetButtonText(CString folder) { return zendrik::launcher::GetButtonText(folder); }

CString CSetupDlg::GetInfoText() { return zendrik::launcher::GetInfoText(); }

BOOL CSetupDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    SetIcon(m_hIcon, TRUE);
    SetIcon(m_hIcon, FALSE);

    // Each product goes into the list as soon as it is found, so a read error part-way
    // leaves the ones before it listed.
    m_astrFolders.RemoveAll();
    zendrik::launcher::ForEachProduct([this](const zendrik::launcher::Product& product) {
        const int entry = m_lbProducts.AddString(product.name);
        m_lbProducts.SetItemData(entry, static_cast<DWORD_PTR>(m_astrFolders.GetSize()));
        m_astrFolders.Add(product.folder);
    });

    m_strInfo = GetInfoText();
    UpdateData(FALSE);
    // Selected from here, so no selection-change notification: the button keeps "&Setup".
    m_lbProducts.SetCurSel(0);
    return TRUE;
}

void CSetupDlg::OnPaint()
{
    if (IsIconic()) {
        CPaintDC dc(this);
        RECT client{};
        GetClientRect(&client);
        zendrik::launcher::DrawMinimisedIcon(dc, client, m_hIcon);
    } else {
        CDialog::OnPaint();
    }
}

HCURSOR CSetupDlg::OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(m_hIcon); }

void CSetupDlg::OnSetup()
{
    // With no selection the list answers LB_ERR, which is no index.
    const auto index = static_cast<INT_PTR>(m_lbProducts.GetItemData(m_lbProducts.GetCurSel()));
    if (index < 0 || index >= m_astrFolders.GetSize())
        return;
    const CString command = GetSetupCommand(m_astrFolders[index]);
    // The path is the program and its only argument; no shell ever sees it.
    if (_spawnl(_P_NOWAIT, command, command, static_cast<const char*>(nullptr)) == -1)
        ShowLastError();
}

void CSetupDlg::OnSelchangeProducts()
{
    const auto index = static_cast<INT_PTR>(m_lbProducts.GetItemData(m_lbProducts.GetCurSel()));
    if (index < 0 || index >= m_astrFolders.GetSize())
        return;
    m_btnSetup.SetWindowText(GetButtonText(m_astrFolders[index]));
}

void CSetupDlg::OnDblclkProducts() { OnSetup(); }

namespace zendrik::launcher {

POINT CentredIconPosition(const RECT& client, int iconWidth, int iconHeight)
{
    return {(client.right - client.left - iconWidth + 1) / 2, (client.bottom - client.top - iconHeight + 1) / 2};
}

void DrawMinimisedIcon(CDC& dc, const RECT& client, HICON icon)
{
    dc.FillSolidRect(&client, GetSysColor(COLOR_3DFACE));
    const POINT at = CentredIconPosition(client, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    dc.DrawIcon(at.x, at.y, icon);
}

}  // namespace zendrik::launcher
