// Text output and measurement.
#include "draw/dc.h"
#include "model/display_scale.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

namespace zendrik::window {

namespace {

// A negative length means the text ends at its NUL; null text becomes an empty view.
std::string_view textOf(LPCSTR text, int length)
{
    if (!text)
        return {};
    return length < 0 ? std::string_view(text) : std::string_view(text, static_cast<std::size_t>(length));
}

const Font* fontOf(const Dc& dc)
{
    return gdiAs<Font>(dc.a.font, GdiObject::Kind::Font);
}

// Draws a run with the DC's text colour; `opaqueCell` fills its cell with the back colour.
void drawRun(Dc& dc, Surface& s, const Region& clip, int x, int y, std::string_view text, bool opaqueCell, int underlined)
{
    // Callers pass logical coordinates and hold the surface's mutex. The cell is filled first, as
    // it would otherwise cover the glyphs, and the underlines come last.
    FontFace& face = dc.face();
    POINT o = dc.origin();
    int width = face.textWidth(text);
    const FontMetrics& m = face.metrics();
    if (opaqueCell)
        fillRect(s, clip, RECT { x + o.x, y + o.y, x + o.x + width, y + o.y + m.height }, pixelOf(dc.a.backColour));
    std::uint32_t ink = pixelOf(dc.a.textColour);
    drawText(s, clip, face, x + o.x, y + o.y, text, ink);
    // The underline is one line width thick, as our other lines are.
    const int thickness = lineWidth();
    // Leaves a gap of one thickness under the baseline. With the cell's top at 10, an ascent of 12
    // and a thickness of 1, the line is on row 23.
    int underlineY = y + o.y + m.ascent + thickness;
    const Font* font = fontOf(dc);
    if (font && font->logical.lfUnderline)
        fillRect(s, clip, RECT { x + o.x, underlineY, x + o.x + width, underlineY + thickness }, ink);
    // `underlined` is a byte index into the text, or -1 for none. The width of the text before it
    // gives the start of the short line, and the glyph's advance its length.
    if (underlined >= 0 && static_cast<std::size_t>(underlined) < text.size()) {
        int start = face.textWidth(text.substr(0, static_cast<std::size_t>(underlined)));
        int advance = face.glyph(static_cast<unsigned char>(text[static_cast<std::size_t>(underlined)])).advance;
        fillRect(s, clip, RECT { x + o.x + start, underlineY, x + o.x + start + advance, underlineY + thickness }, ink);
    }
}

// One line ready to draw, with its '&' marks already removed; `underlined` indexes the stripped
// text.
struct Line {
    std::string text;
    int underlined = -1;
};

// "&&" shows '&'; "&x" shows x underlined (the first one only).
Line resolvePrefix(std::string_view text, bool prefix, bool hide)
{
    Line line;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (prefix && text[i] == '&') {
            // A lone '&' at the end is dropped.
            if (i + 1 >= text.size())
                break;
            ++i;
            // Recorded before the character is added, so the current size is its index: "A&&B&C"
            // gives "A&BC" with index 3. With `hide` the mark is still removed but nothing is
            // underlined.
            if (text[i] != '&' && line.underlined < 0 && !hide)
                line.underlined = static_cast<int>(line.text.size());
        }
        line.text.push_back(text[i]);
    }
    return line;
}

// Replaces a tab with blanks until the measured width reaches the next stop. With an average width
// of 6 the stops are 48 apart, so text 50 wide is padded to at least 96; text exactly on a stop
// moves on to the next one.
std::string expandTabs(std::string_view text, FontFace& face)
{
    std::string out;
    int stop = std::max(1, face.metrics().aveCharWidth * 8);
    for (char c : text) {
        if (c != '\t') {
            out.push_back(c);
            continue;
        }
        int width = face.textWidth(out);
        int target = (width / stop + 1) * stop;
        while (face.textWidth(out) < target)
            out.push_back(' ');
    }
    return out;
}

// Breaks at "\r", "\n" or "\r\n", the pair counting once. The last piece is added even when empty,
// so empty text gives one line and "a\n" gives two.
std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    std::string current;
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(current);
            current.clear();
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            continue;
        }
        current.push_back(c);
    }
    lines.push_back(current);
    return lines;
}

