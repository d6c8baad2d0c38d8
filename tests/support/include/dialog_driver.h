// Drives dialogs on the headless desktop the way a user does: clicks at the controls' places
// and keys, through the window layer's injected input. Header only; the test links zwindow.
// A test program picks the headless desktop (ZENDRIK_DESKTOP=headless) before any window.
#pragma once

#include "platform/dialog.h"
#include "platform/window/headless_desktop.h"
#include "wait_until.h"

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace dialogtest {

inline const bool useHeadlessDesktop = [] {
    setenv("ZENDRIK_DESKTOP", "headless", 1);
    return true;
}();

// Dispatches what the calling thread has, through `dialog`'s keyboard when one is given, until
// the queue stays empty for a few rounds.
inline void pump(HWND dialog = nullptr)
{
    MSG msg{};
    for (int quiet = 0; quiet < 3;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            quiet = 0;
            if (!dialog || !IsWindow(dialog) || !IsDialogMessageA(dialog, &msg)) {
                TranslateMessage(&msg);
                DispatchMessageA(&msg);
            }
        } else {
            ++quiet;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

using testsupport::waitUntil;

// A shown top-level window with this caption (any thread of the process), or null.
inline HWND waitForWindow(const char* caption, std::chrono::milliseconds timeout = std::chrono::seconds(5))
{
    HWND found = nullptr;
    waitUntil([&] {
        found = FindWindowA(nullptr, caption);
        return found && IsWindowVisible(found);
    }, timeout);
    return found && IsWindowVisible(found) ? found : nullptr;
}

inline POINT centreOf(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

inline void click(HWND hwnd)
{
    const POINT p = centreOf(hwnd);
    zendrik::window::injectClick(p.x, p.y);
}

inline void doubleClick(HWND hwnd)
{
    click(hwnd);
    click(hwnd);
}

inline void click(HWND dialog, int id) { click(GetDlgItem(dialog, id)); }

// The close box: the point of the caption row that the window itself calls HTCLOSE.
inline bool clickCloseBox(HWND dialog)
{
    RECT r{};
    GetWindowRect(dialog, &r);
    for (int y = r.top; y < r.top + 30 && y < r.bottom; ++y) {
        for (int x = r.right - 1; x > r.right - 40 && x > r.left; --x) {
            if (SendMessageA(dialog, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))) == HTCLOSE) {
                zendrik::window::injectClick(x, y);
                return true;
            }
        }
    }
    return false;
}

inline void key(int virtualKey)
{
    zendrik::window::injectKey(virtualKey, true);
    zendrik::window::injectKey(virtualKey, false);
}

inline void shiftKey(int virtualKey)
{
    zendrik::window::injectKey(VK_SHIFT, true);
    key(virtualKey);
    zendrik::window::injectKey(VK_SHIFT, false);
}

// Alt held while a letter is pressed (the letter as its virtual key, upper case).
inline void altKey(char letter)
{
    zendrik::window::injectKey(VK_MENU, true);
    key(static_cast<unsigned char>(letter));
    zendrik::window::injectKey(VK_MENU, false);
}

inline bool checked(HWND dialog, int id) { return IsDlgButtonChecked(dialog, id) == BST_CHECKED; }

}  // namespace dialogtest
