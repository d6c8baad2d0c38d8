// Window data: long values, extra bytes, text, and the relations between windows.
#include "manager/core.h"
#include "manager/lifetime.h"

#include <cstring>
#include <unistd.h>

namespace zendrik::window {

namespace {

// Bounds-checks an index into the window's extra bytes. The whole value must fit: with 8 extra
// bytes, index 4 works for a 4-byte value but fails for an 8-byte one (4 + 8 > 8). The sign is
// tested first because a negative index cast to size_t would be huge. `slot` is written only on
// success.
bool extraSlot(Window& w, int index, std::size_t size, BYTE*& slot)
{
    if (index < 0 || static_cast<std::size_t>(index) + size > w.extra.size()) {
        SetLastError(ERROR_INVALID_INDEX);
        return false;
    }
    slot = w.extra.data() + index;
    return true;
}

// Serves both the LONG and the LONG_PTR readers. `size` matters only for extra bytes; the named
// values come back in full and the LONG callers narrow them. Lock held.
LONG_PTR getLocked(Window& w, int index, std::size_t size)
{
    switch (index) {
    case GWLP_WNDPROC:
        return reinterpret_cast<LONG_PTR>(w.proc);
    case GWLP_HINSTANCE:
        return reinterpret_cast<LONG_PTR>(w.instance);
    case GWLP_HWNDPARENT:
        // One index, two relations: a child window reports its parent, any other window its owner.
        return reinterpret_cast<LONG_PTR>(w.isChild() ? (w.parent ? w.parent->handle : nullptr) : (w.owner ? w.owner->handle : nullptr));
    case GWLP_ID:
        return w.id;
    case GWL_STYLE:
        // Going through LONG extends the sign, so a style with the top bit set (WS_POPUP) reads as
        // a negative LONG_PTR. setLocked casts back to DWORD, which restores the same bits.
        return static_cast<LONG>(w.style);
    case GWL_EXSTYLE:
        return static_cast<LONG>(w.exStyle);
    case GWLP_USERDATA:
        return w.userData;
    // Any index without a case of its own is an offset into the extra bytes, so an unhandled
    // negative index ends in ERROR_INVALID_INDEX.
    default: {
        BYTE* slot = nullptr;
        if (!extraSlot(w, index, size, slot))
            return 0;
        if (size == sizeof(LONG)) {
            LONG v;
            // Copied by memcpy because the offset is the caller's choice and need not be aligned
            // for the type.
            std::memcpy(&v, slot, sizeof v);
            return v;
        }
        LONG_PTR v;
        std::memcpy(&v, slot, sizeof v);
        return v;
    }
    }
}

// Stores a value and returns the one it replaced, read through getLocked before anything changes.
// Only the field is written here: no message is sent and nothing is repainted. Lock held.
LONG_PTR setLocked(Window& w, int index, LONG_PTR value, std::size_t size)
{
    LONG_PTR old = getLocked(w, index, size);
    switch (index) {
    case GWLP_WNDPROC:
        w.proc = reinterpret_cast<WNDPROC>(value);
        break;
    case GWLP_HINSTANCE:
        w.instance = reinterpret_cast<HINSTANCE>(value);
        break;
    case GWLP_HWNDPARENT:
        // For a child the call changes nothing and still returns the parent; SetParent is what
        // moves a child. For other windows a handle that finds no window clears the owner.
        if (!w.isChild()) {
            Window* owner = findWindow(reinterpret_cast<HWND>(value));
            w.owner = owner;
        }
        break;
    case GWLP_ID:
        w.id = value;
        break;
    case GWL_STYLE:
        w.style = static_cast<DWORD>(value);
        break;
    case GWL_EXSTYLE:
        w.exStyle = static_cast<DWORD>(value);
        break;
    case GWLP_USERDATA:
        w.userData = value;
        break;
    default: {
        BYTE* slot = nullptr;
        if (!extraSlot(w, index, size, slot))
            return 0;
        if (size == sizeof(LONG)) {
            LONG v = static_cast<LONG>(value);
            std::memcpy(slot, &v, sizeof v);
        } else {
            std::memcpy(slot, &value, sizeof value);
        }
    }
    }
    return old;
}

// The list that holds this window, in the order GetWindow walks. It is a reference into shared
// state, so it may be used only while the lock is held. A child without a parent counts among the
// top-level windows, the same choice SetParent makes when it detaches one.
const std::vector<Window*>& siblingsOf(const Window& w)
{
    if (w.isChild() && w.parent)
        return w.parent->children;
    return state().topLevels;
}

// The desktop window: the screen as a window, owned by no thread, never destroyed.
LRESULT desktopProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

}  // namespace

}  // namespace zendrik::window

using namespace zendrik::window;

LONG_PTR GetWindowLongPtrA(HWND hwnd, int index)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    return w ? getLocked(*w, index, sizeof(LONG_PTR)) : 0;
}

LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    return w ? setLocked(*w, index, value, sizeof(LONG_PTR)) : 0;
}

LONG GetWindowLongA(HWND hwnd, int index)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    return w ? static_cast<LONG>(getLocked(*w, index, sizeof(LONG))) : 0;
}

LONG SetWindowLongA(HWND hwnd, int index, LONG value)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    return w ? static_cast<LONG>(setLocked(*w, index, value, sizeof(LONG))) : 0;
}

BOOL SetWindowTextA(HWND hwnd, LPCSTR text)
{
    // The handle is checked up front so that a bad one gives its own error. The text itself is set
    // by the window's procedure through WM_SETTEXT, and no lock is taken here around that call.
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    return SendMessageA(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text)) ? TRUE : FALSE;
}

int GetWindowTextA(HWND hwnd, LPSTR buffer, int size)
{
    if (!buffer || size <= 0)
        return 0;
    // Terminated before anything can fail, so the caller holds an empty string even when the
    // handle is bad or the procedure writes nothing.
    buffer[0] = '\0';
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXT, static_cast<WPARAM>(size), reinterpret_cast<LPARAM>(buffer)));
}

int GetWindowTextLengthA(HWND hwnd)
{
    if (!IsWindow(hwnd)) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return 0;
    }
    return static_cast<int>(SendMessageA(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w)
        return 0;
    // The process id is optional and is written only for a window that exists. It is this
    // process's own id, whichever window is asked about.
    if (processId)
        *processId = static_cast<DWORD>(getpid());
    return w->threadId;
}

HWND GetParent(HWND hwnd)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w)
        return nullptr;
    if (w->isChild())
        return w->parent ? w->parent->handle : nullptr;
    // An owner counts as the parent only for a WS_POPUP window; an owned window without that style
    // gets null. GetWindow with GW_OWNER reports the owner in both cases.
    if ((w->style & WS_POPUP) && w->owner)
        return w->owner->handle;
    return nullptr;
}

BOOL IsChild(HWND parent, HWND hwnd)
{
    Lock lock = lockState();
    Window* p = findWindow(parent);
    Window* w = findWindow(hwnd);
    // A window is not its own child, and an unknown handle on either side simply gives FALSE.
    return p && w && w != p && isDescendantOf(w, p) ? TRUE : FALSE;
}

// Moves a window between its parent's child list and the top-level list. A window must stand in
// exactly one of them, so both handles are checked before either list is touched.
HWND SetParent(HWND hwnd, HWND newParent)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w)
        return nullptr;
    Window* p = newParent ? findWindowOrFail(newParent) : nullptr;
    // A new parent from inside the window's own subtree would close a loop, and recursive walks
    // such as collectDescendants would never end.
    if (newParent && (!p || isDescendantOf(p, w)))
        return nullptr;
    // Read before the links change. A window that was top-level has no old parent, so null is also
    // the result of a successful call.
    HWND old = w->isChild() && w->parent ? w->parent->handle : nullptr;
    if (w->isChild() && w->parent)
        std::erase(w->parent->children, w);
    else
        std::erase(state().topLevels, w);
    if (p) {
        w->parent = p;
        w->style |= WS_CHILD;
        // A new child goes to the end of its siblings, while a window that becomes top-level goes
        // to the front of that list.
        p->children.push_back(w);
        w->surface.reset();
    } else {
        w->parent = nullptr;
        w->style &= ~WS_CHILD;
        state().topLevels.insert(state().topLevels.begin(), w);
    }
    return old;
}

