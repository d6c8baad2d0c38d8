// The window manager: classes and windows, per-thread queues (send, post, peek, dispatch),
// registered messages, timers, painting state and the standard scroll bars.
//
// Error contract: BOOL, a handle or a count, with the calling thread's last-error code on failure
// (Windows numbering, texts from base); nothing throws. Threading: every window belongs to the
// thread that created it; its window procedure runs only on that thread (messages from other
// threads are sent or posted to it).
#pragma once

#include "platform/window/export.h"

#include "platform/window/messages.h"

// ---------------------------------------------------------------------------------------------
// Classes and windows.
struct WNDCLASSA {
    UINT style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HINSTANCE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
};

struct CREATESTRUCTA {
    LPVOID lpCreateParams;
    HINSTANCE hInstance;
    HMENU hMenu;
    HWND hwndParent;
    int cy;
    int cx;
    int y;
    int x;
    LONG style;
    LPCSTR lpszName;
    LPCSTR lpszClass;
    DWORD dwExStyle;
};
using LPCREATESTRUCTA = CREATESTRUCTA*;

struct MSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
};
using LPMSG = MSG*;

// Classes are looked up by name (ASCII case folding) and module: a class of the caller's
// module first, then a CS_GLOBALCLASS or system class of that name. A class name may be an
// atom (MAKEINTATOM of RegisterClassA's result).
ZWINDOW_API ATOM RegisterClassA(const WNDCLASSA* wndClass);
ZWINDOW_API BOOL UnregisterClassA(LPCSTR className, HINSTANCE instance);
ZWINDOW_API BOOL GetClassInfoA(HINSTANCE instance, LPCSTR className, WNDCLASSA* wndClass);
ZWINDOW_API int GetClassNameA(HWND hwnd, LPSTR buffer, int size);

// A top-level window (no WS_CHILD) needs a desktop: without one creation fails with
// ERROR_DEVICE_NOT_CONNECTED and nothing is printed. HWND_MESSAGE as parent makes a
// message-only window that needs none.
ZWINDOW_API HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
inline HWND CreateWindowA(LPCSTR className, LPCSTR windowName, DWORD style, int x, int y, int width,
                          int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param)
{
    return CreateWindowExA(0, className, windowName, style, x, y, width, height, parent, menu, instance, param);
}
// Only the owner thread may destroy a window (ERROR_ACCESS_DENIED otherwise, nothing changes).
// WM_DESTROY goes to the window, then to its children; WM_NCDESTROY to the children first.
ZWINDOW_API BOOL DestroyWindow(HWND hwnd);
ZWINDOW_API BOOL IsWindow(HWND hwnd);
ZWINDOW_API BOOL IsChild(HWND parent, HWND hwnd);
ZWINDOW_API DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* processId);
ZWINDOW_API DWORD GetCurrentThreadId();
ZWINDOW_API HWND GetParent(HWND hwnd);
ZWINDOW_API HWND SetParent(HWND child, HWND newParent);
ZWINDOW_API HWND GetWindow(HWND hwnd, UINT command);
ZWINDOW_API HWND GetAncestor(HWND hwnd, UINT flags);
ZWINDOW_API HWND GetTopWindow(HWND hwnd);
ZWINDOW_API HWND GetDesktopWindow();
ZWINDOW_API HWND GetDlgItem(HWND dialog, int id);
ZWINDOW_API int GetDlgCtrlID(HWND hwnd);
ZWINDOW_API HWND FindWindowA(LPCSTR className, LPCSTR windowName);
using WNDENUMPROC = BOOL (*)(HWND, LPARAM);
ZWINDOW_API BOOL EnumChildWindows(HWND parent, WNDENUMPROC callback, LPARAM param);
ZWINDOW_API BOOL EnumThreadWindows(DWORD threadId, WNDENUMPROC callback, LPARAM param);

