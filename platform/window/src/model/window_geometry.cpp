// Where windows are, from their rectangles and the frame layout.
#include "model/window_geometry.h"

namespace zendrik::window {

// Turns a window's stored rectangle into client and screen positions, and answers questions of
// ancestry and visibility. A child's rectangle is relative to its parent's client area, so the two
// origin functions call each other up the parent chain until a window without a parent to add ends
// it.
FrameLayout layoutOf(const Window& w)
{
    return layoutFrame(w.style, w.exStyle, w.rect.right - w.rect.left, w.rect.bottom - w.rect.top,
                       (w.style & WS_VSCROLL) != 0, (w.style & WS_HSCROLL) != 0);
}

RECT clientRectOf(const Window& w)
{
    FrameLayout l = layoutOf(w);
    return RECT { 0, 0, l.client.right - l.client.left, l.client.bottom - l.client.top };
}

POINT windowOriginOnScreen(const Window& w)
{
    POINT p { w.rect.left, w.rect.top };
    // A child at (10, 20) whose parent sits at (100, 100) with its client area at (4, 22) comes
    // out at (114, 142).
    if (w.isChild() && w.parent) {
        POINT base = clientOriginOnScreen(*w.parent);
        p.x += base.x;
        p.y += base.y;
    }
    return p;
}

POINT clientOriginOnScreen(const Window& w)
{
    POINT p = windowOriginOnScreen(w);
    FrameLayout l = layoutOf(w);
    return POINT { p.x + l.client.left, p.y + l.client.top };
}

Window* topLevelOf(Window* w)
{
    while (w && w->isChild() && w->parent)
        w = w->parent;
    return w;
}

bool isEffectivelyVisible(const Window& w)
{
    // Only parents count: a hidden owner does not hide the windows it owns.
    for (const Window* p = &w; p; p = p->isChild() ? p->parent : nullptr) {
        if (!p->isVisibleSelf() || p->lifecycle == Lifecycle::Gone)
            return false;
    }
    return true;
}

bool isDescendantOf(const Window* w, const Window* ancestor)
{
    // The walk starts at `w` itself, so a window counts as its own descendant.
    for (; w; w = w->isChild() ? w->parent : nullptr) {
        if (w == ancestor)
            return true;
    }
    return false;
}

bool windowFilterMatches(HWND msgHwnd, HWND filter)
{
    if (!filter)
        return true;
    // The filter -1 lets through only messages that belong to no window.
    if (filter == reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1)))
        return msgHwnd == nullptr;
    if (msgHwnd == filter)
        return true;
    Window* w = findWindow(msgHwnd);
    Window* f = findWindow(filter);
    return w && f && isDescendantOf(w, f);
}

}  // namespace zendrik::window
