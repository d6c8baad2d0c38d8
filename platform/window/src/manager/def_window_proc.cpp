// The default window procedure: text, close, painting, the non-client area and activation.
#include "manager/core.h"
#include "manager/nonclient.h"
#include "manager/placement.h"
#include "model/frame_layout.h"
#include "model/presenter.h"

#include <algorithm>
#include <cstring>

namespace zendrik::window {

namespace {

// Supplies the fallback behaviour for messages that a window's own procedure does not handle
// itself. DefWindowProcA switches on the message and passes much of the work to helpers; those
// that read or change a window take the state lock, look it up by handle and return a neutral
// value if it has gone. The lock is released before the presenter is told of a change. Closing
// travels in steps that a procedure can intercept: SC_CLOSE leads to WM_CLOSE, and WM_CLOSE leads
// to DestroyWindow.
LRESULT setText(HWND hwnd, LPCSTR text)
{
    Lock lock = lockState();
    Window* w = findWindow(hwnd);
    if (!w)
        return FALSE;
    w->text = text ? text : "";
    // WS_CAPTION is made of two style bits, so both are compared; a plain non-zero test would also
    // accept a window that has just a border.
    if ((w->style & WS_CAPTION) == WS_CAPTION)
        invalidateFrameLocked(*w);
    const bool topLevel = !w->isChild() && !w->messageOnly;
    lock.unlock();
    if (topLevel)
        notifyPresenter(hwnd);  // a display shows the title in its own frame
    return TRUE;
}

// WM_SETICON keeps the icons for the display's frame and task bar; WM_GETICON gives them back.
LRESULT swapIcon(HWND hwnd, WPARAM which, HICON icon, bool set)
{
    Lock lock = lockState();
    Window* w = findWindow(hwnd);
    if (!w)
        return 0;
    // Any value other than ICON_BIG selects the small icon.
    HICON& slot = which == ICON_BIG ? w->bigIcon : w->smallIcon;
    HICON old = slot;
    if (!set)
        return reinterpret_cast<LRESULT>(old);
    slot = icon;
    const bool topLevel = !w->isChild() && !w->messageOnly;
    lock.unlock();
    // Setting the same icon again changes nothing on screen, so the presenter is not disturbed.
    if (topLevel && old != icon)
        notifyPresenter(hwnd);
    return reinterpret_cast<LRESULT>(old);
}

// The size counts the terminator: "Window" with size 6 is copied as "Windo", and 5 is returned.
// Size 0 is turned away first because size - 1 would wrap to a huge unsigned value.
LRESULT getText(HWND hwnd, WPARAM size, LPSTR buffer)
{
    if (!buffer || size == 0)
        return 0;
    Lock lock = lockState();
    Window* w = findWindow(hwnd);
    if (!w) {
        buffer[0] = '\0';
        return 0;
    }
    std::size_t n = std::min<std::size_t>(w->text.size(), size - 1);
    std::memcpy(buffer, w->text.data(), n);
    buffer[n] = '\0';
    return static_cast<LRESULT>(n);
}

// The terminator is not counted, so a buffer for WM_GETTEXT needs one byte more than this.
LRESULT textLength(HWND hwnd)
{
    Lock lock = lockState();
    Window* w = findWindow(hwnd);
    return w ? static_cast<LRESULT>(w->text.size()) : 0;
}

LRESULT hitTest(HWND hwnd, LPARAM lParam)
{
    Lock lock = lockState();
    Window* w = findWindow(hwnd);
    if (!w)
        return HTNOWHERE;
    POINT o = windowOriginOnScreen(*w);
    // The message carries screen coordinates, while the frame layout starts at the window's own
    // corner. With the window at (100, 50), a mouse at (110, 55) becomes (10, 5). The macros keep
    // the sign, which matters for positions left of or above the screen origin.
    POINT p { GET_X_LPARAM(lParam) - o.x, GET_Y_LPARAM(lParam) - o.y };
    return hitTestFrame(layoutOf(*w), w->style, p);
}

HBRUSH classBackground(HWND hwnd)
{
    Lock lock = lockState();
    Window* w = findWindow(hwnd);
    return w ? w->windowClass->background : nullptr;
}

void setActiveLook(HWND hwnd, bool active)
{
    Lock lock = lockState();
    if (Window* w = findWindow(hwnd)) {
        w->active = active;
        invalidateFrameLocked(*w);
    }
}

// Edit fields and list boxes get the window colours, other controls the button face. The text
// background and the returned brush use the same colour index, so text blends into the area
// painted behind it.
LRESULT controlColour(HDC dc, UINT message)
{
    bool field = message == WM_CTLCOLOREDIT || message == WM_CTLCOLORLISTBOX;
    int background = field ? COLOR_WINDOW : COLOR_BTNFACE;
    SetTextColor(dc, GetSysColor(field ? COLOR_WINDOWTEXT : COLOR_BTNTEXT));
    SetBkColor(dc, GetSysColor(background));
    return reinterpret_cast<LRESULT>(GetSysColorBrush(background));
}

}  // namespace

}  // namespace zendrik::window

