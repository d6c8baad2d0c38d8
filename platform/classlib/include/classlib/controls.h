// The standard controls as class-library objects: thin CWnd wrappers that send the controls'
// messages. A dialog attaches them to its controls with DDX_Control.
#pragma once

#include "classlib/cwnd.h"

#include "platform/dialog.h"

class CButton : public CWnd {
    DECLARE_DYNAMIC(CButton)
public:
    CButton() = default;
    ~CButton() override;

    int GetCheck() const { return static_cast<int>(::SendMessageA(GetSafeHwnd(), BM_GETCHECK, 0, 0)); }
    void SetCheck(int check) { ::SendMessageA(GetSafeHwnd(), BM_SETCHECK, static_cast<WPARAM>(check), 0); }
    UINT GetState() const { return static_cast<UINT>(::SendMessageA(GetSafeHwnd(), BM_GETSTATE, 0, 0)); }
    void SetState(BOOL highlight) { ::SendMessageA(GetSafeHwnd(), BM_SETSTATE, static_cast<WPARAM>(highlight), 0); }
    UINT GetButtonStyle() const { return static_cast<UINT>(::GetWindowLongA(GetSafeHwnd(), GWL_STYLE)) & 0xFFFF; }
    void SetButtonStyle(UINT style, BOOL redraw = TRUE)
    {
        ::SendMessageA(GetSafeHwnd(), BM_SETSTYLE, style, static_cast<LPARAM>(redraw));
    }
};

class CListBox : public CWnd {
    DECLARE_DYNAMIC(CListBox)
public:
    CListBox() = default;
    ~CListBox() override;

    int AddString(LPCTSTR text) { return send(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text)); }
    int InsertString(int index, LPCTSTR text) { return send(LB_INSERTSTRING, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text)); }
    int DeleteString(UINT index) { return send(LB_DELETESTRING, index, 0); }
    void ResetContent() { send(LB_RESETCONTENT, 0, 0); }
    int GetCount() const { return send(LB_GETCOUNT, 0, 0); }
    // LB_ERR (-1) when nothing is selected.
    int GetCurSel() const { return send(LB_GETCURSEL, 0, 0); }
    // Selects without notifying the parent; -1 clears the selection.
    int SetCurSel(int index) { return send(LB_SETCURSEL, static_cast<WPARAM>(index), 0); }
    DWORD_PTR GetItemData(int index) const
    {
        return static_cast<DWORD_PTR>(::SendMessageA(GetSafeHwnd(), LB_GETITEMDATA, static_cast<WPARAM>(index), 0));
    }
    int SetItemData(int index, DWORD_PTR data)
    {
        return send(LB_SETITEMDATA, static_cast<WPARAM>(index), static_cast<LPARAM>(data));
    }
    int GetTextLen(int index) const { return send(LB_GETTEXTLEN, static_cast<WPARAM>(index), 0); }
    void GetText(int index, CString& text) const;
    int GetTopIndex() const { return send(LB_GETTOPINDEX, 0, 0); }
    int SetTopIndex(int index) { return send(LB_SETTOPINDEX, static_cast<WPARAM>(index), 0); }
    BOOL SetTabStops(int count, const int* stops)
    {
        return send(LB_SETTABSTOPS, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(stops));
    }

private:
    int send(UINT message, WPARAM wParam, LPARAM lParam) const
    {
        return static_cast<int>(::SendMessageA(GetSafeHwnd(), message, wParam, lParam));
    }
};

class CStatic : public CWnd {
    DECLARE_DYNAMIC(CStatic)
public:
    CStatic() = default;
    ~CStatic() override;

    HBITMAP SetBitmap(HBITMAP bitmap)
    {
        return reinterpret_cast<HBITMAP>(::SendMessageA(GetSafeHwnd(), STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(bitmap)));
    }
    HICON SetIcon(HICON icon)
    {
        return reinterpret_cast<HICON>(::SendMessageA(GetSafeHwnd(), STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(icon)));
    }
};

class CEdit : public CWnd {
    DECLARE_DYNAMIC(CEdit)
public:
    CEdit() = default;
    ~CEdit() override;

    int GetLineCount() const { return static_cast<int>(::SendMessageA(GetSafeHwnd(), EM_GETLINECOUNT, 0, 0)); }
    int GetFirstVisibleLine() const { return static_cast<int>(::SendMessageA(GetSafeHwnd(), EM_GETFIRSTVISIBLELINE, 0, 0)); }
    void LineScroll(int lines, int chars = 0)
    {
        ::SendMessageA(GetSafeHwnd(), EM_LINESCROLL, static_cast<WPARAM>(chars), static_cast<LPARAM>(lines));
    }
    BOOL SetReadOnly(BOOL readOnly = TRUE)
    {
        return static_cast<BOOL>(::SendMessageA(GetSafeHwnd(), EM_SETREADONLY, static_cast<WPARAM>(readOnly), 0));
    }
};
