// Drawing: device contexts over one software renderer, brushes, pens, fonts and bitmaps, system
// colours, 3-D edges, text through FreeType, icons.
#pragma once

#include "platform/window/export.h"

#include "platform/window/types.h"

// ---------------------------------------------------------------------------------------------
// Drawing. Colours are COLORREF 0x00BBGGRR.
struct PAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[32];
};
using LPPAINTSTRUCT = PAINTSTRUCT*;

struct TEXTMETRICA {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    BYTE tmFirstChar;
    BYTE tmLastChar;
    BYTE tmDefaultChar;
    BYTE tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};

constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
    LONG lfHeight;
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    CHAR lfFaceName[LF_FACESIZE];
};
constexpr LONG FW_NORMAL = 400;
constexpr LONG FW_BOLD = 700;
constexpr int LOGPIXELSX = 88;
constexpr int LOGPIXELSY = 90;
constexpr int HORZRES = 8;
constexpr int VERTRES = 10;
constexpr int BITSPIXEL = 12;

struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};

// System colours (the classic grey scheme).
constexpr int COLOR_SCROLLBAR = 0;
constexpr int COLOR_BACKGROUND = 1;
constexpr int COLOR_ACTIVECAPTION = 2;
constexpr int COLOR_INACTIVECAPTION = 3;
constexpr int COLOR_MENU = 4;
constexpr int COLOR_WINDOW = 5;
constexpr int COLOR_WINDOWFRAME = 6;
constexpr int COLOR_MENUTEXT = 7;
constexpr int COLOR_WINDOWTEXT = 8;
constexpr int COLOR_CAPTIONTEXT = 9;
constexpr int COLOR_ACTIVEBORDER = 10;
constexpr int COLOR_INACTIVEBORDER = 11;
constexpr int COLOR_APPWORKSPACE = 12;
constexpr int COLOR_HIGHLIGHT = 13;
constexpr int COLOR_HIGHLIGHTTEXT = 14;
constexpr int COLOR_BTNFACE = 15;
constexpr int COLOR_BTNSHADOW = 16;
constexpr int COLOR_GRAYTEXT = 17;
constexpr int COLOR_BTNTEXT = 18;
constexpr int COLOR_INACTIVECAPTIONTEXT = 19;
constexpr int COLOR_BTNHIGHLIGHT = 20;
constexpr int COLOR_3DDKSHADOW = 21;
constexpr int COLOR_3DLIGHT = 22;
constexpr int COLOR_INFOTEXT = 23;
constexpr int COLOR_INFOBK = 24;
constexpr int COLOR_3DFACE = COLOR_BTNFACE;
constexpr int COLOR_3DSHADOW = COLOR_BTNSHADOW;
constexpr int COLOR_3DHIGHLIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_3DHILIGHT = COLOR_BTNHIGHLIGHT;
constexpr int COLOR_BTNHILIGHT = COLOR_BTNHIGHLIGHT;
ZWINDOW_API DWORD GetSysColor(int index);
ZWINDOW_API HBRUSH GetSysColorBrush(int index);

// Stock objects.
constexpr int WHITE_BRUSH = 0;
constexpr int LTGRAY_BRUSH = 1;
constexpr int GRAY_BRUSH = 2;
constexpr int DKGRAY_BRUSH = 3;
constexpr int BLACK_BRUSH = 4;
constexpr int NULL_BRUSH = 5;
constexpr int HOLLOW_BRUSH = NULL_BRUSH;
constexpr int WHITE_PEN = 6;
constexpr int BLACK_PEN = 7;
constexpr int NULL_PEN = 8;
constexpr int OEM_FIXED_FONT = 10;
constexpr int ANSI_FIXED_FONT = 11;
constexpr int ANSI_VAR_FONT = 12;
constexpr int SYSTEM_FONT = 13;
constexpr int DEVICE_DEFAULT_FONT = 14;
constexpr int SYSTEM_FIXED_FONT = 16;
constexpr int DEFAULT_GUI_FONT = 17;
ZWINDOW_API HGDIOBJ GetStockObject(int index);

constexpr int PS_SOLID = 0;
constexpr int PS_DASH = 1;
constexpr int PS_DOT = 2;
constexpr int PS_NULL = 5;
ZWINDOW_API HBRUSH CreateSolidBrush(COLORREF colour);
ZWINDOW_API HPEN CreatePen(int style, int width, COLORREF colour);
ZWINDOW_API HFONT CreateFontIndirectA(const LOGFONTA* font);
ZWINDOW_API HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic,
                  DWORD underline, DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision,
                  DWORD quality, DWORD pitchAndFamily, LPCSTR faceName);
