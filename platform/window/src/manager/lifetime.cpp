// Creating and destroying windows, and the creation hooks that a class library uses to
// attach its window objects.
#include "manager/lifetime.h"
#include "draw/surface.h"
#include "manager/placement.h"
#include "model/presenter.h"

#include <algorithm>

namespace zendrik::window {

namespace {

// Creates windows, links them into the shared tree and takes them down again. Creation fills in
// and publishes the window under the state lock, then releases the lock to run hooks and send
// messages. Destruction handles owned windows first, sends WM_DESTROY from parent to child, then
// WM_NCDESTROY from child to parent, freeing each window after its last message. Procedures can
// destroy windows while the lock is free, so handles are carried across those stretches and looked
// up again. A thread that ends goes through the same teardown for the windows it still has.
constexpr std::uint32_t desktopGrey = 0xC0C0C0;

// A default x replaces y as well, and a default width replaces the height, whatever the caller
// passed for them. Child and popup windows get 0 in place of a default.
void placeDefault(DWORD style, int& x, int& y, int& width, int& height)
{
    bool overlapped = !(style & (WS_CHILD | WS_POPUP));
    SIZE screen = presenter() ? presenter()->screenSize() : SIZE { 1024, 768 };
    if (x == CW_USEDEFAULT) {
        static int cascade = 0;  // under the state lock
        // The third defaulted overlapped window has step 52 and lands at (72, 72); the ninth
        // starts again at (20, 20).
        int step = overlapped ? 26 * (cascade++ % 8) : 0;
        x = overlapped ? 20 + step : 0;
        y = overlapped ? 20 + step : 0;
    }
    if (width == CW_USEDEFAULT) {
        width = overlapped ? screen.cx * 3 / 4 : 0;
        height = overlapped ? screen.cy * 3 / 4 : 0;
    }
}

// The list is copied under the lock and the hook called without it, because a hook may install or
// remove hooks or call other window functions. A non-zero answer vetoes the creation.
bool runCreationHooks(ThreadQueue& self, HWND hwnd, CREATESTRUCTA& cs)
{
    std::vector<std::pair<HHOOK, HOOKPROC>> hooks;
    {
        Lock lock = lockState();
        hooks = self.cbtHooks;
    }
    if (hooks.empty())
        return true;
    CBT_CREATEWNDA cbt { &cs, HWND_TOP };
    // The newest hook runs first and passes on with CallNextHookEx.
    return hooks.front().second(HCBT_CREATEWND, reinterpret_cast<WPARAM>(hwnd), reinterpret_cast<LPARAM>(&cbt)) == 0;
}

// Removes a window whose WM_NCDESTROY has been sent (or that goes silently). Lock held.
void freeWindowLocked(Window& w, ThreadQueue& self)
{
    State& s = state();
    // Copied because the last statement destroys the window that holds it, while the clean-up
    // steps compare against the handle.
    HWND hwnd = w.handle;
    if (w.parent && w.isChild())
        std::erase(w.parent->children, &w);
    std::erase(s.topLevels, &w);
    for (Window* child : w.children)
        child->parent = nullptr;  // only after a silent teardown can any be left
    // Owned windows that still exist outlive their owner, so their back pointers are cleared
    // before they can dangle.
    for (auto& [h, other] : s.windows) {
        if (other->owner == &w)
            other->owner = nullptr;
    }
    // Senders waiting on this window get 0 now.
    for (auto it = self.sent.begin(); it != self.sent.end();) {
        if ((*it)->hwnd == hwnd) {
            (*it)->done = true;
            (*it)->result = 0;
            // The result and the done mark are set before the wake, so the sender finds its answer
            // ready.
            if ((*it)->sender)
                (*it)->sender->wake();
            it = self.sent.erase(it);
        } else {
            ++it;
        }
    }
    killWindowTimers(self, hwnd);
    if (self.focus == hwnd)
        self.focus = nullptr;
    if (self.activeWindow == hwnd)
        self.activeWindow = nullptr;
    if (s.capture == hwnd)
        s.capture = nullptr;
    if (s.foreground == hwnd)
        s.foreground = nullptr;
    // Lets UnregisterClassA succeed once the last window of the class has gone.
    w.windowClass->windowCount--;
    w.lifecycle = Lifecycle::Gone;
    // This must come last: the table owns the window, so w is invalid from here on.
    s.windows.erase(hwnd);
}

// Sends WM_DESTROY to a window before its children. The destroySent mark keeps a window from
// getting the message twice if teardown reaches it again.
void sendDestroy(HWND hwnd, Teardown teardown)
{
    std::vector<HWND> children;
    {
        Lock lock = lockState();
        Window* w = findWindow(hwnd);
        if (!w || w->destroySent)
            return;
        w->destroySent = true;
        w->lifecycle = Lifecycle::Destroying;
    }
    if (teardown == Teardown::WithMessages)
        sendTo(hwnd, WM_DESTROY, 0, 0);
    {
        // The children are listed after the parent's WM_DESTROY, because its handler may have
        // added or destroyed some.
        Lock lock = lockState();
        Window* w = findWindow(hwnd);
        if (!w)
            return;
        for (Window* child : w->children)
            children.push_back(child->handle);
    }
    for (HWND child : children)
        sendDestroy(child, teardown);
}

void finalize(HWND hwnd, Teardown teardown, ThreadQueue& self)
{
    std::vector<HWND> children;
    {
        Lock lock = lockState();
        Window* w = findWindow(hwnd);
        if (!w)
            return;
        for (Window* child : w->children)
            children.push_back(child->handle);
    }
    // Children finish first, so the parent still exists while they handle WM_NCDESTROY.
    for (HWND child : children)
        finalize(child, teardown, self);
    if (teardown == Teardown::WithMessages)
        sendTo(hwnd, WM_NCDESTROY, 0, 0);
    Lock lock = lockState();
    // The window is looked up again because the WM_NCDESTROY handler ran without the lock.
    if (Window* w = findWindow(hwnd)) {
        // A child of another thread is freed by this thread: answer its senders from its queue.
        ThreadQueue* owner = w->queue ? w->queue : &self;
        freeWindowLocked(*w, *owner);
    }
}

// Hides the window before it goes, so its parent repaints what it covered. Lock not held.
void hideForDestroy(HWND hwnd, ThreadQueue& self, bool& wasActive, HWND& owner, bool& topLevel)
{
    Lock lock = lockState();
    Window* w = findWindow(hwnd);
    if (!w)
        return;
    // The three results are set before the return for hidden windows, because destroyTree needs
    // them whether or not the window was showing. wasActive has to be read now, since freeing the
    // window clears activeWindow.
    topLevel = !w->isChild();
    owner = w->owner ? w->owner->handle : nullptr;
    wasActive = self.activeWindow == hwnd;
    // Focus and capture are dropped if they lie within the tree being destroyed, not just on its
    // root.
    if (Window* focus = findWindow(self.focus); focus && isDescendantOf(focus, w))
        self.focus = nullptr;
    if (Window* capture = findWindow(state().capture); capture && isDescendantOf(capture, w))
        state().capture = nullptr;
    if (!w->isVisibleSelf())
        return;
    w->style &= ~WS_VISIBLE;
    if (w->isChild() && w->parent)
        invalidateLocked(*w->parent, &w->rect, true, true);
}

void destroyTree(HWND hwnd, Teardown teardown)
{
    ThreadQueue& self = currentQueue();
    // Owned windows go first.
    std::vector<HWND> owned;
    {
        Lock lock = lockState();
        Window* w = findWindow(hwnd);
        if (!w)
            return;
        for (Window* top : state().topLevels) {
            // Windows owned across threads are not destroyed here; they merely lose their owner
            // when it is freed.
            if (top->owner == w && top->threadId == self.threadId())
                owned.push_back(top->handle);
        }
    }
    for (HWND o : owned)
        destroyTree(o, teardown);

    bool wasActive = false, topLevel = false;
    HWND owner = nullptr;
    hideForDestroy(hwnd, self, wasActive, owner, topLevel);
    // The presenter is told twice: here once the window is hidden, and again below once it is
    // gone.
    if (topLevel)
        notifyPresenter(hwnd);
    sendDestroy(hwnd, teardown);
    finalize(hwnd, teardown, self);
    if (topLevel)
        notifyPresenter(hwnd);
    // Activation is passed on after the window is gone, with its former owner as the hint. A
    // silent teardown activates nothing.
    if (wasActive && teardown == Teardown::WithMessages)
        activateNext(owner);
}

}  // namespace

// Destroys the calling thread's windows one tree at a time. Each round scans the table afresh,
// because a teardown can remove many entries and would invalidate an iterator kept across it.
void destroyThreadWindows(Teardown teardown)
{
    for (;;) {
        HWND next = nullptr;
        {
            Lock lock = lockState();
            DWORD me = currentThreadId();
            for (auto& [hwnd, w] : state().windows) {
                // Picks the roots of what this thread owns: a child is skipped if its parent
                // belongs to the same thread, since it goes with that parent. A child under
                // another thread's window counts as a root.
                if (w->threadId == me && w->lifecycle != Lifecycle::Gone && (!w->isChild() || !w->parent || w->parent->threadId != me)) {
                    next = hwnd;
                    break;
                }
            }
        }
        if (!next)
            return;
        destroyTree(next, teardown);
        Lock lock = lockState();
        if (Window* w = findWindow(next)) {
            // A procedure that refused to let go is removed anyway: its thread is gone.
            freeWindowLocked(*w, currentQueue());
        }
    }
}

}  // namespace zendrik::window

