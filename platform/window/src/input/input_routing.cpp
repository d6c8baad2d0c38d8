// Input from the presenter: routed to the queue of the thread that owns the window under the
// pointer (or the capture or focus window), then aimed at a window on that thread when the
// thread takes it, so hit tests run on the owner thread as the window procedures expect.
#include "manager/core.h"
#include "manager/placement.h"
#include "model/frame_layout.h"
#include "model/presenter.h"
#include "queue/queue_parts.h"

#include <cstdlib>

namespace zendrik::window {

namespace {

// The right and bottom edges are outside: a rect from 0 to 10 holds 9 but not 10, so two windows
// that touch do not both claim the shared edge, and an empty rect holds no point.
bool contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// Only the size comes from w.rect; a child's rect is relative to its parent's client area, so the
// position has to come from windowOriginOnScreen.
RECT screenRectOf(const Window& w)
{
    POINT o = windowOriginOnScreen(w);
    return RECT { o.x, o.y, o.x + (w.rect.right - w.rect.left), o.y + (w.rect.bottom - w.rect.top) };
}

// The chain of windows under a screen point, top-level first; disabled children are
// transparent, so their parent gets the point. A display that knows which top-level window
// the point is in names it in `top` (its stacking is the window manager's). Lock held.
std::vector<Window*> chainAt(POINT p, HWND topLevel = nullptr)
{
    std::vector<Window*> chain;
    // The named window is taken without testing that the point lies in it. A handle that is stale,
    // hidden or a child's falls through to the scan below.
    if (Window* named = topLevel ? findWindow(topLevel) : nullptr; named && named->isVisibleSelf() && !named->isChild())
        chain.push_back(named);
    // The first window that holds the point wins, so the scan depends on topLevels running from
    // front to back. A disabled top-level window stays in the chain; resolveMouse looks for it
    // there.
    for (Window* top : state().topLevels) {
        if (!chain.empty())
            break;
        if (top->messageOnly || !top->isVisibleSelf() || !contains(screenRectOf(*top), p))
            continue;
        chain.push_back(top);
        break;
    }
    while (!chain.empty()) {
        Window* w = chain.back();
        POINT c = clientOriginOnScreen(*w);
        RECT client = clientRectOf(*w);
        OffsetRect(&client, c.x, c.y);
        // A point on the frame ends the descent, because children are looked for only inside the
        // client area.
        if (!contains(client, p))
            break;
        Window* next = nullptr;
        for (Window* child : w->children) {
            if (child->isVisibleSelf() && !(child->style & WS_DISABLED) && contains(screenRectOf(*child), p)) {
                next = child;
                break;
            }
        }
        if (!next)
            break;
        chain.push_back(next);
    }
    return chain;
}

// Reads the down bit (0x80) of each key and ignores the toggle bit, so it works on any array that
// applyKey maintains.
WPARAM mouseKeys(const BYTE* keys)
{
    WPARAM k = 0;
    if (keys[VK_LBUTTON] & 0x80)
        k |= MK_LBUTTON;
    if (keys[VK_RBUTTON] & 0x80)
        k |= MK_RBUTTON;
    if (keys[VK_MBUTTON] & 0x80)
        k |= MK_MBUTTON;
    if (keys[VK_SHIFT] & 0x80)
        k |= MK_SHIFT;
    if (keys[VK_CONTROL] & 0x80)
        k |= MK_CONTROL;
    return k;
}

int buttonKey(MouseButton b)
{
    return b == MouseButton::Left ? VK_LBUTTON : b == MouseButton::Right ? VK_RBUTTON : VK_MBUTTON;
}

// Folds left and right modifier keys into the generic ones.
int genericKey(int vk)
{
    if (vk == VK_LSHIFT || vk == VK_RSHIFT)
        return VK_SHIFT;
    if (vk == VK_LCONTROL || vk == VK_RCONTROL)
        return VK_CONTROL;
    if (vk == VK_LMENU || vk == VK_RMENU)
        return VK_MENU;
    return vk;
}

// The toggle bit flips only on the change from up to down, so auto-repeat leaves it alone. From
// 0x00, a press gives 0x81, a repeat 0x81, the release 0x01, the next press 0x80 and its release
// 0x00.
void applyKey(BYTE* keys, int vk, bool down)
{
    vk &= 0xFF;
    if (down) {
        if (!(keys[vk] & 0x80))
            keys[vk] ^= 0x01;  // toggle state (Caps Lock)
        keys[vk] |= 0x80;
    } else {
        keys[vk] &= static_cast<BYTE>(~0x80);
    }
}

// Routes one event and records the async state it leaves. Lock held.
ThreadQueue* routeLocked(RawInput& in)
{
    State& s = state();
    // These requests name their window, so they go to its owner without a hit test and leave the
    // cursor and key state as they were.
    if (in.kind == RawInput::Kind::Close || in.kind == RawInput::Kind::Activate || in.kind == RawInput::Kind::Resize) {
        Window* w = findWindow(in.topLevel);
        return w ? w->queue : nullptr;
    }
    if (in.kind == RawInput::Kind::Wheel) {
        // The wheel turns what has the keyboard, as on the platform.
        s.cursor = in.pt;
        // The buttons are captured at routing, since the async state may have moved on by the time
        // the owner thread takes the event.
        in.buttons = mouseKeys(s.asyncKeyState);
        Window* fg = findWindow(s.foreground);
        return fg ? fg->queue : nullptr;
    }
    if (in.kind == RawInput::Kind::Key) {
        // Folding comes before any lookup, and the event is queued with the folded key, so
        // noteInputTaken later updates the same slot in keyState as is updated here in
        // asyncKeyState.
        in.virtualKey = genericKey(in.virtualKey);
        // Has to be read before applyKey sets the bit; afterwards every press would look like a
        // repeat.
        in.wasDown = (s.asyncKeyState[in.virtualKey & 0xFF] & 0x80) != 0;
        applyKey(s.asyncKeyState, in.virtualKey, in.down);
        // The modifiers are read after applyKey, so a press of Alt itself reports alt as true and
        // its release reports it as false.
        in.shift = (s.asyncKeyState[VK_SHIFT] & 0x80) != 0;
        in.control = (s.asyncKeyState[VK_CONTROL] & 0x80) != 0;
        in.alt = (s.asyncKeyState[VK_MENU] & 0x80) != 0;
        // Picks just the thread. Which of its windows gets the key is settled in resolveKey, from
        // that thread's own focus.
        Window* fg = findWindow(s.foreground);
        return fg ? fg->queue : nullptr;
    }
    s.cursor = in.pt;
    // The button is applied before the mask is built, so in.buttons includes a button on its own
    // press and leaves it out on its own release.
    if (in.kind == RawInput::Kind::MouseButton)
        applyKey(s.asyncKeyState, buttonKey(in.button), in.down);
    in.buttons = mouseKeys(s.asyncKeyState);
    // Capture comes before the hit test, so the capturing thread gets the mouse even when the
    // pointer is over another thread's window.
    if (Window* capture = findWindow(s.capture))
        return capture->queue;
    std::vector<Window*> chain = chainAt(in.pt, in.topLevel);
    return chain.empty() ? nullptr : chain.back()->queue;
}

// Picks the client message, then shifts it down for the frame: WM_RBUTTONUP is 0x205, and 0x205 -
// 0x160 is 0xA5, WM_NCRBUTTONUP. One difference serves the three buttons because both ranges keep
// the same order.
UINT mouseMessage(const RawInput& in, bool client)
{
    if (in.kind == RawInput::Kind::MouseMove)
        return client ? WM_MOUSEMOVE : WM_NCMOUSEMOVE;
    UINT base;
    switch (in.button) {
    case MouseButton::Left:
        base = in.down ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        break;
    case MouseButton::Right:
        base = in.down ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        break;
    default:
        base = in.down ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        break;
    }
    // WM_NCxBUTTONxxx sit 0x160 below their client forms.
    return client ? base : base - (WM_LBUTTONDOWN - WM_NCLBUTTONDOWN);
}

// A second press of the same button on the same window of a CS_DBLCLKS class, close in time
// and place, is a double click. Owner thread only.
bool isDoubleClick(HWND target, const RawInput& in)
{
    struct LastPress {
        HWND hwnd = nullptr;
        MouseButton button = MouseButton::Left;
        DWORD time = 0;
        POINT pt {};
    };
    // One record per thread, so it needs no lock; the lock below covers only the class lookup.
    thread_local LastPress last;
    bool wanted;
    {
        Lock lock = lockState();
        Window* w = findWindow(target);
        wanted = w && (w->windowClass->style & CS_DBLCLKS);
    }
    constexpr DWORD doubleClickTime = 500;
    constexpr int doubleClickDistance = 2;
    // The time difference is unsigned, so it survives the tick counter wrapping: from 0xFFFFFFF0
    // to 0x10 is 0x20, or 32 ms. The distance is tested on each axis by itself.
    bool twice = wanted && last.hwnd == target && last.button == in.button && in.time - last.time <= doubleClickTime &&
                 std::abs(in.pt.x - last.pt.x) <= doubleClickDistance && std::abs(in.pt.y - last.pt.y) <= doubleClickDistance;
    // A double click clears the record, so a third press starts again: presses at 0, 100, 200 and
    // 300 ms give single, double, single, double.
    last = twice ? LastPress {} : LastPress { target, in.button, in.time, in.pt };
    return twice;
}

// Works in two stages: the candidates are gathered under the lock, then the window procedures are
// asked with the lock released. A false result makes resolveInput mark the event as dropped.
bool resolveMouse(const RawInput& in, MSG& msg)
{
    DWORD me = currentThreadId();
    HWND target = nullptr;
    LRESULT hit = HTCLIENT;
    // Holds handles rather than Window pointers, because the chain is used after the lock is
    // released, when a procedure may already have destroyed one of the windows.
    std::vector<HWND> chain;
    {
        Lock lock = lockState();
        // With capture the chain stays empty and hit stays HTCLIENT, so WM_NCHITTEST is not sent
        // and the window gets client messages even for points outside it.
        if (Window* capture = findWindow(state().capture); capture && capture->threadId == me) {
            target = capture->handle;
        } else {
            // The hit test is run again here because windows may have moved, opened or closed
            // since routeLocked chose the queue.
            std::vector<Window*> windows = chainAt(in.pt, in.topLevel);
            if (!windows.empty() && (windows.front()->style & WS_DISABLED))
                return false;  // a disabled (modal owner) window takes no clicks
            for (Window* w : windows)
                chain.push_back(w->threadId == me ? w->handle : nullptr);
        }
    }
    LPARAM screen = MAKELPARAM(static_cast<WORD>(in.pt.x), static_cast<WORD>(in.pt.y));
    // Asks the deepest window first; HTTRANSPARENT hands the question to its parent. If every
    // window answers that, target stays null and the event is dropped.
    for (auto it = chain.rbegin(); !target && it != chain.rend(); ++it) {
        if (!*it)
            return false;  // another thread's window lies over this one now
        hit = sendTo(*it, WM_NCHITTEST, 0, screen);
        if (hit != HTTRANSPARENT)
            target = *it;
    }
    if (!target || hit == HTNOWHERE || hit == HTERROR)
        return false;
    // Activation happens while the press is being aimed, so the window is active before its
    // procedure sees the button message. Moves and releases skip this.
    if (in.kind == RawInput::Kind::MouseButton && in.down) {
        HWND top = GetAncestor(target, GA_ROOT);
        if (top && top != GetActiveWindow()) {
            UINT message = mouseMessage(in, hit == HTCLIENT);
            // Carries the hit code in the low word and the plain press message in the high word;
            // the double click is worked out later.
            LRESULT how = sendTo(target, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(top),
                                 MAKELPARAM(static_cast<WORD>(hit), static_cast<WORD>(message)));
            // Of the other answers, 3 delivers the click without activating, and 4 neither
            // activates nor delivers it.
            if (how == MA_ACTIVATE || how == 2 /* activate and eat */ || how == 0)
                activateWindow(top, WA_CLICKACTIVE);
            if (how == 2 || how == 4)
                return false;
        }
    }
    msg.hwnd = target;
    msg.message = mouseMessage(in, hit == HTCLIENT);
    // The double-click message is 2 above the press for each button, such as 0x204 to 0x206 for
    // the right one. isDoubleClick comes last in the test because it records the press: presses on
    // the frame, or eaten above, do not count towards a pair.
    if (hit == HTCLIENT && in.kind == RawInput::Kind::MouseButton && in.down && isDoubleClick(target, in))
        msg.message += WM_LBUTTONDBLCLK - WM_LBUTTONDOWN;
    // Client messages carry client coordinates and the button mask; frame messages carry the hit
    // code and screen coordinates. The WORD casts keep negative positions as 16-bit values, so -5
    // becomes 0xFFFB.
    if (hit == HTCLIENT) {
        POINT p = in.pt;
        ScreenToClient(target, &p);
        msg.wParam = in.buttons;
        msg.lParam = MAKELPARAM(static_cast<WORD>(p.x), static_cast<WORD>(p.y));
    } else {
        msg.wParam = static_cast<WPARAM>(hit);
        msg.lParam = screen;
    }
    return true;
}

bool resolveWheel(const RawInput& in, MSG& msg)
{
    ThreadQueue& q = currentQueue();
    Lock lock = lockState();
    // A stale focus handle falls back to the active window. The pointer position plays no part in
    // the choice.
    HWND target = findWindow(q.focus) ? q.focus : (findWindow(q.activeWindow) ? q.activeWindow : nullptr);
    if (!target)
        return false;
    msg.hwnd = target;
    msg.message = WM_MOUSEWHEEL;
    // The delta sits in the high word as a signed 16-bit value, so -120 is stored as 0xFF88. The
    // point in lParam stays in screen coordinates, unlike that of client mouse messages.
    msg.wParam = MAKEWPARAM(static_cast<WORD>(in.buttons), static_cast<WORD>(static_cast<SHORT>(in.wheelDelta)));
    msg.lParam = MAKELPARAM(static_cast<WORD>(in.pt.x), static_cast<WORD>(in.pt.y));
    return true;
}

// What a window manager asks of a top-level window, on its owner thread: the close box is the
// window's close command, as the caption's close box is; focus given to it activates it; a
// new size from its frame sizes it.
bool resolveWindowRequest(const RawInput& in, MSG& msg)
{
    // The style is copied out so that the lock is released before activateWindow or SetWindowPos
    // runs. Activate and Resize do their work here and return false, since they leave no message
    // for the queue.
    DWORD style = 0;
    {
        Lock lock = lockState();
        Window* w = findWindow(in.topLevel);
        if (!w || w->threadId != currentThreadId() || !w->isVisibleSelf())
            return false;
        style = w->style;
    }
    switch (in.kind) {
    case RawInput::Kind::Close:
        if (style & WS_DISABLED)
            return false;  // the owner of a modal dialog closes with its dialog
        msg.hwnd = in.topLevel;
        msg.message = WM_SYSCOMMAND;
        msg.wParam = SC_CLOSE;
        msg.lParam = MAKELPARAM(static_cast<WORD>(in.pt.x), static_cast<WORD>(in.pt.y));
        return true;
    case RawInput::Kind::Activate:
        if (!(style & WS_DISABLED) && GetActiveWindow() != in.topLevel)
            activateWindow(in.topLevel, WA_ACTIVE);
        return false;
    case RawInput::Kind::Resize:
        // For a resize, in.pt holds the new width and height, not a position.
        SetWindowPos(in.topLevel, nullptr, 0, 0, in.pt.x, in.pt.y, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        return false;
    default:
        return false;
    }
}

bool resolveKey(const RawInput& in, MSG& msg)
{
    ThreadQueue& q = currentQueue();
    Lock lock = lockState();
    HWND focus = findWindow(q.focus) ? q.focus : nullptr;
    HWND target = focus ? focus : (findWindow(q.activeWindow) ? q.activeWindow : nullptr);
    if (!target)
        return false;
    // With no focus window the key goes to the active window as a system key, as do F10 and Alt
    // combinations.
    bool system = in.alt || in.virtualKey == VK_F10 || !focus;
    if (in.alt && in.control)
        system = !focus;  // AltGr types characters
    msg.hwnd = target;
    msg.message = in.down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    msg.wParam = static_cast<WPARAM>(in.virtualKey);
    // Bit 0 is a repeat count of one. A held Alt+F repeats as 0x60000001 (bits 29 and 30), and the
    // release of a plain key is 0xC0000001 (bits 30 and 31).
    std::uint64_t lp = 1;
    if (in.alt)
        lp |= 1ull << 29;
    if (in.wasDown)
        lp |= 1ull << 30;
    if (!in.down)
        lp |= 1ull << 31;
    // Bit 40 marks the byte in bits 32 to 39 as present, and TranslateMessage tests it before
    // reading them. For 'A' the upper half is 0x141. The BYTE cast keeps characters above 0x7F
    // from spreading their sign into the flag bits.
    if (in.character) {
        // The presenter's character for the key rides above the platform's 32 bits of lParam.
        lp |= static_cast<std::uint64_t>(static_cast<BYTE>(in.character)) << 32;
        lp |= 1ull << 40;
    }
    msg.lParam = static_cast<LPARAM>(lp);
    return true;
}

}  // namespace

void pumpPresenter()
{
    Presenter* p = presenter();
    if (!p)
        return;
    // Presenting and collecting input both happen before the state lock is taken.
    p->present();
    std::vector<RawInput> raw;
    p->takeInput(raw);
    if (raw.empty())
        return;
    // One hold of the lock covers the batch, so events enter the queues in the order the presenter
    // gave them.
    Lock lock = lockState();
    for (RawInput& in : raw) {
        ThreadQueue* target = routeLocked(in);
        // An event without a living target is discarded, but the cursor and key state that
        // routeLocked recorded for it remain.
        if (!target || !target->alive)
            continue;
        QueuedInput queued;
        queued.raw = in;
        target->input.push_back(queued);
        target->wake();
    }
}

// Aims one queued event on its owner thread. The entry is copied out and the lock released,
// because aiming sends messages to window procedures. The caller has to keep entry `index` in
// place until this returns.
void resolveInput(ThreadQueue& q, std::size_t index)
{
    RawInput raw;
    {
        Lock lock = lockState();
        raw = q.input[index].raw;
    }
    MSG msg {};
    msg.time = raw.time;
    msg.pt = raw.pt;
    bool aimed;
    switch (raw.kind) {
    case RawInput::Kind::Key:
        aimed = resolveKey(raw, msg);
        break;
    case RawInput::Kind::Wheel:
        aimed = resolveWheel(raw, msg);
        break;
    case RawInput::Kind::Close:
    case RawInput::Kind::Activate:
    case RawInput::Kind::Resize:
        aimed = resolveWindowRequest(raw, msg);
        break;
    default:
        aimed = resolveMouse(raw, msg);
        break;
    }
    Lock lock = lockState();
    // Looked up again instead of holding a reference across the unlocked stretch, during which
    // pumpPresenter may append to the queue.
    QueuedInput& in = q.input[index];
    in.resolved = true;
    in.dropped = !aimed;
    MSG resolved = msg;
    resolved.time = raw.time;
    resolved.pt = raw.pt;
    in.msg = resolved;
}

// Advances the state that GetKeyState reads, which therefore follows the input taken, while
// asyncKeyState follows its arrival. A Shift press still waiting in a queue does not show yet.
// Takes no lock itself, so the caller must hold it.
void noteInputTaken(const QueuedInput& in)
{
    State& s = state();
    if (in.raw.kind == RawInput::Kind::Key)
        applyKey(s.keyState, in.raw.virtualKey, in.raw.down);
    else if (in.raw.kind == RawInput::Kind::MouseButton)
        applyKey(s.keyState, buttonKey(in.raw.button), in.raw.down);
}

}  // namespace zendrik::window

using namespace zendrik::window;

HWND SetCapture(HWND hwnd)
{
    HWND old;
    {
        Lock lock = lockState();
        Window* w = findWindowOrFail(hwnd);
        if (!w)
            return nullptr;
        // A capture handle whose window is gone counts as no capture, so it is neither returned
        // nor notified.
        old = findWindow(state().capture) ? state().capture : nullptr;
        state().capture = hwnd;
    }
    // Sent after the lock is released and the new capture is stored, so the old window's procedure
    // can query the state. Capturing the same window again sends nothing.
    if (old && old != hwnd)
        sendTo(old, WM_CAPTURECHANGED, 0, reinterpret_cast<LPARAM>(hwnd));
    return old;
}

HWND GetCapture()
{
    Lock lock = lockState();
    Window* w = findWindow(state().capture);
    // Capture held by another thread's window is reported as none.
    return w && w->threadId == currentThreadId() ? w->handle : nullptr;
}

BOOL ReleaseCapture()
{
    HWND old;
    {
        Lock lock = lockState();
        old = findWindow(state().capture) ? state().capture : nullptr;
        // Cleared before the message goes out, so a handler that calls GetCapture already sees no
        // capture.
        state().capture = nullptr;
    }
    if (old)
        sendTo(old, WM_CAPTURECHANGED, 0, 0);
    return TRUE;
}

SHORT GetKeyState(int virtualKey)
{
    Lock lock = lockState();
    BYTE k = state().keyState[virtualKey & 0xFF];
    // The down bit lands in the sign bit, so callers can test for a value below zero, as
    // TranslateMessage does. A key stored as 0x81 returns 0x8001.
    return static_cast<SHORT>(((k & 0x80) ? 0x8000 : 0) | (k & 0x01));
}

BOOL GetCursorPos(POINT* point)
{
    if (!point)
        return FALSE;
    Lock lock = lockState();
    *point = state().cursor;
    return TRUE;
}

HWND WindowFromPoint(POINT point)
{
    Lock lock = lockState();
    // Uses geometry and window state alone, with no WM_NCHITTEST. A disabled child yields its
    // parent, while a disabled top-level window is itself returned.
    std::vector<Window*> chain = chainAt(point);
    return chain.empty() ? nullptr : chain.back()->handle;
}

// Takes client coordinates of the parent and looks one level down, counting hidden and disabled
// children too. A point outside the client area gives null; one that hits no child gives the
// parent.
HWND ChildWindowFromPoint(HWND parent, POINT point)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(parent);
    if (!w)
        return nullptr;
    RECT client = clientRectOf(*w);
    if (!PtInRect(&client, point))
        return nullptr;
    for (Window* child : w->children) {
        if (PtInRect(&child->rect, point))
            return child->handle;
    }
    return parent;
}
