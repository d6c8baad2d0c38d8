#include "v24auto3.h"

#include "class_ids.h"

IMPLEMENT_DYNCREATE(CV24Auto3, CV24Auto2)

BEGIN_MESSAGE_MAP(CV24Auto3, CV24Auto2)
END_MESSAGE_MAP()

BEGIN_DISPATCH_MAP(CV24Auto3, CV24Auto2)
    DISP_FUNCTION(CV24Auto3, "ExtMsgBoxOpen", ExtMsgBoxOpen, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Auto3, "ExtMsgBoxClose", ExtMsgBoxClose, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(CV24Auto3, "ExtMsgBoxSetCaption", ExtMsgBoxSetCaption, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CV24Auto3, "ExtMsgBoxSetText1", ExtMsgBoxSetText1, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CV24Auto3, "ExtMsgBoxSetText2", ExtMsgBoxSetText2, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CV24Auto3, "ExtMsgBoxSetCancelButton", ExtMsgBoxSetCancelButton, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CV24Auto3, "ExtMsgBoxSetDefButton", ExtMsgBoxSetDefButton, VT_EMPTY, VTS_BSTR)
    DISP_FUNCTION(CV24Auto3, "IsExtMsgBoxButtonDef", IsExtMsgBoxButtonDef, VT_BOOL, VTS_NONE)
    DISP_FUNCTION(CV24Auto3, "IsExtMsgBoxButton", IsExtMsgBoxButton, VT_BOOL, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(CV24Auto3, CV24Auto2)
    INTERFACE_PART(CV24Auto3, zendrik::server::DIID_IV24Auto3, Dispatch)
END_INTERFACE_MAP()

CV24Auto3::CV24Auto3()
{
    m_extMsgBoxOpen = FALSE;
    EnableAutomation();
    AfxOleLockApp();
}

CV24Auto3::~CV24Auto3() { AfxOleUnlockApp(); }

void CV24Auto3::ExtMsgBoxOpen()
{
    if (m_extMsgBoxOpen)
        return;
    m_extMsgBox.Open(m_extMsgBoxText1, m_extMsgBoxText2, m_extMsgBoxCancelText, m_extMsgBoxDefText,
                     m_extMsgBoxCaption);
    m_extMsgBoxOpen = TRUE;  // also when the window could not be made: Close must come first
}

void CV24Auto3::ExtMsgBoxClose()
{
    // The latches stay: a click not yet polled is still reported after the next open.
    if (m_extMsgBoxOpen)
        m_extMsgBox.DestroyWindow();
    m_extMsgBoxOpen = FALSE;
}

void CV24Auto3::ExtMsgBoxSetCaption(LPCTSTR text) { m_extMsgBoxCaption = text; }

void CV24Auto3::ExtMsgBoxSetText1(LPCTSTR text) { m_extMsgBoxText1 = text; }

void CV24Auto3::ExtMsgBoxSetText2(LPCTSTR text) { m_extMsgBoxText2 = text; }

void CV24Auto3::ExtMsgBoxSetCancelButton(LPCTSTR text) { m_extMsgBoxCancelText = text; }

void CV24Auto3::ExtMsgBoxSetDefButton(LPCTSTR text) { m_extMsgBoxDefText = text; }

BOOL CV24Auto3::IsExtMsgBoxButtonDef() { return m_extMsgBoxOpen ? m_extMsgBox.TakeDefPressed() : FALSE; }

BOOL CV24Auto3::IsExtMsgBoxButton() { return m_extMsgBoxOpen ? m_extMsgBox.TakeCancelPressed() : FALSE; }
