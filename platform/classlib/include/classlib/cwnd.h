// CWnd: a window object of the class library over a window of the window layer.
//
// A window object is attached to its window when the window is created through it (CreateEx,
// Create, or any creation between AfxHookWindowCreate and AfxUnhookWindowCreate, as dialogs
// do) or later with Attach / SubclassWindow. While attached, the window's messages go through
// the object's WindowProc: OnWndMsg looks for a message-map entry (commands through OnCmdMsg),
// and what no entry handles goes to DefWindowProc (the window's original procedure).
//
// Handle map: one per module. FromHandlePermanent finds attached objects only; FromHandle
// also makes a temporary object for a window without one (owned by the calling thread, freed
// at idle time or when the thread's class-library state ends; never destroys its window).
//
// Threading: a window object is used on the thread that owns its window. DestroyWindow from
// another thread fails and changes nothing, as the window layer does.
#pragma once

#include "classlib/cmdtarget.h"
#include "classlib/cstring.h"
#include "classlib/msgmap.h"

using LPINT = int*;

class CWnd : public CCmdTarget {
    DECLARE_DYNCREATE(CWnd)
public:
    CWnd();
    // Destroys a window that still exists (the derived classes' handlers no longer run then:
    // destroy it earlier to have them run).
    ~CWnd() override;

    HWND m_hWnd = nullptr;
    // Called on an object (a null CWnd* must be checked by the caller).
    HWND GetSafeHwnd() const { return m_hWnd; }
    operator HWND() const { return GetSafeHwnd(); }

    // ---- Handle map.
    static CWnd* PASCAL FromHandle(HWND hwnd);
    static CWnd* PASCAL FromHandlePermanent(HWND hwnd);
    // Ties the object to an existing window (without routing its messages; see
    // SubclassWindow). FALSE when the object already has a window or the window has an object.
    BOOL Attach(HWND hwnd);
    HWND Detach();
    // Attach plus routing: the window's messages now pass through this object's message map,
    // and DefWindowProc reaches the window's original procedure.
    BOOL SubclassWindow(HWND hwnd);
    BOOL SubclassDlgItem(UINT id, CWnd* parent);
    HWND UnsubclassWindow();