// The child and owner relations are answered first because they do not need the sibling list.
HWND GetWindow(HWND hwnd, UINT command)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w)
        return nullptr;
    if (command == GW_CHILD)
        return w->children.empty() ? nullptr : w->children.front()->handle;
    if (command == GW_OWNER)
        return !w->isChild() && w->owner ? w->owner->handle : nullptr;
    const auto& siblings = siblingsOf(*w);
    auto it = std::find(siblings.begin(), siblings.end(), w);
    switch (command) {
    case GW_HWNDFIRST:
        return siblings.empty() ? nullptr : siblings.front()->handle;
    case GW_HWNDLAST:
        return siblings.empty() ? nullptr : siblings.back()->handle;
    case GW_HWNDNEXT:
        // The search can come up empty: the desktop window is in the window table but not in the
        // top-level list. Testing for end() first keeps `it + 1` valid.
        return it == siblings.end() || it + 1 == siblings.end() ? nullptr : (*(it + 1))->handle;
    case GW_HWNDPREV:
        return it == siblings.end() || it == siblings.begin() ? nullptr : (*(it - 1))->handle;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetTopWindow(HWND hwnd)
{
    if (!hwnd) {
        Lock lock = lockState();
        // The first window in the list that is not message-only is the top one.
        for (Window* top : state().topLevels) {
            if (!top->messageOnly)
                return top->handle;
        }
        return nullptr;
    }
    return GetWindow(hwnd, GW_CHILD);
}

HWND GetAncestor(HWND hwnd, UINT flags)
{
    // Fetched before the lock is taken. The first call builds the desktop under the lock, so a
    // thread that waited for that while holding the lock could deadlock with the thread doing the
    // building.
    HWND desktop = GetDesktopWindow();
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w || hwnd == desktop)
        return nullptr;
    switch (flags) {
    case GA_PARENT:
        // A top-level window's parent is the desktop here, where GetParent gives its owner or
        // null.
        return w->isChild() && w->parent ? w->parent->handle : desktop;
    case GA_ROOT:
        return topLevelOf(w)->handle;
    case GA_ROOTOWNER: {
        Window* root = topLevelOf(w);
        // Climbs the whole chain: for a dialog owned by a dialog owned by a main window, the
        // result is the main window.
        while (root->owner)
            root = root->owner;
        return root->handle;
    }
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
}

HWND GetDesktopWindow()
{
    // The initializer of a local static runs once even when threads race, so there is a single
    // desktop window. Its size is the screen size at that first call.
    static HWND desktop = [] {
        static const char* className = "#32769";
        WNDCLASSA wc {};
        wc.style = CS_GLOBALCLASS;
        wc.lpfnWndProc = desktopProc;
        wc.lpszClassName = className;
        // The class must be registered before findClassLocked looks it up below, and this happens
        // before the lock is taken.
        RegisterClassA(&wc);
        int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
        Lock lock = lockState();
        State& s = state();
        auto w = std::make_unique<Window>();
        w->handle = reinterpret_cast<HWND>(s.nextHandle);
        s.nextHandle += 4;
        w->windowClass = findClassLocked(className, nullptr);
        w->windowClass->windowCount++;
        w->proc = desktopProc;
        w->style = WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN;
        w->messageOnly = true;  // never painted, never hit: the screen shows top-level windows
        w->rect = RECT { 0, 0, width, height };
        // Saved now because `w` is empty once it has been moved into the table. The window goes
        // into that table only, not into the top-level list.
        HWND hwnd = w->handle;
        s.windows.emplace(hwnd, std::move(w));
        return hwnd;
    }();
    return desktop;
}

HWND GetDlgItem(HWND dialog, int id)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(dialog);
    if (!w)
        return nullptr;
    // Looks at direct children only. When ids repeat, the first in sibling order wins.
    for (Window* child : w->children) {
        if (static_cast<int>(child->id) == id)
            return child->handle;
    }
    SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
    return nullptr;
}

int GetDlgCtrlID(HWND hwnd)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    return w && w->isChild() ? static_cast<int>(w->id) : 0;
}

// Returns the first top-level window that meets both conditions; a null class or name matches
// anything. The class may be a name, compared without regard to case, or an atom carried in the
// pointer value. The title must match exactly.
HWND FindWindowA(LPCSTR className, LPCSTR windowName)
{
    Lock lock = lockState();
    for (Window* top : state().topLevels) {
        if (top->messageOnly)
            continue;
        if (className && !IS_INTRESOURCE(className) && !equalsNoCase(top->windowClass->name, className))
            continue;
        if (className && IS_INTRESOURCE(className) && top->windowClass->atom != static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(className)))
            continue;
        if (windowName && top->text != windowName)
            continue;
        return top->handle;
    }
    return nullptr;
}

namespace {

// Depth first, each window before its own children: with A holding A1 and a sibling B, the order
// is A, A1, B. Lock held.
void collectDescendants(const Window& w, std::vector<HWND>& out)
{
    for (Window* child : w.children) {
        out.push_back(child->handle);
        collectDescendants(*child, out);
    }
}

}  // namespace

// Handles are collected under the lock and the callback runs without it, so the callback may
// create, move or destroy windows. Windows created meanwhile are not visited.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param)
{
    std::vector<HWND> handles;
    {
        Lock lock = lockState();
        Window* w = findWindowOrFail(parent);
        if (!w || !callback)
            return FALSE;
        collectDescendants(*w, handles);
    }
    for (HWND h : handles) {
        // An earlier callback may have destroyed this window, so each handle is checked again just
        // before use. Stopping early still returns TRUE, unlike in EnumThreadWindows.
        if (IsWindow(h) && !callback(h, param))
            break;
    }
    return TRUE;
}

BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM param)
{
    std::vector<HWND> handles;
    {
        Lock lock = lockState();
        for (Window* top : state().topLevels) {
            if (top->threadId == threadId && !top->messageOnly)
                handles.push_back(top->handle);
        }
    }
    // Works on a copy of the handles for the same reason as EnumChildWindows. A thread without
    // windows gives TRUE.
    for (HWND h : handles) {
        if (IsWindow(h) && callback && !callback(h, param))
            return FALSE;
    }
    return TRUE;
}
