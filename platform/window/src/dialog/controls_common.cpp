// Text, style and group helpers that every standard control and the dialog manager share.
#include "dialog/dialog_internal.h"

#include <algorithm>
#include <vector>

namespace zendrik::window::dialogs {

char foldUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

PrefixedText resolvePrefix(std::string_view text)
{
    PrefixedText result;
    result.shown.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '&' && i + 1 < text.size()) {
            ++i;
            if (text[i] != '&' && result.underlined < 0)
                result.underlined = static_cast<int>(result.shown.size());
        } else if (text[i] == '&') {
            continue;  // a trailing '&' marks nothing and shows nothing
        }
        result.shown.push_back(text[i]);
    }
    return result;
}

char mnemonicOf(std::string_view text)
{
    const PrefixedText resolved = resolvePrefix(text);
    return resolved.underlined < 0 ? 0 : foldUpper(resolved.shown[static_cast<std::size_t>(resolved.underlined)]);
}

std::string windowText(HWND hwnd)
{
    const int length = GetWindowTextLengthA(hwnd);
    std::string text(static_cast<std::size_t>(std::max(length, 0)) + 1, '\0');
    const int copied = GetWindowTextA(hwnd, text.data(), static_cast<int>(text.size()));
    text.resize(static_cast<std::size_t>(std::max(copied, 0)));
    return text;
}

DWORD styleOf(HWND hwnd) { return static_cast<DWORD>(GetWindowLongA(hwnd, GWL_STYLE)); }

LRESULT dialogCode(HWND hwnd, MSG* msg)
{
    return hwnd ? SendMessageA(hwnd, WM_GETDLGCODE, msg ? msg->wParam : 0, reinterpret_cast<LPARAM>(msg)) : 0;
}

bool isPushButton(HWND hwnd) { return (dialogCode(hwnd) & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) != 0; }

bool isAutoRadio(HWND hwnd)
{
    return (dialogCode(hwnd) & DLGC_RADIOBUTTON) && (styleOf(hwnd) & BS_TYPEMASK) == BS_AUTORADIOBUTTON;
}

bool startsGroup(HWND control) { return (styleOf(control) & WS_GROUP) != 0; }

HWND groupStart(HWND control)
{
    HWND start = control;
    while (start && !startsGroup(start)) {
        HWND previous = GetWindow(start, GW_HWNDPREV);
        if (!previous)
            break;
        start = previous;
    }
    return start;
}

namespace {

std::vector<std::string_view> splitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n') {
            std::size_t end = (i > start && text[i - 1] == '\r') ? i - 1 : i;
            lines.push_back(text.substr(start, end - start));
            start = i + 1;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

int lineHeight(HDC dc)
{
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    return metrics.tmHeight > 0 ? metrics.tmHeight : 13;
}

int textWidth(HDC dc, std::string_view text)
{
    SIZE size{};
    GetTextExtentPoint32A(dc, text.data(), static_cast<int>(text.size()), &size);
    return size.cx;
}

void drawLine(HDC dc, std::string_view line, int x, int y, bool prefix, int height)
{
    const PrefixedText resolved = prefix ? resolvePrefix(line) : PrefixedText{std::string(line), -1};
    TextOutA(dc, x, y, resolved.shown.data(), static_cast<int>(resolved.shown.size()));
    if (resolved.underlined >= 0) {
        const std::string_view shown(resolved.shown);
        const int left = x + textWidth(dc, shown.substr(0, static_cast<std::size_t>(resolved.underlined)));
        const int right = x + textWidth(dc, shown.substr(0, static_cast<std::size_t>(resolved.underlined) + 1));
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc, &metrics);
        // One line width thick at the display's scale, as the other lines of the controls.
        const int thickness = std::max(1, atDisplayDpi(1));
        const int underlineY = y + (metrics.tmAscent > 0 ? metrics.tmAscent + thickness : height - 2 * thickness);
        HBRUSH ink = CreateSolidBrush(GetTextColor(dc));
        const RECT underline{left, underlineY, right, underlineY + thickness};
        FillRect(dc, &underline, ink);
        DeleteObject(ink);
    }
}

}  // namespace

