// Dialog templates in C++ data form, the choice of a template's language, and the pure
// arithmetic that turns a template into pixels. Nothing here needs a window. A module keeps
// its templates with its other resources (one per id and language) and hands the dialog
// manager a pointer to the one it picked.
#pragma once

#include "platform/window/export.h"

#include "platform/wintypes.h"

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

using LANGID = WORD;

constexpr LANGID LANGID_GERMAN = 1031;   // German (Germany)
constexpr LANGID LANGID_ENGLISH = 1033;  // English (United States)

// Dialog styles (the low word of a dialog template's style).
constexpr DWORD DS_ABSALIGN = 0x0001;
constexpr DWORD DS_3DLOOK = 0x0004;
constexpr DWORD DS_SETFONT = 0x0040;
constexpr DWORD DS_MODALFRAME = 0x0080;
constexpr DWORD DS_CONTROL = 0x0400;
constexpr DWORD DS_CENTER = 0x0800;

// Button styles.
constexpr DWORD BS_PUSHBUTTON = 0x0000;
constexpr DWORD BS_DEFPUSHBUTTON = 0x0001;
constexpr DWORD BS_CHECKBOX = 0x0002;
constexpr DWORD BS_AUTOCHECKBOX = 0x0003;
constexpr DWORD BS_RADIOBUTTON = 0x0004;
constexpr DWORD BS_GROUPBOX = 0x0007;
constexpr DWORD BS_AUTORADIOBUTTON = 0x0009;
constexpr DWORD BS_TYPEMASK = 0x000F;

// Static styles.
constexpr DWORD SS_LEFT = 0x0000;
constexpr DWORD SS_CENTER = 0x0001;
constexpr DWORD SS_RIGHT = 0x0002;
constexpr DWORD SS_ICON = 0x0003;
constexpr DWORD SS_BITMAP = 0x000E;
constexpr DWORD SS_TYPEMASK = 0x001F;
constexpr DWORD SS_NOPREFIX = 0x0080;
constexpr DWORD SS_CENTERIMAGE = 0x0200;

// Edit styles.
constexpr DWORD ES_LEFT = 0x0000;
constexpr DWORD ES_MULTILINE = 0x0004;
constexpr DWORD ES_AUTOVSCROLL = 0x0040;
constexpr DWORD ES_AUTOHSCROLL = 0x0080;
constexpr DWORD ES_READONLY = 0x0800;

// List box styles.
constexpr DWORD LBS_NOTIFY = 0x0001;
constexpr DWORD LBS_SORT = 0x0002;
constexpr DWORD LBS_USETABSTOPS = 0x0080;
constexpr DWORD LBS_NOINTEGRALHEIGHT = 0x0100;

// Id of a static control that the code never addresses.
constexpr INT IDC_STATIC = -1;

// One control of a template: window class ("BUTTON", "STATIC", "EDIT", "LISTBOX"), id, text
// (8-bit ANSI text; for a picture static the name of its bitmap or icon, "#130" for number
// 130), style, extended style, and position and size in dialog units.
struct DLGITEMTEMPLATE {
    LPCSTR windowClass;
    INT id;
    LPCSTR text;
    DWORD style;
    DWORD exStyle;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
};

// A dialog: style, extended style, position and size of the client area in dialog units,
// caption, dialog font, and the controls in tab order.
struct DLGTEMPLATE {
    DWORD style;
    DWORD exStyle;
    SHORT x;
    SHORT y;
    SHORT cx;
    SHORT cy;
    LPCSTR caption;
    LPCSTR fontName;
    WORD pointSize;
    std::span<const DLGITEMTEMPLATE> items;
};

namespace zendrik::window {

// The language the user reads, from LC_ALL, then LC_MESSAGES, then LANG (the first that is
// set and not empty decides, as in POSIX): German for "de" and "de_*", otherwise English.
ZWINDOW_API LANGID userLanguageFromLocale(std::string_view lcAll, std::string_view lcMessages, std::string_view lang);
ZWINDOW_API LANGID userLanguage();  // from this process's environment

// Dialog base units: the dialog font's average letter width (from the extent of the 52 Latin
// letters, rounded) and its height, as the platform derives them.
struct BaseUnits {
    int cx;
    int cy;
};
ZWINDOW_API BaseUnits baseUnitsFromLetterExtent(int extentOf52Letters, int fontHeight);

// Rounds a*b/c to the nearest integer, halves away from zero (the platform's MulDiv).
ZWINDOW_API int mulDiv(int a, int b, int c);

struct PixelRect {
    int x;
    int y;
    int cx;
    int cy;
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

ZWINDOW_API PixelRect dialogUnitsToPixels(int x, int y, int cx, int cy, BaseUnits units);

// A template laid out in pixels: the client area's size at the template's position, and each
// control's rectangle in client coordinates, in template order.
struct DialogLayout {
    PixelRect client;
    std::vector<PixelRect> controls;
};
ZWINDOW_API DialogLayout layOutDialog(const DLGTEMPLATE& dialog, BaseUnits units);

// The top-left corner at which a window of `windowWidth` x `windowHeight` stands centred in
// an area of `areaWidth` x `areaHeight`, never above or left of the area.
ZWINDOW_API PixelRect centreIn(int windowWidth, int windowHeight, int areaWidth, int areaHeight);

}  // namespace zendrik::window