// A 32-bit top-down bitmap (bits per pixel 32 only; other depths fail).
ZWINDOW_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits);
ZWINDOW_API HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height);
ZWINDOW_API BOOL DeleteObject(HGDIOBJ object);
ZWINDOW_API int GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
ZWINDOW_API HGDIOBJ SelectObject(HDC dc, HGDIOBJ object);

// Device contexts. A window's DC draws into its top-level window's surface, clipped to the
// window (client area, or the whole window for GetWindowDC).
ZWINDOW_API HDC GetDC(HWND hwnd);
ZWINDOW_API HDC GetWindowDC(HWND hwnd);
ZWINDOW_API int ReleaseDC(HWND hwnd, HDC dc);
ZWINDOW_API HDC BeginPaint(HWND hwnd, PAINTSTRUCT* paint);
ZWINDOW_API BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* paint);
ZWINDOW_API HDC CreateCompatibleDC(HDC dc);
ZWINDOW_API BOOL DeleteDC(HDC dc);
ZWINDOW_API HWND WindowFromDC(HDC dc);
ZWINDOW_API int GetDeviceCaps(HDC dc, int index);
ZWINDOW_API int SaveDC(HDC dc);
ZWINDOW_API BOOL RestoreDC(HDC dc, int saved);

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;
constexpr COLORREF CLR_INVALID = 0xFFFFFFFF;
ZWINDOW_API COLORREF SetBkColor(HDC dc, COLORREF colour);
ZWINDOW_API COLORREF GetBkColor(HDC dc);
ZWINDOW_API COLORREF SetTextColor(HDC dc, COLORREF colour);
ZWINDOW_API COLORREF GetTextColor(HDC dc);
ZWINDOW_API int SetBkMode(HDC dc, int mode);
ZWINDOW_API int GetBkMode(HDC dc);
ZWINDOW_API BOOL SetViewportOrgEx(HDC dc, int x, int y, POINT* old);
ZWINDOW_API BOOL GetViewportOrgEx(HDC dc, POINT* origin);
constexpr int NULLREGION = 1;
constexpr int SIMPLEREGION = 2;
constexpr int COMPLEXREGION = 3;
ZWINDOW_API int IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
ZWINDOW_API int GetClipBox(HDC dc, RECT* rect);

ZWINDOW_API COLORREF SetPixel(HDC dc, int x, int y, COLORREF colour);
ZWINDOW_API COLORREF GetPixel(HDC dc, int x, int y);
ZWINDOW_API BOOL MoveToEx(HDC dc, int x, int y, POINT* old);
ZWINDOW_API BOOL LineTo(HDC dc, int x, int y);
ZWINDOW_API BOOL Rectangle(HDC dc, int left, int top, int right, int bottom);
ZWINDOW_API BOOL Ellipse(HDC dc, int left, int top, int right, int bottom);
ZWINDOW_API BOOL Polyline(HDC dc, const POINT* points, int count);
ZWINDOW_API int FillRect(HDC dc, const RECT* rect, HBRUSH brush);
ZWINDOW_API int FrameRect(HDC dc, const RECT* rect, HBRUSH brush);
ZWINDOW_API BOOL InvertRect(HDC dc, const RECT* rect);
ZWINDOW_API BOOL DrawFocusRect(HDC dc, const RECT* rect);
ZWINDOW_API BOOL PatBlt(HDC dc, int x, int y, int width, int height, DWORD rop);
constexpr DWORD SRCCOPY = 0x00CC0020;
constexpr DWORD PATCOPY = 0x00F00021;
constexpr DWORD DSTINVERT = 0x00550009;
constexpr DWORD BLACKNESS = 0x00000042;
constexpr DWORD WHITENESS = 0x00FF0062;
ZWINDOW_API BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY, DWORD rop);
ZWINDOW_API BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sourceX, int sourceY,
                int sourceWidth, int sourceHeight, DWORD rop);
// How StretchBlt resizes: COLORONCOLOR repeats or drops pixels; HALFTONE averages the area each
// new pixel covers (pictures stay clean at any scale). Returns the previous mode, 0 on error.
constexpr int COLORONCOLOR = 3;
constexpr int HALFTONE = 4;
ZWINDOW_API int SetStretchBltMode(HDC dc, int mode);
ZWINDOW_API int GetStretchBltMode(HDC dc);

