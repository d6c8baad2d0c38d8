// Private pieces shared by the dialog manager and the standard controls.
#pragma once

#include "platform/dialog.h"

#include <optional>
#include <string>
#include <string_view>

namespace zendrik::window::dialogs {

// A control text with its '&' prefixes resolved: "&&" is a literal '&', "&x" marks x.
struct PrefixedText {
    std::string shown;
    int underlined = -1;  // index into `shown`, -1 when no letter is marked
};
PrefixedText resolvePrefix(std::string_view text);
// The marked letter of `text`, folded to upper case (ASCII), or 0.
char mnemonicOf(std::string_view text);
char foldUpper(char c);

// A length drawn at 96 dpi, in pixels at the display's dots per inch.
int atDisplayDpi(int pixels);
// The em of the 8-point dialog font at the display's dots per inch (11 at 96, 21 at 192).
int dialogFontPixels();

std::string windowText(HWND hwnd);
DWORD styleOf(HWND hwnd);
LRESULT dialogCode(HWND hwnd, MSG* msg = nullptr);
bool isPushButton(HWND hwnd);
bool isAutoRadio(HWND hwnd);
// The first and one-past-last controls of the radio group that contains `control` (groups run
// from a WS_GROUP control to the next one).
HWND groupStart(HWND control);
bool startsGroup(HWND control);

// How a control paints its text: one line or several (CR LF, LF), aligned, with or without
// the '&' prefix, grey when disabled. Text wider than the rectangle is cut at its edge.
enum class Align { Left, Centre, Right };
struct TextStyle {
    Align align = Align::Left;
    bool verticalCentre = false;
    bool prefix = true;
    bool disabled = false;
};
void drawControlText(HDC dc, std::string_view text, const RECT& rect, const TextStyle& style);
// The extent of a text as it is drawn (prefixes resolved, widest line, lines stacked).
SIZE measureControlText(HDC dc, std::string_view text, bool prefix);

// The font a control draws with: the one set by WM_SETFONT, else the dialog font.
HFONT dialogFont();
HFONT controlFont(HWND hwnd);
// The line height of a font (the dialog font when null), measured on the window's DC.
int fontLineHeight(HWND hwnd, HFONT font);
// What every simple control does with its font, its background, its text and its enabled state:
// keeps the font in `font` and repaints after a change. Empty for any other message.
std::optional<LRESULT> handleCommonControlMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                  HFONT& font);

// Classic colours.
COLORREF faceColour();

// Sends WM_COMMAND with `code` from `control` to its parent.
void notifyParent(HWND control, WORD code);

// Invalidates every push button of `dialog`, whose default frame follows the focus.
void refreshPushButtons(HWND dialog);

// The control state kept in a window's first extra bytes.
template <typename State> State* stateOf(HWND hwnd)
{
    return reinterpret_cast<State*>(GetWindowLongPtrA(hwnd, 0));
}

// Window procedures of the standard classes.
LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
LRESULT listBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The dialog manager's focus move: sets the focus, remembers it for reactivation and selects
// the whole text of an edit control.
void setDialogFocus(HWND dialog, HWND control);

}  // namespace zendrik::window::dialogs