using namespace zendrik::window;

// Works in two stages. Under the lock it validates the arguments and publishes the window; without
// the lock it runs the hooks, then WM_NCCREATE, WM_CREATE, WM_SIZE and WM_MOVE, and shows the
// window last. A null result means that creation was refused or that the window was destroyed
// along the way.
HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    ThreadQueue& self = currentQueue();
    bool messageOnly = parent == HWND_MESSAGE;
    bool child = (style & WS_CHILD) != 0;
    Presenter* desktop = presenter();
    // Only windows that need a place on the display are refused here; child and message-only
    // windows pass this test without one.
    if (!child && !messageOnly && (!desktop || !desktop->available())) {
        SetLastError(ERROR_DEVICE_NOT_CONNECTED);
        return nullptr;
    }
    Lock lock = lockState();
    State& s = state();
    WindowClass* windowClass = findClassLocked(className, instance);
    if (!windowClass) {
        SetLastError(ERROR_CANNOT_FIND_WND_CLASS);
        return nullptr;
    }
    Window* parentWindow = nullptr;
    Window* owner = nullptr;
    if (child) {
        if (!parent || messageOnly) {
            SetLastError(ERROR_TLW_WITH_WSCHILD);
            return nullptr;
        }
        if (!(parentWindow = findWindowOrFail(parent)))
            return nullptr;
    } else if (parent && !messageOnly) {
        Window* p = findWindowOrFail(parent);
        if (!p)
            return nullptr;
        // Ownership is between top-level windows, so naming a button as the parent makes the
        // window around it the owner.
        owner = topLevelOf(p);
    }
    if (!child && !(style & WS_POPUP))
        style |= WS_CAPTION | WS_CLIPSIBLINGS;  // an overlapped window always has a caption
    placeDefault(style, x, y, width, height);

    auto created = std::make_unique<Window>();
    // The reference stays valid after created is moved into the table, since the move passes on
    // the pointer and not the object.
    Window& w = *created;
    w.handle = reinterpret_cast<HWND>(s.nextHandle);
    s.nextHandle += 4;
    w.windowClass = windowClass;
    w.proc = windowClass->proc;
    w.queue = &self;
    w.threadId = self.threadId();
    w.parent = parentWindow;
    w.owner = owner;
    w.style = style & ~WS_VISIBLE;  // shown after WM_CREATE
    w.exStyle = exStyle;
    // For a child the menu argument carries its control identifier.
    w.id = child ? reinterpret_cast<LONG_PTR>(menu) : 0;
    w.instance = instance;
    w.extra.assign(static_cast<std::size_t>(windowClass->windowExtra), 0);
    // Negative sizes are raised to 0, so the rectangle is never inverted by them.
    w.rect = RECT { x, y, x + std::max(width, 0), y + std::max(height, 0) };
    w.hbar.present = (style & WS_HSCROLL) != 0;
    w.vbar.present = (style & WS_VSCROLL) != 0;
    w.messageOnly = messageOnly;
    if (!child && !messageOnly)
        w.surface = std::make_shared<Surface>(w.rect.right - w.rect.left, w.rect.bottom - w.rect.top, desktopGrey);
    HWND hwnd = w.handle;
    if (parentWindow)
        parentWindow->children.push_back(&w);  // new children go to the bottom
    else
        s.topLevels.insert(s.topLevels.begin(), &w);
    // Counted before the lock is released, so another thread cannot unregister the class while
    // this window points to it.
    windowClass->windowCount++;
    s.windows.emplace(hwnd, std::move(created));
    lock.unlock();

    CREATESTRUCTA cs { param, instance, menu, parent == HWND_MESSAGE ? nullptr : parent, height, width, y, x,
                       static_cast<LONG>(style), windowName, className, exStyle };
    // A refusal by a hook or WM_NCCREATE comes before WM_CREATE, so the window gets no WM_DESTROY.
    // After a failed WM_CREATE it goes through the full DestroyWindow sequence.
    auto fail = [&](bool destroyMessages) -> HWND {
        if (destroyMessages) {
            DestroyWindow(hwnd);
        } else {
            finalize(hwnd, Teardown::WithMessages, self);  // WM_NCDESTROY only
        }
        return nullptr;
    };
    if (!runCreationHooks(self, hwnd, cs))
        return fail(false);
    if (!sendTo(hwnd, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(&cs)))
        return fail(false);
    // A zero answer has already been handled; this catches a procedure that accepted the message
    // but destroyed the window while handling it.
    if (!IsWindow(hwnd))
        return nullptr;
    if (sendTo(hwnd, WM_CREATE, 0, reinterpret_cast<LPARAM>(&cs)) == -1)
        return fail(true);
    if (!IsWindow(hwnd))
        return nullptr;
    RECT client {};
    GetClientRect(hwnd, &client);
    sendTo(hwnd, WM_SIZE, SIZE_RESTORED, MAKELPARAM(static_cast<WORD>(client.right), static_cast<WORD>(client.bottom)));
    POINT origin {};
    {
        Lock again = lockState();
        if (Window* made = findWindow(hwnd)) {
            origin = clientOriginOnScreen(*made);
            // WM_MOVE reports a child's position relative to its parent's client area. Client
            // origins of (130, 90) and (100, 50) on screen give (30, 40); a top-level window keeps
            // its screen position.
            if (made->isChild() && made->parent) {
                POINT base = clientOriginOnScreen(*made->parent);
                origin.x -= base.x;
                origin.y -= base.y;
            }
        }
    }
    sendTo(hwnd, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(origin.x), static_cast<WORD>(origin.y)));
    if ((style & WS_VISIBLE) && IsWindow(hwnd))
        ShowWindow(hwnd, SW_SHOW);
    // Showing the window can run its procedures too, so the handle is checked once more before it
    // is returned.
    return IsWindow(hwnd) ? hwnd : nullptr;
}

