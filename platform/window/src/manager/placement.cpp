// Visibility, activation, focus, enabling and position of windows.
#include "manager/placement.h"
#include "draw/surface.h"
#include "model/frame_layout.h"
#include "model/presenter.h"

#include <algorithm>

namespace zendrik::window {

SIZE clientSizeOf(const Window& w)
{
    RECT r = clientRectOf(w);
    return SIZE { r.right, r.bottom };
}

// Compares the client size from before a change with the size now, so a pure move sends no
// WM_SIZE. The size is read afresh because handlers may have resized the window in between. Call
// it without the lock, as it sends.
void sendSizeIfChanged(HWND hwnd, SIZE before)
{
    SIZE now {};
    {
        Lock lock = lockState();
        Window* w = findWindow(hwnd);
        if (!w)
            return;
        now = clientSizeOf(*w);
    }
    if (now.cx != before.cx || now.cy != before.cy)
        sendTo(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(now.cx), static_cast<WORD>(now.cy)));
}

// Makes the top-level window above hwnd active for the calling thread and tells the old and new
// windows. Windows of other threads are ignored. Do not hold the lock when calling, since four
// messages may be sent.
void activateWindow(HWND hwnd, WPARAM how)
{
    ThreadQueue& self = currentQueue();
    HWND old = nullptr;
    {
        Lock lock = lockState();
        Window* w = findWindow(hwnd);
        if (!w || w->threadId != self.threadId())
            return;
        w = topLevelOf(w);
        hwnd = w->handle;
        // The stored handle may belong to a window that is gone; it then counts as no active
        // window.
        old = findWindow(self.activeWindow) ? self.activeWindow : nullptr;
        // Done before the test for an unchanged active window, so activating it again still brings
        // it to the front. Message-only windows never enter the foreground or this ordering here.
        if (!w->messageOnly) {
            state().foreground = hwnd;
            auto& tops = state().topLevels;
            std::erase(tops, w);
            tops.insert(tops.begin(), w);
        }
        if (old == hwnd)
            return;
        // Set before the messages go out, so a handler that asks for the active window sees the
        // new one. The old window hears of its loss first.
        self.activeWindow = hwnd;
    }
    notifyPresenter(hwnd);
    if (old) {
        sendTo(old, WM_NCACTIVATE, FALSE, 0);
        sendTo(old, WM_ACTIVATE, WA_INACTIVE, reinterpret_cast<LPARAM>(hwnd));
    }
    sendTo(hwnd, WM_NCACTIVATE, TRUE, 0);
    sendTo(hwnd, WM_ACTIVATE, how, reinterpret_cast<LPARAM>(old));
}

// Picks the window to take over when the active one goes: the owner if it is visible, enabled and
// of this thread, otherwise the frontmost window that is. If none qualifies, nothing is activated.
void activateNext(HWND owner)
{
    HWND next = nullptr;
    {
        Lock lock = lockState();
        DWORD me = currentThreadId();
        Window* o = findWindow(owner);
        if (o && o->isVisibleSelf() && !(o->style & WS_DISABLED) && o->threadId == me) {
            next = owner;
        } else {
            for (Window* top : state().topLevels) {
                if (top->threadId == me && !top->messageOnly && top->isVisibleSelf() && !(top->style & WS_DISABLED)) {
                    next = top->handle;
                    break;
                }
            }
        }
    }
    if (next)
        activateWindow(next, WA_ACTIVE);
}

}  // namespace zendrik::window

using namespace zendrik::window;

