// Test windows whose procedure records every message it gets and lets a test answer some.
// A test program includes it after choosing its desktop (see useHeadlessDesktop).
#pragma once

#include "platform/window.h"
#include "platform/window/headless_desktop.h"

#include <cstdlib>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace windowtest {

// Picks the headless desktop for the whole test program, before any window exists.
inline const bool useHeadlessDesktop = [] {
    setenv("ZENDRIK_DESKTOP", "headless", 1);
    return true;
}();

struct Recorded {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD thread;
};

// The object behind a test window (its GWLP_USERDATA): a message log and an optional answer.
struct TestWindow {
    using Handler = std::function<std::optional<LRESULT>(HWND, UINT, WPARAM, LPARAM)>;
    Handler handler;
    std::mutex mutex;
    std::vector<Recorded> log;

    std::vector<Recorded> messages(UINT message)
    {
        std::lock_guard lock(mutex);
        std::vector<Recorded> out;
        for (const Recorded& r : log) {
            if (r.message == message)
                out.push_back(r);
        }
        return out;
    }
    std::size_t count(UINT message) { return messages(message).size(); }
};

inline LRESULT testWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        auto* cs = reinterpret_cast<CREATESTRUCTA*>(lParam);
        SetWindowLongPtrA(hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(cs->lpCreateParams));
    }
    auto* self = reinterpret_cast<TestWindow*>(GetWindowLongPtrA(hwnd, GWLP_USERDATA));
    if (self) {
        {
            std::lock_guard lock(self->mutex);
            self->log.push_back(Recorded { hwnd, message, wParam, lParam, GetCurrentThreadId() });
        }
        if (self->handler) {
            if (auto answer = self->handler(hwnd, message, wParam, lParam))
                return *answer;
        }
    }
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

inline const char* testClass()
{
    static const char* name = [] {
        WNDCLASSA wc {};
        wc.lpfnWndProc = testWindowProc;
        wc.cbWndExtra = DLGWINDOWEXTRA;
        wc.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
        wc.lpszClassName = "ZendrikTestWindow";
        RegisterClassA(&wc);
        return "ZendrikTestWindow";
    }();
    return name;
}

inline HWND makeWindow(TestWindow& object, DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = nullptr,
                       RECT rect = RECT { 10, 10, 210, 160 }, int id = 0, DWORD exStyle = 0)
{
    return CreateWindowExA(exStyle, testClass(), "test", style, rect.left, rect.top, rect.right - rect.left,
                           rect.bottom - rect.top, parent, reinterpret_cast<HMENU>(static_cast<std::intptr_t>(id)), nullptr,
                           &object);
}

// Dispatches everything the calling thread has, paint included, until the queue is empty.
inline void pump()
{
    MSG msg;
    while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
}

}  // namespace windowtest
