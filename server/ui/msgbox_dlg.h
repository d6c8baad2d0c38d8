// The script message boxes: modeless, polled. A button press sets a latch that the owner reads
// and clears; Cancel (button 2, or the close box) hides the box, which keeps its window until
// the owner destroys it.
#pragma once

#include "classlib/dialog.h"

// Template 129: a message line, a second line the script may change while the box is shown,
// and a Cancel button.
class CMsgBoxDlg : public CDialog {
public:
    CMsgBoxDlg();
    ~CMsgBoxDlg() override;

    BOOL m_cancelPressed = FALSE;

    BOOL Open(CString message, CString cancelText, CString caption);
    void SetText(CString text);
    BOOL TakeCancelPressed();

protected:
    void OnCancel() override;
};

// Template 130: two text lines, a default button and a Cancel button, each latched on its own.
class CExtMsgBoxDlg : public CDialog {
public:
    CExtMsgBoxDlg();
    ~CExtMsgBoxDlg() override;

    CString m_text1;
    CString m_text2;
    BOOL m_defPressed = FALSE;
    BOOL m_cancelPressed = FALSE;

    BOOL Open(CString text1, CString text2, CString cancelText, CString defText, CString caption);
    BOOL TakeDefPressed();
    BOOL TakeCancelPressed();

protected:
    DECLARE_MESSAGE_MAP()
    void DoDataExchange(CDataExchange* dx) override;
    void OnCancel() override;
    void OnDefButton();
};
