// Window classes, per module, with global classes that every module finds.
#include "manager/core.h"
#include "manager/lifetime.h"

#include <algorithm>
#include <cstring>

namespace zendrik::window {

namespace {

// Keeps the table of window classes in the shared state and finds entries by name or by atom.
// RegisterClassA appends an entry under the state lock, and window creation later resolves its
// class through findClassLocked, whose caller must already hold that lock. A class name argument
// can be an atom packed into the pointer, so lookups test for that before reading any characters.
// An entry stays in the table until it is unregistered, which is refused while windows still count
// against it.
bool isAtom(LPCSTR name)
{
    return IS_INTRESOURCE(name);
}

ATOM atomOf(LPCSTR name)
{
    return static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(name));
}

bool nameMatches(const WindowClass& c, LPCSTR name)
{
    return isAtom(name) ? c.atom == atomOf(name) : equalsNoCase(c.name, name);
}

bool isGlobal(const WindowClass& c)
{
    return (c.style & CS_GLOBALCLASS) || !c.instance;
}

}  // namespace

// Searches from strict to loose: the given module's own classes, then global ones, then the first
// match in whatever module. A module's own class therefore shadows a global one of the same name,
// whichever was registered first. The table keeps ownership of the result.
WindowClass* findClassLocked(LPCSTR name, HINSTANCE instance)
{
    if (!name)
        return nullptr;
    auto& classes = state().classes;
    for (auto& c : classes) {
        if (c->instance == instance && nameMatches(*c, name))
            return c.get();
    }
    for (auto& c : classes) {
        if (isGlobal(*c) && nameMatches(*c, name))
            return c.get();
    }
    for (auto& c : classes) {
        if (nameMatches(*c, name))
            return c.get();
    }
    return nullptr;
}

}  // namespace zendrik::window

using namespace zendrik::window;

ATOM RegisterClassA(const WNDCLASSA* wc)
{
    // An atom cannot serve as the name here because the text itself is stored. Negative extra
    // sizes must be stopped before the cast to std::size_t turns them into huge allocations.
    if (!wc || !wc->lpszClassName || IS_INTRESOURCE(wc->lpszClassName) || !*wc->lpszClassName || wc->cbWndExtra < 0 ||
        wc->cbClsExtra < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Lock lock = lockState();
    State& s = state();
    for (auto& c : s.classes) {
        // Names may repeat across modules, but not within one module or between two global
        // classes. A local "Panel" can thus sit beside a global "Panel", while a second global
        // "Panel" is refused.
        bool clash = equalsNoCase(c->name, wc->lpszClassName) &&
                     (c->instance == wc->hInstance || ((wc->style & CS_GLOBALCLASS) && ((c->style & CS_GLOBALCLASS) || !c->instance)));
        if (clash) {
            SetLastError(ERROR_CLASS_ALREADY_EXISTS);
            return 0;
        }
    }
    auto c = std::make_unique<WindowClass>();
    c->name = wc->lpszClassName;
    c->atom = s.nextAtom++;
    c->style = wc->style;
    c->proc = wc->lpfnWndProc;
    c->windowExtra = wc->cbWndExtra;
    c->classExtra.assign(static_cast<std::size_t>(wc->cbClsExtra), 0);
    c->instance = wc->hInstance;
    c->icon = wc->hIcon;
    c->cursor = wc->hCursor;
    c->background = wc->hbrBackground;
    // A menu given as an integer resource has no text to copy, so it is stored as an empty name.
    c->menuName = wc->lpszMenuName && !IS_INTRESOURCE(wc->lpszMenuName) ? wc->lpszMenuName : "";
    // Read before the move below, which leaves c empty.
    ATOM atom = c->atom;
    s.classes.push_back(std::move(c));
    return atom;
}

BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance)
{
    Lock lock = lockState();
    auto& classes = state().classes;
    for (auto it = classes.begin(); it != classes.end(); ++it) {
        WindowClass& c = **it;
        bool match = IS_INTRESOURCE(className) ? c.atom == static_cast<ATOM>(reinterpret_cast<std::uintptr_t>(className))
                                               : className && equalsNoCase(c.name, className);
        // The module must match exactly; unlike findClassLocked, there is no fallback to global
        // classes.
        if (!match || c.instance != instance)
            continue;
        // Each window keeps a plain pointer to its class, so erasing one in use would leave that
        // pointer dangling.
        if (c.windowCount > 0) {
            SetLastError(ERROR_CLASS_HAS_WINDOWS);
            return FALSE;
        }
        classes.erase(it);
        return TRUE;
    }
    SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
    return FALSE;
}

BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wc)
{
    Lock lock = lockState();
    WindowClass* c = findClassLocked(className, instance);
    if (!c || !wc) {
        SetLastError(ERROR_CLASS_DOES_NOT_EXIST);
        return FALSE;
    }
    wc->style = c->style;
    wc->lpfnWndProc = c->proc;
    wc->cbClsExtra = static_cast<int>(c->classExtra.size());
    wc->cbWndExtra = c->windowExtra;
    wc->hInstance = c->instance;
    wc->hIcon = c->icon;
    wc->hCursor = c->cursor;
    wc->hbrBackground = c->background;
    wc->lpszMenuName = nullptr;
    wc->lpszClassName = c->name.c_str();  // stays valid while the class is registered
    return TRUE;
}

int GetClassNameA(HWND hwnd, LPSTR buffer, int size)
{
    Lock lock = lockState();
    Window* w = findWindowOrFail(hwnd);
    if (!w || !buffer || size <= 0)
        return 0;
    const std::string& name = w->windowClass->name;
    // One byte is kept for the terminator: "Button" with size 4 is copied as "But", and 3 is
    // returned.
    int n = std::min<int>(static_cast<int>(name.size()), size - 1);
    std::memcpy(buffer, name.data(), static_cast<std::size_t>(n));
    buffer[n] = '\0';
    return n;
}