// 3-D edges.
constexpr UINT BDR_RAISEDOUTER = 0x0001;
constexpr UINT BDR_SUNKENOUTER = 0x0002;
constexpr UINT BDR_RAISEDINNER = 0x0004;
constexpr UINT BDR_SUNKENINNER = 0x0008;
constexpr UINT EDGE_RAISED = BDR_RAISEDOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_SUNKEN = BDR_SUNKENOUTER | BDR_SUNKENINNER;
constexpr UINT EDGE_ETCHED = BDR_SUNKENOUTER | BDR_RAISEDINNER;
constexpr UINT EDGE_BUMP = BDR_RAISEDOUTER | BDR_SUNKENINNER;
constexpr UINT BF_LEFT = 0x0001;
constexpr UINT BF_TOP = 0x0002;
constexpr UINT BF_RIGHT = 0x0004;
constexpr UINT BF_BOTTOM = 0x0008;
constexpr UINT BF_RECT = BF_LEFT | BF_TOP | BF_RIGHT | BF_BOTTOM;
constexpr UINT BF_MIDDLE = 0x0800;
constexpr UINT BF_SOFT = 0x1000;
constexpr UINT BF_ADJUST = 0x2000;
constexpr UINT BF_FLAT = 0x4000;
constexpr UINT BF_MONO = 0x8000;
ZWINDOW_API BOOL DrawEdge(HDC dc, RECT* rect, UINT edge, UINT flags);

// Text. Strings are ANSI (Windows-1252).
constexpr UINT ETO_OPAQUE = 0x0002;
constexpr UINT ETO_CLIPPED = 0x0004;
constexpr UINT DT_TOP = 0x00000000;
constexpr UINT DT_LEFT = 0x00000000;
constexpr UINT DT_CENTER = 0x00000001;
constexpr UINT DT_RIGHT = 0x00000002;
constexpr UINT DT_VCENTER = 0x00000004;
constexpr UINT DT_BOTTOM = 0x00000008;
constexpr UINT DT_WORDBREAK = 0x00000010;
constexpr UINT DT_SINGLELINE = 0x00000020;
constexpr UINT DT_EXPANDTABS = 0x00000040;
constexpr UINT DT_NOCLIP = 0x00000100;
constexpr UINT DT_CALCRECT = 0x00000400;
constexpr UINT DT_NOPREFIX = 0x00000800;
constexpr UINT DT_END_ELLIPSIS = 0x00008000;
constexpr UINT DT_HIDEPREFIX = 0x00100000;
ZWINDOW_API BOOL TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
ZWINDOW_API BOOL ExtTextOutA(HDC dc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx);
ZWINDOW_API int DrawTextA(HDC dc, LPCSTR text, int length, RECT* rect, UINT format);
ZWINDOW_API BOOL GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, SIZE* size);
ZWINDOW_API BOOL GetTextMetricsA(HDC dc, TEXTMETRICA* metrics);
constexpr UINT TA_LEFT = 0;
constexpr UINT TA_TOP = 0;
constexpr UINT TA_RIGHT = 2;
constexpr UINT TA_CENTER = 6;
constexpr UINT TA_BOTTOM = 8;
constexpr UINT TA_BASELINE = 24;
ZWINDOW_API UINT SetTextAlign(HDC dc, UINT align);
ZWINDOW_API UINT GetTextAlign(HDC dc);

// Icons. CreateIconFromResourceEx takes this platform's resource form of an icon, a PNG
// picture (its alpha channel is the mask); LoadIconA(nullptr, IDI_*) gives stock icons.
constexpr UINT LR_DEFAULTCOLOR = 0;
constexpr UINT LR_DEFAULTSIZE = 0x0040;
inline LPCSTR const IDI_APPLICATION = MAKEINTRESOURCEA(32512);
inline LPCSTR const IDI_ERROR = MAKEINTRESOURCEA(32513);
inline LPCSTR const IDI_QUESTION = MAKEINTRESOURCEA(32514);
inline LPCSTR const IDI_WARNING = MAKEINTRESOURCEA(32515);
inline LPCSTR const IDI_INFORMATION = MAKEINTRESOURCEA(32516);
inline LPCSTR const IDC_ARROW = MAKEINTRESOURCEA(32512);
ZWINDOW_API HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL icon, DWORD version, int width, int height, UINT flags);
ZWINDOW_API HICON LoadIconA(HINSTANCE instance, LPCSTR name);
ZWINDOW_API HCURSOR LoadCursorA(HINSTANCE instance, LPCSTR name);
ZWINDOW_API HCURSOR SetCursor(HCURSOR cursor);
ZWINDOW_API BOOL DestroyIcon(HICON icon);
ZWINDOW_API BOOL DrawIcon(HDC dc, int x, int y, HICON icon);
constexpr UINT DI_NORMAL = 0x0003;
ZWINDOW_API BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH flicker, UINT flags);

// Beeps are silent here: the headless desktop has no sound and X11's bell is not worth a
// round trip.
ZWINDOW_API BOOL MessageBeep(UINT type);