using namespace zendrik::window;

LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_NCCREATE: {
        auto* cs = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        if (cs && cs->lpszName && !IS_INTRESOURCE(cs->lpszName))
            setText(hwnd, cs->lpszName);
        // CreateWindowExA takes a zero answer as a refusal, so this must be non-zero for creation
        // to go on.
        return TRUE;
    }
    case WM_SETTEXT:
        return setText(hwnd, reinterpret_cast<LPCSTR>(lParam));
    case WM_SETICON:
        return swapIcon(hwnd, wParam, reinterpret_cast<HICON>(lParam), true);
    case WM_GETICON:
        return swapIcon(hwnd, wParam, nullptr, false);
    case WM_GETTEXT:
        return getText(hwnd, wParam, reinterpret_cast<LPSTR>(lParam));
    case WM_GETTEXTLENGTH:
        return textLength(hwnd);
    case WM_CLOSE:
        DestroyWindow(hwnd);
        return 0;
    case WM_SYSCOMMAND:
        // The low four bits of a system command are reserved for the system, so 0xF063 still
        // counts as SC_CLOSE, which is 0xF060.
        if ((wParam & 0xFFF0) == SC_CLOSE)
            SendMessageA(hwnd, WM_CLOSE, 0, 0);
        return 0;
    case WM_PAINT: {
        PAINTSTRUCT ps;
        // Nothing is drawn, but the begin and end pair marks the window as painted; without it
        // WM_PAINT would keep coming.
        if (BeginPaint(hwnd, &ps))
            EndPaint(hwnd, &ps);
        return 0;
    }
    case WM_ERASEBKGND: {
        HBRUSH brush = classBackground(hwnd);
        // Zero reports that the background was not erased, leaving that to the painting code.
        if (!brush)
            return 0;
        RECT client;
        GetClientRect(hwnd, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, brush);
        return 1;
    }
    case WM_NCPAINT:
        paintNonClient(hwnd);
        return 0;
    case WM_NCHITTEST:
        return hitTest(hwnd, lParam);
    case WM_NCLBUTTONDOWN:
        if (wParam == static_cast<WPARAM>(HTCLOSE))
            trackCloseBox(hwnd);
        else if (wParam == static_cast<WPARAM>(HTVSCROLL) || wParam == static_cast<WPARAM>(HTHSCROLL))
            trackScrollBar(hwnd, wParam == static_cast<WPARAM>(HTVSCROLL) ? SB_VERT : SB_HORZ,
                           POINT { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) });
        return 0;
    case WM_NCACTIVATE:
        setActiveLook(hwnd, wParam != FALSE);
        // TRUE lets the change of activation proceed.
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            HWND focus = GetFocus();
            // Focus that already lies inside this top-level window is left alone, so activation
            // does not pull it away from a child control.
            if (!focus || GetAncestor(focus, GA_ROOT) != hwnd)
                SetFocus(hwnd);
        }
        return 0;
    case WM_MOUSEACTIVATE: {
        // A child asks its parent first, and a non-zero answer from there wins. If each level uses
        // this default, the question climbs to the top-level window.
        if (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD) {
            HWND parent = GetParent(hwnd);
            LRESULT asked = parent ? SendMessageA(parent, WM_MOUSEACTIVATE, wParam, lParam) : 0;
            if (asked)
                return asked;
        }
        return MA_ACTIVATE;
    }
    case WM_SYSKEYDOWN:
        // Bit 29 is set while Alt is down; the test is needed because WM_SYSKEYDOWN also arrives
        // without Alt when no window has the focus. The command goes to the root, since the key
        // may have reached a child.
        if (wParam == VK_F1 + 3 && (lParam & (1 << 29)))  // Alt+F4
            SendMessageA(GetAncestor(hwnd, GA_ROOT), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_CTLCOLORMSGBOX:
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSCROLLBAR:
    case WM_CTLCOLORSTATIC:
        return controlColour(reinterpret_cast<HDC>(wParam), message);
    case WM_MOUSEWHEEL:
        // An unhandled wheel message climbs from child to parent until a procedure consumes it or
        // a window without WS_CHILD is reached.
        if (GetWindowLongPtrA(hwnd, GWL_STYLE) & WS_CHILD)
            return SendMessageA(GetParent(hwnd), message, wParam, lParam);
        return 0;
    case WM_SETCURSOR:
    case WM_SHOWWINDOW:
    case WM_GETFONT:
    case WM_NCCALCSIZE:
    default:
        return 0;
    }
}
