// Rectangles, coordinates and window placement.
#include "manager/core.h"
#include "model/frame_layout.h"
#include "model/presenter.h"

#include <algorithm>

using namespace zendrik::window;

// Does rectangle arithmetic, reports system metrics and converts points between client and screen
// coordinates. The rectangle functions work purely on the caller's memory and need no lock,
// whereas those that take a window handle hold the state lock while they read its position. Right
// and bottom edges are exclusive throughout, so a width is simply right minus left. Frame sizes
// come from the same layout code that hit testing uses, which keeps window and client sizes in
// agreement.
BOOL SetRect(RECT* r, int left, int top, int right, int bottom)
{
    if (!r)
        return FALSE;
    *r = RECT { left, top, right, bottom };
    return TRUE;
}

BOOL SetRectEmpty(RECT* r)
{
    return SetRect(r, 0, 0, 0, 0);
}

BOOL CopyRect(RECT* d, const RECT* s)
{
    if (!d || !s)
        return FALSE;
    *d = *s;
    return TRUE;
}

// Null, zero-sized and inverted rectangles all count as empty; the set operations below rely on
// this.
BOOL IsRectEmpty(const RECT* r)
{
    return !r || r->right <= r->left || r->bottom <= r->top;
}

BOOL EqualRect(const RECT* a, const RECT* b)
{
    return a && b && a->left == b->left && a->top == b->top && a->right == b->right && a->bottom == b->bottom;
}

// With edges 0 and 10, the value 9 is inside and 10 is not, so two rectangles that share an edge
// never both claim a point.
BOOL PtInRect(const RECT* r, POINT p)
{
    return r && p.x >= r->left && p.x < r->right && p.y >= r->top && p.y < r->bottom;
}

BOOL OffsetRect(RECT* r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left += dx;
    r->right += dx;
    r->top += dy;
    r->bottom += dy;
    return TRUE;
}

// Each side moves, so the width changes by twice dx. Negative values shrink: 10..20 with -3
// becomes 13..17, and with -6 it becomes 16..14, which IsRectEmpty reports as empty.
BOOL InflateRect(RECT* r, int dx, int dy)
{
    if (!r)
        return FALSE;
    r->left -= dx;
    r->right += dx;
    r->top -= dy;
    r->bottom += dy;
    return TRUE;
}

BOOL IntersectRect(RECT* d, const RECT* a, const RECT* b)
{
    if (!d || !a || !b)
        return FALSE;
    // Built in a local first, so d may be the same rectangle as a or b. Rectangles that merely
    // touch, such as 0..10 and 10..20, give 10..10 and count as not intersecting.
    RECT r { std::max(a->left, b->left), std::max(a->top, b->top), std::min(a->right, b->right), std::min(a->bottom, b->bottom) };
    if (IsRectEmpty(&r)) {
        SetRectEmpty(d);
        return FALSE;
    }
    *d = r;
    return TRUE;
}

BOOL UnionRect(RECT* d, const RECT* a, const RECT* b)
{
    if (!d || !a || !b)
        return FALSE;
    // Empty inputs are left out of the union; otherwise an all-zero rectangle would stretch the
    // result to the origin.
    if (IsRectEmpty(a)) {
        *d = IsRectEmpty(b) ? RECT {} : *b;
        return !IsRectEmpty(d);
    }
    if (IsRectEmpty(b)) {
        *d = *a;
        return TRUE;
    }
    *d = RECT { std::min(a->left, b->left), std::min(a->top, b->top), std::max(a->right, b->right), std::max(a->bottom, b->bottom) };
    return TRUE;
}

int GetSystemMetrics(int index)
{
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        Presenter* p = presenter();
        // Without a presenter there is no real screen to ask, so a fixed size stands in.
        SIZE size = p ? p->screenSize() : SIZE { 1024, 768 };
        return index == SM_CXSCREEN ? size.cx : size.cy;
    }
    case SM_CXVSCROLL:
    case SM_CYHSCROLL:
    case SM_CYVTHUMB:
    case SM_CXHTHUMB:
        return metrics::scrollBar();
    case SM_CYCAPTION:
        return metrics::caption();
    case SM_CXBORDER:
    case SM_CYBORDER:
        return metrics::border();
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return metrics::dialogFrame();
    case SM_CXFRAME:
    case SM_CYFRAME:
        return metrics::thickFrame();
    case SM_CXEDGE:
    case SM_CYEDGE:
        return metrics::clientEdge();
    case SM_CXICON:
    case SM_CYICON:
        return scaledPixels(32);
    case SM_CXSMICON:
    case SM_CYSMICON:
        return scaledPixels(16);
    case SM_CXSIZE:
        return metrics::closeBoxWidth();
    case SM_CYSIZE:
        return metrics::closeBoxHeight();
    default:
        return 0;
    }
}

BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle)
{
    if (!rect) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    (void)menu;  // no menu bars on this platform
    // The client area of a window of any size sits at fixed insets from its frame.
    FrameLayout l = layoutFrame(style, exStyle, 1000, 1000, false, false);
    // Moves each edge outwards by the frame's inset on that side. If the client area of the 1000
    // by 1000 sample were 4, 24, 996, 996, left would drop by 4, top by 24, and right and bottom
    // would grow by 4.
    rect->left -= l.client.left;
    rect->top -= l.client.top;
    rect->right += 1000 - l.client.right;
    rect->bottom += 1000 - l.client.bottom;
    return TRUE;
}

BOOL GetClientRect(HWND hwnd, RECT* rect)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w || !rect)
        return FALSE;
    *rect = clientRectOf(*w);
    return TRUE;
}

BOOL GetWindowRect(HWND hwnd, RECT* rect)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w || !rect)
        return FALSE;
    // The origin is in screen coordinates, but the stored rectangle need not be, so it supplies
    // just the width and height.
    POINT o = windowOriginOnScreen(*w);
    *rect = RECT { o.x, o.y, o.x + (w->rect.right - w->rect.left), o.y + (w->rect.bottom - w->rect.top) };
    return TRUE;
}

BOOL ClientToScreen(HWND hwnd, POINT* point)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = clientOriginOnScreen(*w);
    point->x += o.x;
    point->y += o.y;
    return TRUE;
}

BOOL ScreenToClient(HWND hwnd, POINT* point)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w || !point)
        return FALSE;
    POINT o = clientOriginOnScreen(*w);
    point->x -= o.x;
    point->y -= o.y;
    return TRUE;
}

int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count)
{
    Lock lock = lockState();
    // A null handle stands for the screen, whose origin stays at (0, 0).
    POINT a {}, b {};
    if (from) {
        Window* w = findWindowOrFail(from);
        if (!w)
            return 0;
        a = clientOriginOnScreen(*w);
    }
    if (to) {
        Window* w = findWindowOrFail(to);
        if (!w)
            return 0;
        b = clientOriginOnScreen(*w);
    }
    // A client origin of (100, 50) mapped to one at (30, 20) adds 70 to x and 30 to y.
    int dx = a.x - b.x, dy = a.y - b.y;
    for (UINT i = 0; points && i < count; ++i) {
        points[i].x += dx;
        points[i].y += dy;
    }
    // A zero offset is a valid result that looks like failure; clearing the last error lets the
    // caller tell them apart.
    SetLastError(ERROR_SUCCESS);
    // The low word holds the horizontal shift and the high word the vertical one, each cut to 16
    // bits.
    return static_cast<int>(MAKELONG(static_cast<WORD>(dx), static_cast<WORD>(dy)));
}
