// Handles, callback types, packed-parameter helpers and geometry of the window layer, with its
// last-error codes beside base's. Everything else in platform/window builds on these.
#pragma once

#include "platform/window/export.h"

#include "platform/base.h"

#include <cstdint>

// ---------------------------------------------------------------------------------------------
// Scalar and handle types.
using ATOM = WORD;
using LPBYTE = BYTE*;

struct HWND__;
using HWND = HWND__*;
struct HINSTANCE__;
using HINSTANCE = HINSTANCE__*;
using HMODULE = HINSTANCE;
struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HDC__;
using HDC = HDC__*;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;
struct HPEN__;
using HPEN = HPEN__*;
struct HFONT__;
using HFONT = HFONT__*;
struct HBITMAP__;
using HBITMAP = HBITMAP__*;
struct HRGN__;
using HRGN = HRGN__*;
using HGDIOBJ = void*;

#ifndef CALLBACK
#define CALLBACK
#endif
#ifndef WINAPI
#define WINAPI
#endif

using WNDPROC = LRESULT (*)(HWND, UINT, WPARAM, LPARAM);
using DLGPROC = INT_PTR (*)(HWND, UINT, WPARAM, LPARAM);

#ifndef MAKEINTRESOURCEA
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#endif
#ifndef IS_INTRESOURCE
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
#endif

constexpr WPARAM MAKEWPARAM(WORD lo, WORD hi) { return MAKELONG(lo, hi); }
constexpr LPARAM MAKELPARAM(WORD lo, WORD hi) { return static_cast<LPARAM>(MAKELONG(lo, hi)); }
constexpr LRESULT MAKELRESULT(WORD lo, WORD hi) { return static_cast<LRESULT>(MAKELONG(lo, hi)); }
// Signed coordinates packed into an LPARAM (mouse messages).
constexpr int GET_X_LPARAM(LPARAM lp) { return static_cast<SHORT>(LOWORD(static_cast<std::uintptr_t>(lp))); }
constexpr int GET_Y_LPARAM(LPARAM lp) { return static_cast<SHORT>(HIWORD(static_cast<std::uintptr_t>(lp))); }

// ---------------------------------------------------------------------------------------------
// Geometry.
struct POINT {
    LONG x;
    LONG y;
};
struct SIZE {
    LONG cx;
    LONG cy;
};
struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
using LPRECT = RECT*;
using LPCRECT = const RECT*;
using LPPOINT = POINT*;

ZWINDOW_API BOOL SetRect(RECT* rect, int left, int top, int right, int bottom);
ZWINDOW_API BOOL SetRectEmpty(RECT* rect);
ZWINDOW_API BOOL CopyRect(RECT* destination, const RECT* source);
ZWINDOW_API BOOL IsRectEmpty(const RECT* rect);
ZWINDOW_API BOOL EqualRect(const RECT* a, const RECT* b);
ZWINDOW_API BOOL PtInRect(const RECT* rect, POINT point);
ZWINDOW_API BOOL OffsetRect(RECT* rect, int dx, int dy);
ZWINDOW_API BOOL InflateRect(RECT* rect, int dx, int dy);
ZWINDOW_API BOOL IntersectRect(RECT* destination, const RECT* a, const RECT* b);
ZWINDOW_API BOOL UnionRect(RECT* destination, const RECT* a, const RECT* b);

// ---------------------------------------------------------------------------------------------
// Last-error codes of the window manager besides base's (Windows numbering). A top-level window
// without a desktop to show it on fails with base's ERROR_DEVICE_NOT_CONNECTED.
constexpr DWORD ERROR_TLW_WITH_WSCHILD = 1406;
constexpr DWORD ERROR_CLASS_DOES_NOT_EXIST = 1411;
constexpr DWORD ERROR_CLASS_HAS_WINDOWS = 1412;
constexpr DWORD ERROR_INVALID_INDEX = 1413;
constexpr DWORD ERROR_CONTROL_ID_NOT_FOUND = 1421;
constexpr DWORD ERROR_INVALID_THREAD_ID = 1444;
constexpr DWORD ERROR_NO_SCROLLBARS = 1447;
