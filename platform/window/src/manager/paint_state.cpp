// Update rectangles. Invalidations of a window fold into one rectangle, and its thread makes
// one WM_PAINT for it when nothing else is pending.
#include "manager/core.h"

namespace zendrik::window {

namespace {

void wakeOwner(Window& w)
{
    if (w.queue)
        w.queue->wake();
}

}  // namespace

// Pending flags on a hidden window stay set but do not count until it is visible, so showing it
// later brings the paint back.
bool needsPaint(const Window& w)
{
    return w.lifecycle == Lifecycle::Alive && (w.updatePending || w.framePending || w.internalPaint) && !w.messageOnly &&
           isEffectivelyVisible(w);
}

// The rectangle is in client coordinates, and null means the whole client area. Anything outside
// the client area is cut off, and an empty result changes nothing, children included. The lock
// must be held.
void invalidateLocked(Window& w, const RECT* rect, bool erase, bool children)
{
    if (w.lifecycle == Lifecycle::Gone)
        return;
    RECT client = clientRectOf(w);
    RECT area = client;
    if (rect && !IntersectRect(&area, rect, &client))
        return;
    if (IsRectEmpty(&area))
        return;
    // The update grows to the bounding box: (0,0,10,10) and (50,50,60,60) become (0,0,60,60),
    // including the space between.
    if (w.updatePending)
        UnionRect(&w.update, &w.update, &area);
    else
        w.update = area;
    w.updatePending = true;
    // A request to erase sticks until the update is dealt with; a later invalidation without it
    // does not cancel it.
    w.erasePending = w.erasePending || erase;
    wakeOwner(w);
    // Children lie inside the area that the parent will paint over unless it clips them.
    if (!children && (w.style & WS_CLIPCHILDREN))
        return;
    for (Window* child : w.children) {
        if (!child->isVisibleSelf())
            continue;
        // The child's rect is relative to this client area, so subtracting its corner gives
        // coordinates within the child's window.
        RECT inChild = area;
        OffsetRect(&inChild, -child->rect.left, -child->rect.top);
        RECT childWindow { 0, 0, child->rect.right - child->rect.left, child->rect.bottom - child->rect.top };
        RECT hit;
        if (!IntersectRect(&hit, &inChild, &childWindow))
            continue;
        child->framePending = true;
        // Into the child's client coordinates.
        RECT childClient = clientRectOf(*child);
        POINT childOrigin = clientOriginOnScreen(*child);
        POINT windowOrigin = windowOriginOnScreen(*child);
        // If the child's client area starts 3 right and 22 down from its window corner, this
        // shifts the area by (-3, -22).
        OffsetRect(&inChild, windowOrigin.x - childOrigin.x, windowOrigin.y - childOrigin.y);
        // When only the child's frame is touched, there is no update to add, but its thread must
        // still wake for the frame.
        if (IntersectRect(&hit, &inChild, &childClient))
            invalidateLocked(*child, &hit, erase, children);
        else
            wakeOwner(*child);
    }
}

void invalidateFrameLocked(Window& w)
{
    w.framePending = true;
    wakeOwner(w);
}

namespace {

// Depth first, a parent before its children. The walk goes on below windows of other threads,
// since a child can belong to a different thread than its parent.
HWND findIn(Window& w, HWND filter, DWORD thread)
{
    if (w.threadId == thread && needsPaint(w) && windowFilterMatches(w.handle, filter))
        return w.handle;
    for (Window* child : w.children) {
        if (HWND found = findIn(*child, filter, thread))
            return found;
    }
    return nullptr;
}

}  // namespace

HWND findPaintWindow(const ThreadQueue& q, HWND filter)
{
    // The thread's own top-level windows come first, front to back.
    for (Window* top : state().topLevels) {
        if (top->threadId != q.threadId())
            continue;
        if (HWND found = findIn(*top, filter, q.threadId()))
            return found;
    }
    // Children of this thread inside other threads' windows.
    for (Window* top : state().topLevels) {
        if (top->threadId == q.threadId())
            continue;
        if (HWND found = findIn(*top, filter, q.threadId()))
            return found;
    }
    return nullptr;
}

}  // namespace zendrik::window

