/*
 * Runs the modal loops that follow the mouse from a press on the close box or a scroll bar until
 * the button is released. Both loops take the capture, pull mouse messages straight from the
 * thread's queue without dispatching them, and report the outcome to the window through sent
 * messages. Those messages run the window's own code, which may destroy it or move the capture, so
 * each wait checks both again. The state lock is held only for short reads and writes, not during
 * a send.
 */
#include "manager/nonclient.h"
#include "model/frame_layout.h"

namespace zendrik::window {

namespace {

// Waits for the next mouse message of the thread; false when the window or capture went.
bool nextMouseMessage(HWND hwnd, MSG& msg)
{
    for (;;) {
        // Tested before every peek, because a message handled since the last one may have ended
        // the tracking.
        if (!IsWindow(hwnd) || GetCapture() != hwnd)
            return false;
        if (PeekMessageA(&msg, nullptr, WM_MOUSEFIRST, WM_MOUSELAST, PM_REMOVE))
            return true;
        WaitMessage();
    }
}

// Mouse messages carry client coordinates. The signed macros matter under capture: a point left of
// the client area, such as 0xFFF6, must read as -10.
POINT screenPointOf(HWND hwnd, LPARAM lParam)
{
    POINT p { GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam) };
    ClientToScreen(hwnd, &p);
    return p;
}

}  // namespace

void trackCloseBox(HWND hwnd)
{
    SetCapture(hwnd);
    MSG msg;
    while (nextMouseMessage(hwnd, msg)) {
        if (msg.message != WM_LBUTTONUP)
            continue;
        // Capture is given up before the close command goes out, since handling that may destroy
        // the window or open another one.
        ReleaseCapture();
        POINT p = screenPointOf(hwnd, msg.lParam);
        LPARAM at = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
        // Releasing the button away from the box cancels the close. Going through WM_SYSCOMMAND
        // lets the window procedure intervene.
        if (SendMessageA(hwnd, WM_NCHITTEST, 0, at) == HTCLOSE)
            SendMessageA(hwnd, WM_SYSCOMMAND, SC_CLOSE, at);
        return;
    }
}

void trackScrollBar(HWND hwnd, int bar, POINT screenPoint)
{
    bool vertical = bar == SB_VERT;
    UINT message = vertical ? WM_VSCROLL : WM_HSCROLL;
    ScrollParts parts;
    ScrollBar info;
    POINT origin {};
    {
        Lock lock = lockState();
        Window* w = findWindow(hwnd);
        if (!w)
            return;
        // Geometry and scroll state are fixed at the press. A drag is computed from these and the
        // total offset, so rounding does not build up from move to move.
        FrameLayout l = layoutOf(*w);
        info = vertical ? w->vbar : w->hbar;
        parts = scrollParts(vertical ? l.vbar : l.hbar, vertical, info);
        origin = windowOriginOnScreen(*w);
    }
    // The bar parts are in window coordinates, so the window's origin is taken off the screen
    // point.
    POINT inWindow { screenPoint.x - origin.x, screenPoint.y - origin.y };
    ScrollPart part = scrollPartAt(parts, vertical, inWindow);
    // Only the low 16 bits of the position fit in the message: 70000 arrives as 4464. During a
    // drag, trackPos gets the uncut value.
    auto send = [&](WORD code, int pos) { SendMessageA(hwnd, message, MAKEWPARAM(code, static_cast<WORD>(pos)), 0); };
    switch (part) {
    case ScrollPart::None:
        return;
    case ScrollPart::LineUp:
        send(SB_LINEUP, 0);
        break;
    case ScrollPart::LineDown:
        send(SB_LINEDOWN, 0);
        break;
    case ScrollPart::PageUp:
        send(SB_PAGEUP, 0);
        break;
    case ScrollPart::PageDown:
        send(SB_PAGEDOWN, 0);
        break;
    case ScrollPart::Thumb:
        break;
    }
    SetCapture(hwnd);
    int pos = info.pos;
    MSG msg;
    while (nextMouseMessage(hwnd, msg)) {
        if (part == ScrollPart::Thumb && (msg.message == WM_MOUSEMOVE || msg.message == WM_LBUTTONUP)) {
            POINT p = screenPointOf(hwnd, msg.lParam);
            int offset = vertical ? p.y - screenPoint.y : p.x - screenPoint.x;
            int now = scrollPosForDrag(parts, vertical, info, info.pos, offset);
            // Each move reports, even at an unchanged position; a release only updates the stored
            // position if it differs.
            if (now != pos || msg.message == WM_MOUSEMOVE) {
                pos = now;
                {
                    Lock lock = lockState();
                    // Looked up again, as the previous notification may have destroyed the window.
                    if (Window* w = findWindow(hwnd))
                        (vertical ? w->vbar : w->hbar).trackPos = pos;
                }
                if (msg.message == WM_MOUSEMOVE)
                    send(SB_THUMBTRACK, pos);
            }
        }
        if (msg.message != WM_LBUTTONUP)
            continue;
        ReleaseCapture();
        if (part == ScrollPart::Thumb)
            send(SB_THUMBPOSITION, pos);
        send(SB_ENDSCROLL, 0);
        return;
    }
}

}  // namespace zendrik::window