// Breaks a line at blanks so that each piece fits `width`; a word wider than that stands alone.
std::vector<std::string> wrap(const std::string& line, FontFace& face, int width)
{
    std::vector<std::string> out;
    std::string current;
    std::size_t i = 0;
    while (i < line.size()) {
        std::size_t end = line.find(' ', i);
        std::string word = line.substr(i, end == std::string::npos ? std::string::npos : end - i);
        std::string candidate = current.empty() ? word : current + " " + word;
        // Measured without the '&' marks, since they are not drawn, but the pieces keep them for
        // the later resolvePrefix. The check for an empty `current` lets an overlong word through
        // whole.
        if (!current.empty() && face.textWidth(resolvePrefix(candidate, true, false).text) > width) {
            out.push_back(current);
            current = word;
        } else {
            current = candidate;
        }
        if (end == std::string::npos)
            break;
        i = end + 1;
    }
    // Runs for an empty line as well, so a blank line keeps its height.
    out.push_back(current);
    return out;
}

}  // namespace

}  // namespace zendrik::window

using namespace zendrik::window;

// Works out the run's width, shifts the reference point by the DC's alignment, then draws. The
// text goes out as one run, or character by character when `dx` gives the advances.
BOOL ExtTextOutA(HDC hdc, int x, int y, UINT options, const RECT* rect, LPCSTR text, UINT length, const INT* dx)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    std::string_view run = text ? std::string_view(text, length) : std::string_view();
    FontFace& face = dc->face();
    const FontMetrics& m = face.metrics();
    int width = 0;
    if (dx) {
        for (UINT i = 0; i < length; ++i)
            width += dx[i];
    } else {
        width = face.textWidth(run);
    }
    UINT align = dc->a.textAlign;
    // TA_CENTER contains the TA_RIGHT bit, and TA_BASELINE the TA_BOTTOM bit, so the wider mask
    // must be compared in full and first. The other order would treat centred text as
    // right-aligned.
    if ((align & TA_CENTER) == TA_CENTER)
        x -= width / 2;
    else if (align & TA_RIGHT)
        x -= width;
    if ((align & TA_BASELINE) == TA_BASELINE)
        y -= m.ascent;
    else if (align & TA_BOTTOM)
        y -= m.height;
    if (!dc->surface)
        return TRUE;
    std::lock_guard lock(dc->surface->mutex());
    Surface& s = *dc->surface;
    // A copy, so narrowing it for ETO_CLIPPED does not alter the DC's own clip.
    Region clip = dc->a.clip;
    if (rect && (options & ETO_CLIPPED))
        clip = intersect(clip, dc->toSurface(*rect));
    if (rect && (options & ETO_OPAQUE))
        fillRect(s, dc->a.clip, dc->toSurface(*rect), pixelOf(dc->a.backColour));
    bool opaqueCell = dc->a.backMode == OPAQUE;
    if (!dx) {
        drawRun(*dc, s, clip, x, y, run, opaqueCell, -1);
    } else {
        for (UINT i = 0; i < length; ++i) {
            // Each character is its own run, so background cells and underlines are as wide as the
            // glyph, while the next position follows dx[i].
            drawRun(*dc, s, clip, x, y, run.substr(i, 1), opaqueCell, -1);
            x += dx[i];
        }
    }
    return TRUE;
}

BOOL TextOutA(HDC hdc, int x, int y, LPCSTR text, int length)
{
    // A negative length would turn into a huge count in the cast to UINT.
    if (length < 0)
        return FALSE;
    return ExtTextOutA(hdc, x, y, 0, nullptr, text, static_cast<UINT>(length), nullptr);
}

BOOL GetTextExtentPoint32A(HDC hdc, LPCSTR text, int length, SIZE* size)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !size || length < 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    FontFace& face = dc->face();
    size->cx = face.textWidth(textOf(text, length));
    // The height comes from the font alone, so empty text still measures one line high.
    size->cy = face.metrics().height;
    return TRUE;
}

