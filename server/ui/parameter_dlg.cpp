#include "parameter_dlg.h"

#include "dialog_templates.h"
#include "parameter_mapping.h"
#include "serial/port_settings.h"

using zendrik::ui::ParameterIndices;

namespace {

ParameterIndices indicesOf(const CParameterDlg& d)
{
    return {d.m_baudIndex,      d.m_dataBitsIndex, d.m_parityIndex, d.m_portIndex,
            d.m_handshakeIndex, d.m_stopBitsIndex, d.m_rxQueueSize, d.m_txQueueSize};
}

void assign(CParameterDlg& d, const ParameterIndices& i)
{
    d.m_baudIndex = i.baud;
    d.m_dataBitsIndex = i.dataBits;
    d.m_parityIndex = i.parity;
    d.m_portIndex = i.port;
    d.m_handshakeIndex = i.handshake;
    d.m_stopBitsIndex = i.stopBits;
    d.m_rxQueueSize = i.rxQueueSize;
    d.m_txQueueSize = i.txQueueSize;
}

}  // namespace

BEGIN_MESSAGE_MAP(CParameterDlg, CDialog)
END_MESSAGE_MAP()

CParameterDlg::CParameterDlg(CWnd* parent) : CDialog(IDD_PARAMETER, parent)
{
    zendrik::server::registerDialogTemplates();
}

CParameterDlg::~CParameterDlg() = default;

void CParameterDlg::FromSettings(const PortSettings& settings) { assign(*this, zendrik::ui::indicesFromSettings(settings)); }

PortSettings& CParameterDlg::ToSettings(PortSettings& settings) const
{
    zendrik::ui::settingsFromIndices(indicesOf(*this), settings);
    return settings;
}

void CParameterDlg::CheckRanges()
{
    ParameterIndices indices = indicesOf(*this);
    zendrik::ui::applyRangeCheck(indices);
    assign(*this, indices);
}

void CParameterDlg::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Radio(dx, IDC_BAUD_110, m_baudIndex);
    DDX_Radio(dx, IDC_DATABITS_7, m_dataBitsIndex);
    DDX_Radio(dx, IDC_PARITY_NONE, m_parityIndex);
    DDX_Radio(dx, IDC_PORT_COM1, m_portIndex);
    DDX_Radio(dx, IDC_HANDSHAKE_NONE, m_handshakeIndex);
    DDX_Radio(dx, IDC_STOPBITS_1, m_stopBitsIndex);
}

BOOL CParameterDlg::OnInitDialog()
{
    CheckRanges();
    CDialog::OnInitDialog();
    return TRUE;  // the focus goes to the first tab stop, OK
}