BOOL DestroyWindow(HWND hwnd)
{
    ThreadQueue& self = currentQueue();
    {
        Lock lock = lockState();
        Window* w = findWindowOrFail(hwnd);
        if (!w)
            return FALSE;
        // Only the thread that created a window may destroy it.
        if (w->threadId != self.threadId()) {
            SetLastError(ERROR_ACCESS_DENIED);
            return FALSE;
        }
        // A second call made from within the teardown, for instance by a WM_DESTROY handler,
        // reports success without starting another one.
        if (w->lifecycle == Lifecycle::Destroying)
            return TRUE;
    }
    destroyTree(hwnd, Teardown::WithMessages);
    return TRUE;
}

// The answer holds for the moment of the lookup; another thread may destroy its window right
// after.
BOOL IsWindow(HWND hwnd)
{
    Lock lock = lockState();
    return findWindow(hwnd) ? TRUE : FALSE;
}

// Accepts WH_CBT hooks for the calling thread alone; a thread id of 0 is taken to mean that thread
// as well.
HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId)
{
    (void)module;
    if (idHook != WH_CBT || !proc || (threadId != 0 && threadId != GetCurrentThreadId())) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    ThreadQueue& self = currentQueue();
    Lock lock = lockState();
    static std::uintptr_t nextHook = 0x100;
    auto hook = reinterpret_cast<HHOOK>(nextHook += 4);
    // Inserted at the front, because runCreationHooks starts there and CallNextHookEx moves
    // towards older hooks.
    self.cbtHooks.insert(self.cbtHooks.begin(), { hook, proc });
    return hook;
}

// Looks through the hooks of every thread, so a hook can be removed from a thread other than the
// one that installed it.
BOOL UnhookWindowsHookEx(HHOOK hook)
{
    Lock lock = lockState();
    for (auto& [id, queue] : state().threads) {
        auto& hooks = queue->cbtHooks;
        auto it = std::find_if(hooks.begin(), hooks.end(), [&](const auto& h) { return h.first == hook; });
        if (it != hooks.end()) {
            hooks.erase(it);
            return TRUE;
        }
    }
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
}

// The caller passes its own handle, and the hook installed before it runs next. At the end of the
// chain, or if the handle is no longer listed, the result is 0, which lets the creation go ahead.
LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam)
{
    HOOKPROC next = nullptr;
    {
        ThreadQueue& self = currentQueue();
        Lock lock = lockState();
        auto& hooks = self.cbtHooks;
        auto it = std::find_if(hooks.begin(), hooks.end(), [&](const auto& h) { return h.first == hook; });
        if (it != hooks.end() && ++it != hooks.end())
            next = it->second;
    }
    // Called with the lock released, since the next hook may itself use functions that take it.
    return next ? next(code, wParam, lParam) : 0;
}
