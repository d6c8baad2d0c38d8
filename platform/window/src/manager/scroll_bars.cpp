// The standard scroll bars of a window. Scroll-bar controls (SB_CTL) get the same requests as
// SBM_ messages, which the control's own procedure serves.
#include "manager/nonclient.h"
#include "manager/placement.h"
#include "model/frame_layout.h"

namespace zendrik::window {

namespace {

constexpr UINT SBM_SETPOS = 0x00E0;
constexpr UINT SBM_GETPOS = 0x00E1;
constexpr UINT SBM_SETRANGE = 0x00E2;
constexpr UINT SBM_GETRANGE = 0x00E3;
constexpr UINT SBM_SETSCROLLINFO = 0x00E9;
constexpr UINT SBM_GETSCROLLINFO = 0x00EA;

// Null for any value but SB_HORZ and SB_VERT, SB_BOTH included, so callers that pass on an outside
// value must check the result.
ScrollBar* barOf(Window& w, int bar)
{
    if (bar == SB_HORZ)
        return &w.hbar;
    if (bar == SB_VERT)
        return &w.vbar;
    return nullptr;
}

DWORD styleBitOf(int bar)
{
    return bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL;
}

// Shows or hides a bar by its style bit; the client area changes with it. true when it
// changed (the whole frame is then due for painting).
bool setShown(HWND hwnd, int bar, bool shown)
{
    SIZE before {};
    {
        Lock lock = lockState();
        Window* w = findWindow(hwnd);
        if (!w)
            return false;
        DWORD bit = styleBitOf(bar);
        // Already in the wanted state: no repaint and no WM_SIZE, and the caller learns that it
        // must draw the bar itself.
        if (((w->style & bit) != 0) == shown)
            return false;
        // Measured before the style bit changes, since the comparison after the lock is released
        // needs the old size.
        before = clientSizeOf(*w);
        w->style = shown ? (w->style | bit) : (w->style & ~bit);
        invalidateLocked(*w, nullptr, true, false);
        invalidateFrameLocked(*w);
    }
    // Must run after the lock is released, because it sends a message to the window.
    sendSizeIfChanged(hwnd, before);
    return true;
}

}  // namespace

}  // namespace zendrik::window

using namespace zendrik::window;

// Returns the position after clamping, which may differ from the one asked for.
int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_SETSCROLLINFO, redraw, reinterpret_cast<LPARAM>(info)));
    // Only a new range or page can show or hide the bar. A call that sets just the position leaves
    // its visibility alone.
    bool visibilityChanges = (info->fMask & (SIF_RANGE | SIF_PAGE)) != 0;
    bool shown = false;
    int pos;
    {
        Lock lock = lockState();
        Window* w = findWindowOrFail(hwnd);
        if (!w)
            return 0;
        ScrollBar* b = barOf(*w, bar);
        if (!b) {
            SetLastError(ERROR_INVALID_PARAMETER);
            return 0;
        }
        b->present = true;
        applyScrollInfo(*b, *info);
        // Copied while the lock is held; the messages sent below may lead to further changes of
        // the bar.
        pos = b->pos;
        bool scrollable = canScroll(*b);
        b->enabled = scrollable;
        // A bar with nothing to scroll is hidden, for example range 0..9 with page 10, unless
        // SIF_DISABLENOSCROLL asks to keep it visible but disabled.
        shown = scrollable || (info->fMask & SIF_DISABLENOSCROLL);
    }
    bool frameRedrawn = visibilityChanges && setShown(hwnd, bar, shown);
    // The bar is drawn at once, as on the platform: scheduling a paint instead would make a
    // WM_PAINT handler that sets its scroll position paint forever.
    if (redraw && !frameRedrawn)
        paintNonClient(hwnd);
    return pos;
}

BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info)
{
    if (!info) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bar == SB_CTL)
        return SendMessageA(hwnd, SBM_GETSCROLLINFO, 0, reinterpret_cast<LPARAM>(info)) ? TRUE : FALSE;
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w)
        return FALSE;
    ScrollBar* b = barOf(*w, bar);
    // A bar counts as present once SetScrollInfo or ShowScrollBar has touched it, even if it is
    // hidden now.
    if (!b || !b->present) {
        SetLastError(ERROR_NO_SCROLLBARS);
        return FALSE;
    }
    // Only the fields named in the mask are written; the others keep the caller's values.
    if (info->fMask & SIF_RANGE) {
        info->nMin = b->min;
        info->nMax = b->max;
    }
    if (info->fMask & SIF_PAGE)
        info->nPage = b->page;
    if (info->fMask & SIF_POS)
        info->nPos = b->pos;
    if (info->fMask & SIF_TRACKPOS)
        info->nTrackPos = b->trackPos;
    return TRUE;
}

int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_SETPOS, static_cast<WPARAM>(position), redraw));
    // The old position is read first because this function returns it, whereas SetScrollInfo
    // returns the new one.
    SCROLLINFO old { sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0 };
    if (!GetScrollInfo(hwnd, bar, &old)) {
        // A window without bars gets one, as a range of 0..100.
        if (!IsWindow(hwnd))
            return 0;
        old.nPos = 0;
    }
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, position, 0 };
    SetScrollInfo(hwnd, bar, &info, redraw);
    return old.nPos;
}

int GetScrollPos(HWND hwnd, int bar)
{
    if (bar == SB_CTL)
        return static_cast<int>(SendMessageA(hwnd, SBM_GETPOS, 0, 0));
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_POS, 0, 0, 0, 0, 0 };
    return GetScrollInfo(hwnd, bar, &info) ? info.nPos : 0;
}

BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw)
{
    // Subtracted in 64 bits because the difference can overflow an int: -1 to 2147483647 spans
    // 2147483648 and is refused, while 0 to 2147483647 passes.
    if (static_cast<std::int64_t>(maximum) - minimum > 0x7FFFFFFF) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    if (bar == SB_CTL)
        return SendMessageA(hwnd, SBM_SETRANGE, static_cast<WPARAM>(minimum), maximum) ? TRUE : FALSE;
    // Checked here because the 0 that SetScrollInfo returns for a missing window is also a valid
    // position.
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE, minimum, maximum, 0, 0, 0 };
    SetScrollInfo(hwnd, bar, &info, redraw);
    return TRUE;
}

BOOL GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum)
{
    if (!minimum || !maximum) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    *minimum = *maximum = 0;
    if (bar == SB_CTL) {
        // The control writes through the two pointers itself. They were zeroed above, so a control
        // that does not answer leaves an empty range.
        SendMessageA(hwnd, SBM_GETRANGE, reinterpret_cast<WPARAM>(minimum), reinterpret_cast<LPARAM>(maximum));
        return TRUE;
    }
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE, 0, 0, 0, 0, 0 };
    if (!GetScrollInfo(hwnd, bar, &info))
        return FALSE;
    *minimum = info.nMin;
    *maximum = info.nMax;
    return TRUE;
}

BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    if (bar == SB_CTL)
        return ShowWindow(hwnd, show ? SW_SHOW : SW_HIDE), TRUE;
    // Each bar is handled on its own, so SB_BOTH can send WM_SIZE twice, once per bar that changes
    // the client size.
    for (int b : { SB_HORZ, SB_VERT }) {
        if (bar != b && bar != SB_BOTH)
            continue;
        {
            Lock lock = lockState();
            // Looked up again for each bar: the WM_SIZE sent for the first one runs the window's
            // procedure, which may have destroyed the window.
            if (Window* w = findWindow(hwnd))
                barOf(*w, b)->present = true;
        }
        // Called outside the block above because setShown takes the lock itself and sends
        // messages.
        setShown(hwnd, b, show != FALSE);
    }
    return TRUE;
}

BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w)
        return FALSE;
    for (int b : { SB_HORZ, SB_VERT }) {
        // A bar is enabled or disabled as a whole: any value other than ESB_DISABLE_BOTH leaves it
        // enabled. scrollParts gives a disabled bar no thumb.
        if (static_cast<int>(bar) == b || bar == SB_BOTH)
            barOf(*w, b)->enabled = arrows != ESB_DISABLE_BOTH;
    }
    invalidateFrameLocked(*w);
    return TRUE;
}
