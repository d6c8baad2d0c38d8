// CV24Auto2: "Zendrik.V24Auto2", a CV24Auto whose simple message box takes a second line
// while it is shown.
#pragma once

#include "v24auto.h"

class CV24Auto2 : public CV24Auto {
    DECLARE_DYNCREATE(CV24Auto2)
public:
    CV24Auto2();
    ~CV24Auto2() override;

protected:
    void MsgBoxSetText(LPCTSTR text);

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
    DECLARE_OLECREATE(CV24Auto2)
};