using namespace zendrik::window;

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase)
{
    Lock lock = lockState();
    if (!hwnd) {
        // The whole screen: every top-level window repaints.
        for (Window* top : state().topLevels) {
            // Null covers each whole client area. Children are reached unless the window clips
            // them.
            invalidateLocked(*top, nullptr, erase != FALSE, false);
            invalidateFrameLocked(*top);
        }
        return TRUE;
    }
    Window* w = findWindowOrFail(hwnd);
    if (!w)
        return FALSE;
    invalidateLocked(*w, rect, erase != FALSE, false);
    return TRUE;
}

BOOL ValidateRect(HWND hwnd, const RECT* rect)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w)
        return FALSE;
    // The update is dropped only if rect contains it. For an update of (10,10,20,20), validating
    // (0,0,30,30) leaves the union equal to rect and clears it; validating (0,0,15,30) gives
    // (0,0,20,30) and keeps it. A pending frame is not affected.
    RECT covered;
    // One rectangle cannot hold a hole, so a partial validation keeps the whole update.
    if (!rect || (UnionRect(&covered, rect, &w->update) && EqualRect(&covered, rect))) {
        w->updatePending = false;
        w->erasePending = false;
        w->internalPaint = false;
        SetRectEmpty(&w->update);
    }
    return TRUE;
}

BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase)
{
    (void)erase;  // the background is erased by BeginPaint
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w)
        return FALSE;
    // An update on a window that cannot be seen is reported as none, with an empty rectangle.
    bool pending = w->updatePending && isEffectivelyVisible(*w);
    if (rect)
        *rect = pending ? w->update : RECT {};
    return pending ? TRUE : FALSE;
}

namespace {

void collectNeedingPaint(Window& w, std::vector<HWND>& out)
{
    if (needsPaint(w))
        out.push_back(w.handle);
    for (Window* child : w.children)
        collectNeedingPaint(*child, out);
}

}  // namespace

// Paints the window and its descendants at once instead of waiting for the queue to run dry.
// Handles are collected under the lock and the messages sent without it, so window procedures can
// change the tree meanwhile.
BOOL UpdateWindow(HWND hwnd)
{
    std::vector<HWND> pending;
    {
        Lock lock = lockState();
        Window* w = findWindowOrFail(hwnd);
        if (!w)
            return FALSE;
        collectNeedingPaint(*w, pending);
    }
    for (HWND h : pending) {
        bool still;
        {
            Lock lock = lockState();
            Window* w = findWindow(h);
            // Checked again for each window, because an earlier WM_PAINT may have destroyed,
            // hidden or validated this one.
            still = w && needsPaint(*w);
        }
        if (still)
            sendTo(h, WM_PAINT, 0, 0);
    }
    return TRUE;
}

BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags)
{
    (void)region;  // regions are not offered; the rectangle (or the whole window) is used
    {
        Lock lock = lockState();
        Window* w = findWindowOrFail(hwnd);
        if (!w)
            return FALSE;
        // The flags are handled in a fixed order: invalidate, internal paint, validate. With both
        // RDW_INVALIDATE and RDW_VALIDATE set, the validation therefore wins for the update.
        if (flags & RDW_INVALIDATE) {
            bool children = (flags & RDW_ALLCHILDREN) != 0;
            invalidateLocked(*w, rect, (flags & RDW_ERASE) != 0, children);
            if (flags & RDW_FRAME)
                invalidateFrameLocked(*w);
        }
        // Makes needsPaint true without any update rectangle, so the window gets a WM_PAINT with
        // nothing marked invalid.
        if (flags & RDW_INTERNALPAINT) {
            w->internalPaint = true;
            if (w->queue)
                w->queue->wake();
        }
        if (flags & RDW_VALIDATE) {
            w->updatePending = false;
            w->erasePending = false;
            if (flags & RDW_NOINTERNALPAINT)
                w->internalPaint = false;
            if (flags & RDW_NOFRAME)
                w->framePending = false;
        }
    }
    // Runs after the lock's block has closed, because it sends messages. RDW_ERASENOW also leads
    // to a full WM_PAINT here.
    if (flags & (RDW_UPDATENOW | RDW_ERASENOW))
        UpdateWindow(hwnd);
    return TRUE;
}
