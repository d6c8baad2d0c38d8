#include "v24auto2.h"

#include "class_ids.h"

IMPLEMENT_DYNCREATE(CV24Auto2, CV24Auto)

BEGIN_MESSAGE_MAP(CV24Auto2, CV24Auto)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CV24Auto2, CV24Auto)
    DISP_FUNCTION(CV24Auto2, "MsgBoxSetText", MsgBoxSetText, VT_EMPTY, VTS_BSTR)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CV24Auto2, CV24Auto)
    INTERFACE_PART(CV24Auto2, zendrik::server::DIID_IV24Auto2, Dispatch)
END_INTERFACE_MAP()

CV24Auto2::CV24Auto2()
{
    EnableAutomation();
    AfxOleLockApp();
}

CV24Auto2::~CV24Auto2() { AfxOleUnlockApp(); }

void CV24Auto2::MsgBoxSetText(LPCTSTR text)
{
    // Not kept for a later open: the second line belongs to the box that is showing.
    if (m_msgBoxOpen)
        m_msgBox.SetText(text);
}