BOOL GetTextMetricsA(HDC hdc, TEXTMETRICA* tm)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !tm)
        return FALSE;
    const FontMetrics& m = dc->face().metrics();
    *tm = TEXTMETRICA {};
    tm->tmHeight = m.height;
    tm->tmAscent = m.ascent;
    tm->tmDescent = m.descent;
    tm->tmInternalLeading = m.internalLeading;
    tm->tmAveCharWidth = m.aveCharWidth;
    tm->tmMaxCharWidth = m.maxCharWidth;
    tm->tmWeight = m.weight;
    tm->tmDigitizedAspectX = 96;
    tm->tmDigitizedAspectY = 96;
    tm->tmFirstChar = 0x20;
    tm->tmLastChar = 0xFF;
    tm->tmDefaultChar = 0x1F;
    tm->tmBreakChar = 0x20;
    // The style flags come from the logical font as it was requested. Without a selected font they
    // keep the zeros set above.
    if (const Font* font = fontOf(*dc)) {
        tm->tmItalic = font->logical.lfItalic;
        tm->tmUnderlined = font->logical.lfUnderline;
        tm->tmStruckOut = font->logical.lfStrikeOut;
    }
    tm->tmPitchAndFamily = 0x22;  // variable pitch, Swiss
    return TRUE;
}

// Turns the text into finished lines first, by splitting, expanding tabs, wrapping and resolving
// prefixes, then measures or draws them. The return value is the number of lines times the font
// height, or 0 for a bad DC or a null rectangle.
int DrawTextA(HDC hdc, LPCSTR text, int length, RECT* rect, UINT format)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rect)
        return 0;
    FontFace& face = dc->face();
    const int lineHeight = face.metrics().height;
    std::string_view source = textOf(text, length);
    bool prefix = !(format & DT_NOPREFIX);
    bool hide = (format & DT_HIDEPREFIX) != 0;
    int boxWidth = rect->right - rect->left;

    std::vector<std::string> raw;
    // Line breaks are not looked for in single-line text, so the whole string becomes one entry.
    if (format & DT_SINGLELINE)
        raw.emplace_back(source);
    else
        raw = splitLines(source);
    std::vector<Line> lines;
    for (std::string& r : raw) {
        if (format & DT_EXPANDTABS)
            r = expandTabs(r, face);
        if ((format & DT_WORDBREAK) && !(format & DT_SINGLELINE)) {
            // Wrapping comes before the prefixes are resolved, because the underline index must
            // refer to the piece in which the character ends up.
            for (const std::string& piece : wrap(r, face, boxWidth))
                lines.push_back(resolvePrefix(piece, prefix, hide));
        } else {
            lines.push_back(resolvePrefix(r, prefix, hide));
        }
    }
    int height = lineHeight * static_cast<int>(lines.size());
    // Only measures: right and bottom are adjusted to the text, left and top stay, and nothing is
    // drawn.
    if (format & DT_CALCRECT) {
        int widest = 0;
        for (const Line& l : lines)
            widest = std::max(widest, face.textWidth(l.text));
        rect->right = rect->left + widest;
        rect->bottom = rect->top + height;
        return height;
    }
    int y = rect->top;
    // Vertical alignment applies to single-line text only. With top 10, bottom 40 and a line
    // height of 16, DT_VCENTER gives y = 17.
    if (format & DT_SINGLELINE) {
        if (format & DT_VCENTER)
            y = rect->top + (rect->bottom - rect->top - lineHeight) / 2;
        else if (format & DT_BOTTOM)
            y = rect->bottom - lineHeight;
    }
    if (!dc->surface)
        return height;
    std::lock_guard lock(dc->surface->mutex());
    // Without DT_NOCLIP, text that is too wide or too tall is cut at the rectangle. Centred text
    // wider than the box starts left of it, so it is cut on both sides.
    Region clip = (format & DT_NOCLIP) ? dc->a.clip : intersect(dc->a.clip, dc->toSurface(*rect));
    for (const Line& l : lines) {
        int w = face.textWidth(l.text);
        int x = rect->left;
        if (format & DT_CENTER)
            x = rect->left + (boxWidth - w) / 2;
        else if (format & DT_RIGHT)
            x = rect->right - w;
        drawRun(*dc, *dc->surface, clip, x, y, l.text, dc->a.backMode == OPAQUE, l.underlined);
        y += lineHeight;
    }
    return height;
}
