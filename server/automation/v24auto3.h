// CV24Auto3: "Zendrik.V24Auto3", a CV24Auto2 with a second, independent box that has two
// text lines, a default button and a Cancel button, each reported to the script separately.
#pragma once

#include "v24auto2.h"

class CV24Auto3 : public CV24Auto2 {
    DECLARE_DYNCREATE(CV24Auto3)
public:
    CV24Auto3();
    ~CV24Auto3() override;

protected:
    void ExtMsgBoxOpen();
    void ExtMsgBoxClose();
    void ExtMsgBoxSetCaption(LPCTSTR text);
    void ExtMsgBoxSetText1(LPCTSTR text);
    void ExtMsgBoxSetText2(LPCTSTR text);
    void ExtMsgBoxSetCancelButton(LPCTSTR text);
    void ExtMsgBoxSetDefButton(LPCTSTR text);
    BOOL IsExtMsgBoxButtonDef();
    BOOL IsExtMsgBoxButton();

    BOOL m_extMsgBoxOpen;
    CExtMsgBoxDlg m_extMsgBox;
    CString m_extMsgBoxText1;
    CString m_extMsgBoxText2;
    CString m_extMsgBoxCancelText;
    CString m_extMsgBoxDefText;
    CString m_extMsgBoxCaption;

    DECLARE_MESSAGE_MAP()
    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
    DECLARE_OLECREATE(CV24Auto3)
};