    // ---- Creation and destruction.
    virtual BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y,
                          int width, int height, HWND parent, HMENU idOrMenu, LPVOID param = nullptr);
    BOOL CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                  CWnd* parent, UINT id, LPVOID param = nullptr);
    // A child window (WS_CHILD is added).
    virtual BOOL Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent,
                        UINT id, void* context = nullptr);
    virtual BOOL DestroyWindow();
    // Last call after WM_NCDESTROY, with the object already detached: a class whose objects
    // live on the heap deletes itself here.
    virtual void PostNcDestroy();
    // A chance to change the creation values; a null class name gets the library's own
    // window class of the module.
    virtual BOOL PreCreateWindow(CREATESTRUCTA& cs);
    virtual void PreSubclassWindow();

    // ---- Messages.
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    virtual BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result);
    virtual LRESULT DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam);
    // DefWindowProc with the message being handled now.
    LRESULT Default();
    virtual BOOL OnCommand(WPARAM wParam, LPARAM lParam);
    virtual BOOL PreTranslateMessage(MSG* msg);
    LRESULT SendMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;
    BOOL PostMessage(UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const;

    // ---- Default handlers for message-map entries of derived classes.
    void OnPaint() { Default(); }
    void OnDestroy() { Default(); }
    void OnNcDestroy() { Default(); }
    void OnClose() { Default(); }
    void OnSize(UINT, int, int) { Default(); }
    void OnMove(int, int) { Default(); }
    void OnTimer(UINT_PTR) { Default(); }
    void OnShowWindow(BOOL, UINT) { Default(); }
    void OnSysCommand(UINT, LPARAM) { Default(); }
    void OnVScroll(UINT, UINT, CWnd*) { Default(); }
    void OnHScroll(UINT, UINT, CWnd*) { Default(); }
    void OnSetFocus(CWnd*) { Default(); }
    void OnKillFocus(CWnd*) { Default(); }
    void OnChar(UINT, UINT, UINT) { Default(); }
    void OnKeyDown(UINT, UINT, UINT) { Default(); }
    void OnKeyUp(UINT, UINT, UINT) { Default(); }
    int OnCreate(LPCREATESTRUCTA) { return static_cast<int>(Default()); }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(Default()); }

    // ---- The window.
    BOOL IsWindowVisible() const { return ::IsWindowVisible(m_hWnd); }
    BOOL ShowWindow(int command) { return ::ShowWindow(m_hWnd, command); }
    BOOL EnableWindow(BOOL enable = TRUE) { return ::EnableWindow(m_hWnd, enable); }
    BOOL IsWindowEnabled() const { return ::IsWindowEnabled(m_hWnd); }
    BOOL IsIconic() const { return ::IsIconic(m_hWnd); }
    // The window's big (caption bar, task switcher) or small icon; returns the previous one.
    HICON SetIcon(HICON icon, BOOL bigIcon)
    {
        return reinterpret_cast<HICON>(SendMessage(WM_SETICON, bigIcon ? ICON_BIG : ICON_SMALL, reinterpret_cast<LPARAM>(icon)));
    }
    HICON GetIcon(BOOL bigIcon) const
    {
        return reinterpret_cast<HICON>(SendMessage(WM_GETICON, bigIcon ? ICON_BIG : ICON_SMALL, 0));
    }
    CWnd* SetFocus() { return FromHandle(::SetFocus(m_hWnd)); }
    static CWnd* PASCAL GetFocus() { return FromHandle(::GetFocus()); }
    CWnd* GetParent() const { return FromHandle(::GetParent(m_hWnd)); }
    DWORD GetStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_STYLE)); }
    DWORD GetExStyle() const { return static_cast<DWORD>(::GetWindowLongA(m_hWnd, GWL_EXSTYLE)); }
    BOOL ModifyStyle(DWORD remove, DWORD add, UINT flags = 0);
    int GetDlgCtrlID() const { return ::GetDlgCtrlID(m_hWnd); }
    CWnd* GetDlgItem(int id) const { return FromHandle(::GetDlgItem(m_hWnd, id)); }

    void SetWindowText(LPCTSTR text) { ::SetWindowTextA(m_hWnd, text); }
    int GetWindowText(LPTSTR buffer, int size) const { return ::GetWindowTextA(m_hWnd, buffer, size); }
    void GetWindowText(CString& text) const;
    int GetWindowTextLength() const { return ::GetWindowTextLengthA(m_hWnd); }
    void SetDlgItemText(int id, LPCTSTR text) { ::SetDlgItemTextA(m_hWnd, id, text); }
    int GetDlgItemText(int id, CString& text) const;
    LRESULT SendDlgItemMessage(int id, UINT message, WPARAM wParam = 0, LPARAM lParam = 0) const
    {
        return ::SendDlgItemMessageA(m_hWnd, id, message, wParam, lParam);
    }

    void Invalidate(BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, nullptr, erase); }
    void InvalidateRect(LPCRECT rect, BOOL erase = TRUE) { ::InvalidateRect(m_hWnd, rect, erase); }
    void ValidateRect(LPCRECT rect) { ::ValidateRect(m_hWnd, rect); }
    void UpdateWindow() { ::UpdateWindow(m_hWnd); }
    void MoveWindow(int x, int y, int width, int height, BOOL repaint = TRUE)
    {
        ::MoveWindow(m_hWnd, x, y, width, height, repaint);
    }
    void MoveWindow(LPCRECT rect, BOOL repaint = TRUE)
    {
        MoveWindow(rect->left, rect->top, rect->right - rect->left, rect->bottom - rect->top, repaint);
    }
    BOOL SetWindowPos(const CWnd* insertAfter, int x, int y, int cx, int cy, UINT flags)
    {
        return ::SetWindowPos(m_hWnd, insertAfter ? insertAfter->m_hWnd : nullptr, x, y, cx, cy, flags);
    }
    void GetClientRect(LPRECT rect) const { ::GetClientRect(m_hWnd, rect); }
    void GetWindowRect(LPRECT rect) const { ::GetWindowRect(m_hWnd, rect); }
    void ClientToScreen(LPPOINT point) const { ::ClientToScreen(m_hWnd, point); }
    void ScreenToClient(LPPOINT point) const { ::ScreenToClient(m_hWnd, point); }

    int SetScrollPos(int bar, int position, BOOL redraw = TRUE) { return ::SetScrollPos(m_hWnd, bar, position, redraw); }
    int GetScrollPos(int bar) const { return ::GetScrollPos(m_hWnd, bar); }
    void SetScrollRange(int bar, int minimum, int maximum, BOOL redraw = TRUE)
    {
        ::SetScrollRange(m_hWnd, bar, minimum, maximum, redraw);
    }
    void GetScrollRange(int bar, LPINT minimum, LPINT maximum) const;
    BOOL SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw = TRUE);
    // Fills `info` (cbSize and fMask are set here; `mask` says what to read).
    BOOL GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask = SIF_ALL) const;
    void ShowScrollBar(UINT bar, BOOL show = TRUE) { ::ShowScrollBar(m_hWnd, static_cast<int>(bar), show); }

    UINT_PTR SetTimer(UINT_PTR id, UINT elapse, TIMERPROC proc = nullptr) { return ::SetTimer(m_hWnd, id, elapse, proc); }
    BOOL KillTimer(UINT_PTR id) { return ::KillTimer(m_hWnd, id); }

    // The window procedure of every window with a window object of this module.
    static LRESULT CALLBACK WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

protected:
    WNDPROC m_pfnSuper = nullptr;  // the window's procedure before it was routed here

    DECLARE_MESSAGE_MAP()

private:
    friend struct CWndAccess;
    bool m_temporary = false;
};

// Ends the calling thread's class-library window state (temporary objects, a pending creation
// hook). Thread objects call it when their thread ends; AfxWinTerm for the calling thread.
void AfxTermThread();

// Creation hooks: the next window that the calling thread creates is attached to `window` and
// routed through it from its first message on. Unhook returns FALSE when no window was made.
void AfxHookWindowCreate(CWnd* window);
BOOL AfxUnhookWindowCreate();

// The module's own window class for CWnd::Create with no class name (DefWindowProc behind,
// white background, arrow cursor).
LPCTSTR AfxGetDefaultWndClass();

// Frees the calling thread's temporary window objects (FromHandle); their windows stay.
void AfxDeleteTempMap();

// The module's instance handle: the module's load address, as the platform's handles are.
HINSTANCE AfxGetInstanceHandle();
HINSTANCE AfxGetResourceHandle();