BOOL ShowWindow(HWND hwnd, int command)
{
    bool show = command != SW_HIDE;
    // Other showing commands, such as SW_SHOWNA, make the window visible and leave activation
    // alone.
    bool activate = command == SW_SHOWNORMAL || command == SW_SHOW || command == SW_SHOWMAXIMIZED ||
                    command == SW_RESTORE || command == SW_SHOWDEFAULT;
    bool wasVisible, topLevel;
    {
        Lock lock = lockState();
        Window* w = findWindowOrFail(hwnd);
        if (!w)
            return FALSE;
        wasVisible = w->isVisibleSelf();
        topLevel = !w->isChild() && !w->messageOnly;
    }
    // Sent while the old visibility still holds and without the lock. The handler may destroy the
    // window, which is why it is looked up again below.
    if (show != wasVisible)
        sendTo(hwnd, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    bool wasActive = false;
    HWND owner = nullptr;
    {
        Lock lock = lockState();
        Window* w = findWindow(hwnd);
        if (!w)
            return wasVisible ? TRUE : FALSE;
        if (show && !wasVisible) {
            w->style |= WS_VISIBLE;
            invalidateLocked(*w, nullptr, true, true);
            invalidateFrameLocked(*w);
        } else if (!show && wasVisible) {
            w->style &= ~WS_VISIBLE;
            // The parent must repaint the area the child uncovers. The child's rect is already in
            // the parent's client coordinates.
            if (w->isChild() && w->parent)
                invalidateLocked(*w->parent, &w->rect, true, true);
            ThreadQueue* q = w->queue;
            // Focus or capture inside the hidden subtree is simply cleared, with no message about
            // it.
            if (Window* focus = q ? findWindow(q->focus) : nullptr; focus && isDescendantOf(focus, w))
                q->focus = nullptr;
            if (Window* capture = findWindow(state().capture); capture && isDescendantOf(capture, w))
                state().capture = nullptr;
            wasActive = q && q->activeWindow == hwnd;
            owner = w->owner ? w->owner->handle : nullptr;
        }
    }
    if (topLevel)
        notifyPresenter(hwnd);
    if (show && activate && topLevel && GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
        activateWindow(hwnd, WA_ACTIVE);
    if (wasActive) {
        {
            Lock lock = lockState();
            // Cleared before activateNext, so activateWindow finds no old window there and does
            // not send this one its deactivation a second time.
            currentQueue().activeWindow = nullptr;
        }
        sendTo(hwnd, WM_NCACTIVATE, FALSE, 0);
        sendTo(hwnd, WM_ACTIVATE, WA_INACTIVE, 0);
        activateNext(owner);
    }
    return wasVisible ? TRUE : FALSE;
}

BOOL IsWindowVisible(HWND hwnd)
{
    Lock lock = lockState();
    Window* w = findWindow(hwnd);
    return w && isEffectivelyVisible(*w) ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd)
{
    Lock lock = lockState();
    Window* w = findWindow(hwnd);
    return w && (w->style & WS_MINIMIZE) ? TRUE : FALSE;
}

// Returns whether the window was disabled before the call, not whether the call succeeded.
BOOL EnableWindow(HWND hwnd, BOOL enable)
{
    bool wasDisabled;
    bool lostFocus = false;
    {
        Lock lock = lockState();
        Window* w = findWindowOrFail(hwnd);
        if (!w)
            return FALSE;
        wasDisabled = (w->style & WS_DISABLED) != 0;
        // Nothing to do if the state already matches: enabling an enabled window compares false
        // with false and returns without sending WM_ENABLE.
        if (wasDisabled == !enable)
            return wasDisabled ? TRUE : FALSE;
        if (enable) {
            w->style &= ~WS_DISABLED;
        } else {
            w->style |= WS_DISABLED;
            if (state().capture == hwnd)
                state().capture = nullptr;
            lostFocus = w->queue && w->queue->focus == hwnd;
        }
        invalidateFrameLocked(*w);
    }
    // SetFocus acts on the calling thread's queue, so it is used only for that thread's windows.
    // It sends messages and must wait until the lock is released.
    if (lostFocus && GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
        SetFocus(nullptr);
    sendTo(hwnd, WM_ENABLE, enable ? TRUE : FALSE, 0);
    return wasDisabled ? TRUE : FALSE;
}

BOOL IsWindowEnabled(HWND hwnd)
{
    Lock lock = lockState();
    Window* w = findWindow(hwnd);
    return w && !(w->style & WS_DISABLED) ? TRUE : FALSE;
}

// Moves the keyboard focus within the calling thread and returns the window that had it, or null.
// A null hwnd takes the focus away from every window of the thread.
HWND SetFocus(HWND hwnd)
{
    ThreadQueue& self = currentQueue();
    HWND top = nullptr;
    HWND active = nullptr;
    {
        Lock lock = lockState();
        if (hwnd) {
            Window* w = findWindowOrFail(hwnd);
            if (!w)
                return nullptr;
            if (w->threadId != self.threadId()) {
                SetLastError(ERROR_ACCESS_DENIED);
                return nullptr;
            }
            top = topLevelOf(w)->handle;
        }
        active = self.activeWindow;
    }
    // Activation comes first, and its handlers may move the focus themselves. The previous focus
    // is therefore read only afterwards.
    if (top && top != active)
        activateWindow(top, WA_ACTIVE);
    HWND old;
    {
        Lock lock = lockState();
        old = findWindow(self.focus) ? self.focus : nullptr;
        if (old == hwnd)
            return old;
        // Stored before the notifications, so GetFocus already gives the new window inside
        // WM_KILLFOCUS.
        self.focus = hwnd;
    }
    if (old)
        sendTo(old, WM_KILLFOCUS, reinterpret_cast<WPARAM>(hwnd), 0);
    // The WM_KILLFOCUS handler may have destroyed the new window.
    if (hwnd && IsWindow(hwnd))
        sendTo(hwnd, WM_SETFOCUS, reinterpret_cast<WPARAM>(old), 0);
    return old;
}

HWND GetFocus()
{
    ThreadQueue& self = currentQueue();
    Lock lock = lockState();
    return findWindow(self.focus) ? self.focus : nullptr;
}

// Returns the previously active window. Null deactivates without a successor, and a window of
// another thread is refused with null.
HWND SetActiveWindow(HWND hwnd)
{
    HWND old = GetActiveWindow();
    if (!hwnd) {
        {
            Lock lock = lockState();
            currentQueue().activeWindow = nullptr;
        }
        if (old) {
            sendTo(old, WM_NCACTIVATE, FALSE, 0);
            sendTo(old, WM_ACTIVATE, WA_INACTIVE, 0);
        }
        return old;
    }
    if (GetWindowThreadProcessId(hwnd, nullptr) != GetCurrentThreadId())
        return nullptr;
    activateWindow(hwnd, WA_ACTIVE);
    return old;
}

HWND GetActiveWindow()
{
    ThreadQueue& self = currentQueue();
    Lock lock = lockState();
    return findWindow(self.activeWindow) ? self.activeWindow : nullptr;
}

BOOL SetForegroundWindow(HWND hwnd)
{
    DWORD thread = GetWindowThreadProcessId(hwnd, nullptr);
    if (!thread)
        return FALSE;
    if (thread == GetCurrentThreadId()) {
        activateWindow(hwnd, WA_ACTIVE);
        return TRUE;
    }
    // For another thread's window only the foreground record changes; no activation messages are
    // sent and the window order stays as it is.
    Lock lock = lockState();
    if (Window* w = findWindow(hwnd))
        state().foreground = topLevelOf(w)->handle;
    return TRUE;
}

HWND GetForegroundWindow()
{
    Lock lock = lockState();
    return findWindow(state().foreground) ? state().foreground : nullptr;
}

BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags)
{
    bool moved = false, sized = false, topLevel = false;
    SIZE before {};
    {
        Lock lock = lockState();
        Window* w = findWindowOrFail(hwnd);
        if (!w)
            return FALSE;
        topLevel = !w->isChild();
        // Kept for the WM_SIZE decision at the end, since the rect is about to change.
        before = clientSizeOf(*w);
        RECT old = w->rect;
        RECT r = old;
        // Shifts both corners, so the size is kept: (10,10,110,60) moved to x = 30, y = 10 becomes
        // (30,10,130,60). A new size is then measured from the moved corner, and negative sizes
        // become zero.
        if (!(flags & SWP_NOMOVE))
            OffsetRect(&r, x - r.left, y - r.top);
        if (!(flags & SWP_NOSIZE)) {
            r.right = r.left + std::max(cx, 0);
            r.bottom = r.top + std::max(cy, 0);
        }
        moved = r.left != old.left || r.top != old.top;
        sized = (r.right - r.left) != (old.right - old.left) || (r.bottom - r.top) != (old.bottom - old.top);
        w->rect = r;
        if (w->surface && sized) {
            // The surface has its own mutex, taken here while the state lock is held. Code that
            // needs both must keep this order to avoid a deadlock.
            std::lock_guard surfaceLock(w->surface->mutex());
            w->surface->resize(r.right - r.left, r.bottom - r.top, 0xC0C0C0);
        }
        if (!(flags & SWP_NOZORDER)) {
            auto& siblings = w->isChild() && w->parent ? w->parent->children : state().topLevels;
            Window* after = findWindow(insertAfter);
            // Any other value must name a live window different from w, or the order is left
            // alone.
            if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST || insertAfter == HWND_BOTTOM || (after && after != w)) {
                std::erase(siblings, w);
                if (insertAfter == HWND_TOP || insertAfter == HWND_TOPMOST)
                    siblings.insert(siblings.begin(), w);
                else if (insertAfter == HWND_BOTTOM)
                    siblings.push_back(w);
                else {
                    // Searched after w was removed, because the erase shifts positions. w goes
                    // directly behind the given window; if that is not a sibling, w ends up last.
                    auto it = std::find(siblings.begin(), siblings.end(), after);
                    siblings.insert(it == siblings.end() ? it : it + 1, w);
                }
            }
        }
        // Without SWP_NOZORDER the call counts as a change even if the order came out the same.
        bool changed = moved || sized || (flags & SWP_FRAMECHANGED) || !(flags & SWP_NOZORDER);
        if (changed && !(flags & SWP_NOREDRAW) && w->isVisibleSelf()) {
            // A moved or resized child may uncover part of its parent, so the old rectangle is
            // repainted there.
            if (w->isChild() && w->parent && (moved || sized))
                invalidateLocked(*w->parent, &old, true, true);
            invalidateLocked(*w, nullptr, true, true);
            invalidateFrameLocked(*w);
        } else if (flags & SWP_FRAMECHANGED) {
            invalidateFrameLocked(*w);
        }
    }
    // The lock is free again here, as ShowWindow takes it and sends messages. SWP_NOACTIVATE
    // matters only in this step.
    if (flags & SWP_SHOWWINDOW)
        ShowWindow(hwnd, (flags & SWP_NOACTIVATE) ? SW_SHOWNA : SW_SHOW);
    if (flags & SWP_HIDEWINDOW)
        ShowWindow(hwnd, SW_HIDE);
    if (topLevel)
        notifyPresenter(hwnd);
    if (moved) {
        // WM_MOVE reports the client area's corner, not the window's. For a child it is made
        // relative to the parent's client area: 130 on screen with the parent at 100 gives 30.
        POINT origin {};
        {
            Lock lock = lockState();
            if (Window* w = findWindow(hwnd)) {
                origin = clientOriginOnScreen(*w);
                if (w->isChild() && w->parent) {
                    POINT base = clientOriginOnScreen(*w->parent);
                    origin.x -= base.x;
                    origin.y -= base.y;
                }
            }
        }
        sendTo(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    }
    sendSizeIfChanged(hwnd, before);
    return TRUE;
}

// The null insertAfter equals HWND_TOP and would raise the window; SWP_NOZORDER makes it ignored.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint)
{
    return SetWindowPos(hwnd, nullptr, x, y, width, height, SWP_NOZORDER | SWP_NOACTIVATE | (repaint ? 0 : SWP_NOREDRAW));
}
