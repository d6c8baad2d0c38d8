// CPortParameterDlg: the parameter dialog over one port object's settings. The same dialog
// and template as CParameterDlg, but a setting without a button (115200 bit/s, a device path)
// is shown with no button of its group selected and stays as it is unless the user picks one.
#pragma once

#include "parameter_dlg.h"

#include <string>

class CPortParameterDlg : public CParameterDlg {
public:
    explicit CPortParameterDlg(CWnd* parent = nullptr);

    void FromPort(const PortSettings& settings, const std::string& port);
    // Changes only what the user picked; `port` becomes "COMn" when a port button was picked.
    void ToPort(PortSettings& settings, std::string& port) const;

protected:
    BOOL OnInitDialog() override;
};
