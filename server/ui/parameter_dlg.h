// CParameterDlg: the modal dialog in which the user picks the serial port's parameters, one
// radio group each. It reads and writes only its members; the caller moves a PortSettings
// record in (FromSettings) and out (ToSettings). The queue sizes pass through unshown.
#pragma once

#include "classlib/dialog.h"

struct PortSettings;

class CParameterDlg : public CDialog {
public:
    explicit CParameterDlg(CWnd* parent = nullptr);
    ~CParameterDlg() override;

    INT m_baudIndex = 6;
    INT m_dataBitsIndex = 1;
    INT m_parityIndex = 0;
    INT m_portIndex = 0;
    INT m_handshakeIndex = 0;
    INT m_stopBitsIndex = 0;
    INT m_rxQueueSize = 1024;
    INT m_txQueueSize = 1024;

    void FromSettings(const PortSettings& settings);
    PortSettings& ToSettings(PortSettings& settings) const;
    // The range check that OnInitDialog applies before the members reach the controls.
    void CheckRanges();

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
};