// Creation hooks of the calling thread: only WH_CBT with HCBT_CREATEWND is served. The hook
// runs after the window exists and before WM_NCCREATE (a class library attaches its window
// object there); a non-zero result makes the creation fail.
struct HHOOK__;
using HHOOK = HHOOK__*;
using HOOKPROC = LRESULT (*)(int code, WPARAM wParam, LPARAM lParam);
constexpr int WH_CBT = 5;
constexpr int HCBT_CREATEWND = 3;
struct CBT_CREATEWNDA {
    CREATESTRUCTA* lpcs;
    HWND hwndInsertAfter;
};
ZWINDOW_API HHOOK SetWindowsHookExA(int idHook, HOOKPROC proc, HINSTANCE module, DWORD threadId);
ZWINDOW_API BOOL UnhookWindowsHookEx(HHOOK hook);
ZWINDOW_API LRESULT CallNextHookEx(HHOOK hook, int code, WPARAM wParam, LPARAM lParam);

ZWINDOW_API LONG_PTR GetWindowLongPtrA(HWND hwnd, int index);
ZWINDOW_API LONG_PTR SetWindowLongPtrA(HWND hwnd, int index, LONG_PTR value);
ZWINDOW_API LONG GetWindowLongA(HWND hwnd, int index);
ZWINDOW_API LONG SetWindowLongA(HWND hwnd, int index, LONG value);
ZWINDOW_API LRESULT CallWindowProcA(WNDPROC proc, HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
ZWINDOW_API LRESULT DefWindowProcA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Text goes through WM_SETTEXT / WM_GETTEXT, so a window procedure can take it over.
ZWINDOW_API BOOL SetWindowTextA(HWND hwnd, LPCSTR text);
ZWINDOW_API int GetWindowTextA(HWND hwnd, LPSTR buffer, int size);
ZWINDOW_API int GetWindowTextLengthA(HWND hwnd);

ZWINDOW_API BOOL ShowWindow(HWND hwnd, int command);
ZWINDOW_API BOOL IsWindowVisible(HWND hwnd);
ZWINDOW_API BOOL EnableWindow(HWND hwnd, BOOL enable);
ZWINDOW_API BOOL IsWindowEnabled(HWND hwnd);
// Minimising is not offered: a window is iconic only while its style carries WS_MINIMIZE.
ZWINDOW_API BOOL IsIconic(HWND hwnd);
ZWINDOW_API HWND SetFocus(HWND hwnd);
ZWINDOW_API HWND GetFocus();
ZWINDOW_API HWND SetActiveWindow(HWND hwnd);
ZWINDOW_API HWND GetActiveWindow();
ZWINDOW_API BOOL SetForegroundWindow(HWND hwnd);
ZWINDOW_API HWND GetForegroundWindow();
ZWINDOW_API HWND SetCapture(HWND hwnd);
ZWINDOW_API HWND GetCapture();
ZWINDOW_API BOOL ReleaseCapture();
ZWINDOW_API SHORT GetKeyState(int virtualKey);
ZWINDOW_API BOOL GetCursorPos(POINT* point);

ZWINDOW_API BOOL GetClientRect(HWND hwnd, RECT* rect);
ZWINDOW_API BOOL GetWindowRect(HWND hwnd, RECT* rect);
ZWINDOW_API BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);
ZWINDOW_API BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int cx, int cy, UINT flags);
ZWINDOW_API BOOL ClientToScreen(HWND hwnd, POINT* point);
ZWINDOW_API BOOL ScreenToClient(HWND hwnd, POINT* point);
ZWINDOW_API int MapWindowPoints(HWND from, HWND to, POINT* points, UINT count);
ZWINDOW_API BOOL AdjustWindowRectEx(RECT* rect, DWORD style, BOOL menu, DWORD exStyle);
ZWINDOW_API HWND WindowFromPoint(POINT point);
ZWINDOW_API HWND ChildWindowFromPoint(HWND parent, POINT point);