SIZE measureControlText(HDC dc, std::string_view text, bool prefix)
{
    SIZE extent{0, 0};
    const int height = lineHeight(dc);
    for (std::string_view line : splitLines(text)) {
        const std::string shown = prefix ? resolvePrefix(line).shown : std::string(line);
        extent.cx = std::max<LONG>(extent.cx, textWidth(dc, shown));
        extent.cy += height;
    }
    return extent;
}

void drawControlText(HDC dc, std::string_view text, const RECT& rect, const TextStyle& style)
{
    const int height = lineHeight(dc);
    const std::vector<std::string_view> lines = splitLines(text);
    int y = rect.top;
    if (style.verticalCentre)
        y = rect.top + (rect.bottom - rect.top - height * static_cast<int>(lines.size())) / 2;
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, rect.left, rect.top, rect.right, rect.bottom);
    SetBkMode(dc, TRANSPARENT);
    for (std::string_view line : lines) {
        const std::string shown = style.prefix ? resolvePrefix(line).shown : std::string(line);
        const int width = textWidth(dc, shown);
        int x = rect.left;
        if (style.align == Align::Centre)
            x = rect.left + std::max(0, (static_cast<int>(rect.right - rect.left) - width) / 2);
        else if (style.align == Align::Right)
            x = rect.right - width;
        if (style.disabled) {
            // The engraved look: a white copy one pixel down and right under the grey text.
            SetTextColor(dc, GetSysColor(COLOR_BTNHIGHLIGHT));
            drawLine(dc, line, x + 1, y + 1, style.prefix, height);
            SetTextColor(dc, GetSysColor(COLOR_GRAYTEXT));
        }
        drawLine(dc, line, x, y, style.prefix, height);
        y += height;
    }
    RestoreDC(dc, saved);
}

int atDisplayDpi(int pixels)
{
    static const int dpi = GetDeviceCaps(nullptr, LOGPIXELSY);
    return dpi == 96 ? pixels : mulDiv(pixels, dpi, 96);
}

int dialogFontPixels()
{
    static const int dpi = GetDeviceCaps(nullptr, LOGPIXELSY);
    return dpi == 96 ? 11 : mulDiv(8, dpi, 72);
}

HFONT dialogFont()
{
    // The stand-in for the 8-point dialog font, at the display's dots per inch.
    static HFONT font = CreateFontA(-dialogFontPixels(), 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    return font;
}

HFONT controlFont(HWND hwnd)
{
    HFONT font = reinterpret_cast<HFONT>(SendMessageA(hwnd, WM_GETFONT, 0, 0));
    return font ? font : dialogFont();
}

int fontLineHeight(HWND hwnd, HFONT font)
{
    HDC dc = GetDC(hwnd);
    HGDIOBJ old = SelectObject(dc, font ? font : dialogFont());
    const int height = lineHeight(dc);
    SelectObject(dc, old);
    ReleaseDC(hwnd, dc);
    return height;
}

std::optional<LRESULT> handleCommonControlMessage(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam,
                                                  HFONT& font)
{
    switch (message) {
    case WM_SETFONT:
        font = reinterpret_cast<HFONT>(wParam);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(font);
    case WM_ERASEBKGND:
        return 1;
    case WM_SETTEXT:
    case WM_ENABLE: {
        const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        InvalidateRect(hwnd, nullptr, FALSE);
        return result;
    }
    default:
        return std::nullopt;
    }
}

COLORREF faceColour() { return GetSysColor(COLOR_3DFACE); }

void notifyParent(HWND control, WORD code)
{
    HWND parent = GetParent(control);
    if (parent)
        SendMessageA(parent, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(control)), code),
                     reinterpret_cast<LPARAM>(control));
}

void refreshPushButtons(HWND dialog)
{
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (isPushButton(child))
            InvalidateRect(child, nullptr, FALSE);
    }
}

}  // namespace zendrik::window::dialogs
