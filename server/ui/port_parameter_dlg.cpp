#include "port_parameter_dlg.h"

#include "parameter_mapping.h"
#include "serial/port_settings.h"

#include "platform/comm.h"

CPortParameterDlg::CPortParameterDlg(CWnd* parent) : CParameterDlg(parent) {}

void CPortParameterDlg::FromPort(const PortSettings& settings, const std::string& port)
{
    const zendrik::ui::ParameterIndices i =
        zendrik::ui::exactIndicesFromSettings(settings, zendrik::comm::comPortNumber(port));
    m_baudIndex = i.baud;
    m_dataBitsIndex = i.dataBits;
    m_parityIndex = i.parity;
    m_portIndex = i.port;
    m_handshakeIndex = i.handshake;
    m_stopBitsIndex = i.stopBits;
    m_rxQueueSize = i.rxQueueSize;
    m_txQueueSize = i.txQueueSize;
}

void CPortParameterDlg::ToPort(PortSettings& settings, std::string& port) const
{
    const zendrik::ui::ParameterIndices i {m_baudIndex, m_dataBitsIndex, m_parityIndex, m_portIndex,
                                          m_handshakeIndex, m_stopBitsIndex, m_rxQueueSize, m_txQueueSize};
    int number = zendrik::comm::comPortNumber(port);
    const int before = number;
    zendrik::ui::applySelectedIndices(i, settings, number);
    if (number != before)
        port = "COM" + std::to_string(number);
}

// No range check: an index of -1 stands for a value without a button and must stay -1.
BOOL CPortParameterDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    return TRUE;
}
