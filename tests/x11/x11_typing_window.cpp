// A window of the library on the X display that reports what typing gives it: one line per
// WM_KEYDOWN ("key 0xVK") and WM_CHAR ("char 0xCC", the Windows-1252 code), flushed at once;
// "shown" once it is on the screen. It ends at its close command.
//
//   x11-typing-window TITLE
#include "platform/window.h"

#include <cstdio>

namespace {

LRESULT CALLBACK typingProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
        std::printf("key 0x%02X\n", static_cast<unsigned>(wParam));
        std::fflush(stdout);
        return 0;
    case WM_CHAR:
        std::printf("char 0x%02X\n", static_cast<unsigned>(wParam) & 0xFF);
        std::fflush(stdout);
        return 0;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: x11-typing-window TITLE\n");
        return 2;
    }
    WNDCLASSA wc {};
    wc.lpfnWndProc = typingProc;
    wc.lpszClassName = "ZendrikTypingWindow";
    if (!RegisterClassA(&wc))
        return 1;
    HWND hwnd = CreateWindowExA(0, wc.lpszClassName, argv[1], WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU, 100, 100, 320, 200,
                                nullptr, nullptr, nullptr, nullptr);
    if (!hwnd) {
        std::fprintf(stderr, "x11-typing-window: no desktop\n");
        return 1;
    }
    ShowWindow(hwnd, SW_SHOW);
    SetForegroundWindow(hwnd);
    std::printf("shown\n");
    std::fflush(stdout);
    MSG msg;
    while (GetMessageA(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return 0;
}