// ---------------------------------------------------------------------------------------------
// Messages and queues. Each thread gets its queue when it first uses one of these functions
// or creates a window.
ZWINDOW_API LRESULT SendMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
ZWINDOW_API BOOL PostMessageA(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
ZWINDOW_API BOOL PostThreadMessageA(DWORD threadId, UINT message, WPARAM wParam, LPARAM lParam);
ZWINDOW_API void PostQuitMessage(int exitCode);
ZWINDOW_API BOOL PeekMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax, UINT removeFlags);
ZWINDOW_API BOOL GetMessageA(MSG* msg, HWND hwnd, UINT filterMin, UINT filterMax);
ZWINDOW_API BOOL TranslateMessage(const MSG* msg);
ZWINDOW_API LRESULT DispatchMessageA(const MSG* msg);
ZWINDOW_API BOOL WaitMessage();
ZWINDOW_API DWORD GetQueueStatus(UINT flags);
ZWINDOW_API BOOL InSendMessage();
ZWINDOW_API LONG GetMessageTime();
ZWINDOW_API DWORD GetMessagePos();
// Waits for one of the events (base's events) or for input of the kinds in `wakeMask`;
// WAIT_OBJECT_0 + count when a message arrived. Messages sent from other threads are served
// while it waits.
ZWINDOW_API DWORD MsgWaitForMultipleObjects(DWORD count, const HANDLE* handles, BOOL waitAll, DWORD milliseconds, DWORD wakeMask);
ZWINDOW_API DWORD MsgWaitForMultipleObjectsEx(DWORD count, const HANDLE* handles, DWORD milliseconds, DWORD wakeMask, DWORD flags);

// One process-wide table: one name, one id in 0xC000..0xFFFF; names match without regard to
// case. 0 with ERROR_INVALID_PARAMETER for a null or empty name.
ZWINDOW_API UINT RegisterWindowMessageA(LPCSTR name);

// Timers (WM_TIMER is made when nothing else is pending, like WM_PAINT).
using TIMERPROC = void (*)(HWND, UINT, UINT_PTR, DWORD);
ZWINDOW_API UINT_PTR SetTimer(HWND hwnd, UINT_PTR id, UINT elapse, TIMERPROC proc);
ZWINDOW_API BOOL KillTimer(HWND hwnd, UINT_PTR id);

// ---------------------------------------------------------------------------------------------
// Painting state. Invalidations of one window fold into one update rectangle and one WM_PAINT.
constexpr UINT RDW_INVALIDATE = 0x0001;
constexpr UINT RDW_INTERNALPAINT = 0x0002;
constexpr UINT RDW_ERASE = 0x0004;
constexpr UINT RDW_VALIDATE = 0x0008;
constexpr UINT RDW_NOINTERNALPAINT = 0x0010;
constexpr UINT RDW_NOERASE = 0x0020;
constexpr UINT RDW_NOCHILDREN = 0x0040;
constexpr UINT RDW_ALLCHILDREN = 0x0080;
constexpr UINT RDW_UPDATENOW = 0x0100;
constexpr UINT RDW_ERASENOW = 0x0200;
constexpr UINT RDW_FRAME = 0x0400;
constexpr UINT RDW_NOFRAME = 0x0800;
ZWINDOW_API BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase);
ZWINDOW_API BOOL ValidateRect(HWND hwnd, const RECT* rect);
ZWINDOW_API BOOL UpdateWindow(HWND hwnd);
ZWINDOW_API BOOL GetUpdateRect(HWND hwnd, RECT* rect, BOOL erase);
ZWINDOW_API BOOL RedrawWindow(HWND hwnd, const RECT* rect, HRGN region, UINT flags);

// ---------------------------------------------------------------------------------------------
// Window scroll bars (SB_HORZ, SB_VERT). Page and position are clamped as the platform does:
// page to 0..max-min+1, position to min..max-max(page-1,0). A bar is shown while its range
// can scroll and hidden otherwise (disabled instead with SIF_DISABLENOSCROLL).
ZWINDOW_API int SetScrollInfo(HWND hwnd, int bar, const SCROLLINFO* info, BOOL redraw);
ZWINDOW_API BOOL GetScrollInfo(HWND hwnd, int bar, SCROLLINFO* info);
ZWINDOW_API int SetScrollPos(HWND hwnd, int bar, int position, BOOL redraw);
ZWINDOW_API int GetScrollPos(HWND hwnd, int bar);
ZWINDOW_API BOOL SetScrollRange(HWND hwnd, int bar, int minimum, int maximum, BOOL redraw);
ZWINDOW_API BOOL GetScrollRange(HWND hwnd, int bar, int* minimum, int* maximum);
ZWINDOW_API BOOL ShowScrollBar(HWND hwnd, int bar, BOOL show);
constexpr UINT ESB_ENABLE_BOTH = 0;
constexpr UINT ESB_DISABLE_BOTH = 3;
ZWINDOW_API BOOL EnableScrollBar(HWND hwnd, UINT bar, UINT arrows);
