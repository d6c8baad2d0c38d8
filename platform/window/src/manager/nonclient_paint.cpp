// Drawing the non-client area in the classic look: 3-D frame, caption bar with its title and
// close box, and the standard scroll bars.
#include "manager/nonclient.h"
#include "model/frame_layout.h"

namespace zendrik::window {

namespace {

// Everything one repaint needs, copied from the window under the lock. The drawing functions read
// only this copy, so the window may change or go away while they run.
struct Snapshot {
    FrameLayout layout;
    DWORD style = 0;
    DWORD exStyle = 0;
    bool active = false;
    std::string title;
    ScrollBar hbar;
    ScrollBar vbar;
};

void fill(HDC dc, const RECT& r, int colour)
{
    FillRect(dc, &r, GetSysColorBrush(colour));
}

// Four rows (columns for left and right) make the triangle. At u = 1 the up arrow starts one pixel
// wide at cy - 2 and grows by two each step to seven wide at cy + 1; down and right run from seven
// to one instead.
void drawArrow(HDC dc, const RECT& r, int direction, bool enabled)
{
    // direction: 0 up, 1 down, 2 left, 3 right; a small solid triangle in the middle, its rows
    // `u` pixels thick at the display's scale.
    HBRUSH ink = GetSysColorBrush(enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
    const int u = lineWidth();
    int cx = (r.left + r.right) / 2, cy = (r.top + r.bottom) / 2;
    // The middle block covers cx to cx + u, so at larger scales it moves back by half a block to
    // sit over the true centre.
    if (u > 1) {
        cx -= u / 2;
        cy -= u / 2;
    }
    for (int i = 0; i < 4; ++i) {
        RECT line;
        switch (direction) {
        case 0:
            line = RECT { cx - i * u, cy + (-2 + i) * u, cx + (i + 1) * u, cy + (-1 + i) * u };
            break;
        case 1:
            line = RECT { cx + (-3 + i) * u, cy + (-1 + i) * u, cx + (4 - i) * u, cy + i * u };
            break;
        case 2:
            line = RECT { cx + (-2 + i) * u, cy - i * u, cx + (-1 + i) * u, cy + (i + 1) * u };
            break;
        default:
            line = RECT { cx + (-1 + i) * u, cy + (-3 + i) * u, cx + i * u, cy + (4 - i) * u };
            break;
        }
        FillRect(dc, &line, ink);
    }
}

void drawButton(HDC dc, RECT r)
{
    DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_MIDDLE);
}

void drawScrollBar(HDC dc, const RECT& bar, bool vertical, const ScrollBar& info)
{
    // trackScrollBar gets its parts from the same function, so what is drawn here is also what a
    // click hits. A bar with nothing to scroll has its arrows greyed even if it is enabled.
    ScrollParts parts = scrollParts(bar, vertical, info);
    bool enabled = info.enabled && canScroll(info);
    // The classic track is a light dither; a flat light grey stands in for it.
    fill(dc, parts.track, COLOR_3DLIGHT);
    drawButton(dc, parts.arrowUp);
    drawButton(dc, parts.arrowDown);
    drawArrow(dc, parts.arrowUp, vertical ? 0 : 2, enabled);
    drawArrow(dc, parts.arrowDown, vertical ? 1 : 3, enabled);
    if (parts.thumbShown)
        drawButton(dc, parts.thumb);
}

void drawCloseBox(HDC dc, const RECT& r)
{
    drawButton(dc, r);
    // The cross: two diagonals, each `u` one-pixel diagonals side by side.
    const int u = lineWidth();
    HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNTEXT));
    HGDIOBJ old = SelectObject(dc, pen);
    // With u = 1 and a box 14 pixels high, size is 7 and each diagonal covers 8 rows. LineTo
    // leaves out its end point, hence the extra pixel in both end coordinates.
    int left = r.left + 4 * u, top = r.top + 3 * u, size = r.bottom - r.top - 7 * u;
    for (int d = 0; d < 2 * u; ++d) {
        MoveToEx(dc, left + d, top, nullptr);
        LineTo(dc, left + d + size + 1, top + size + 1);
        MoveToEx(dc, left + d + size, top, nullptr);
        LineTo(dc, left + d - 1, top + size + 1);
    }
    // A pen cannot be deleted while it is selected into a device context, so the old one goes back
    // first.
    SelectObject(dc, old);
    DeleteObject(pen);
}

void drawCaption(HDC dc, const Snapshot& s)
{
    const FrameLayout& l = s.layout;
    fill(dc, l.caption, s.active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    // Created at the first caption drawn and then shared by all later ones, so its size follows
    // the scale at that moment. The negative height asks for character height rather than cell
    // height.
    static HFONT captionFont = CreateFontA(-dialogFontPixelsAtScale(), 0, 0, 0, FW_BOLD, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    HGDIOBJ oldFont = SelectObject(dc, captionFont);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(s.active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT));
    // The title ends short of the close box. DT_NOPREFIX keeps an ampersand in it as a plain
    // character.
    RECT text = l.caption;
    text.left += scaledPixels(4);
    if (l.hasCloseBox)
        text.right = l.closeBox.left - scaledPixels(2);
    DrawTextA(dc, s.title.c_str(), -1, &text, DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
    SelectObject(dc, oldFont);
    if (l.hasCloseBox)
        drawCloseBox(dc, l.closeBox);
}

void drawFrame(HDC dc, const Snapshot& s)
{
    const FrameLayout& l = s.layout;
    RECT r = l.window;
    // A frame of exactly the border width is drawn as flat nested one-pixel rectangles; a wider
    // one gets the raised edge.
    if (l.frame == metrics::border()) {
        for (int i = 0; i < l.frame; ++i) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_WINDOWFRAME));
            InflateRect(&r, -1, -1);
        }
    } else if (l.frame > 0) {
        DrawEdge(dc, &r, EDGE_RAISED, BF_RECT | BF_ADJUST);
        // BF_ADJUST has already shrunk r past the raised edge, which counts as 2 * lineWidth()
        // pixels. Rings of face colour fill the rest: with a frame of 4 and a line width of 1, two
        // rings.
        for (int i = 2 * lineWidth(); i < l.frame; ++i) {
            FrameRect(dc, &r, GetSysColorBrush(COLOR_BTNFACE));
            InflateRect(&r, -1, -1);
        }
    }
    if (l.edge > 0) {
        // The sunken edge encloses the scroll bars together with the client area, so the rectangle
        // grows to the far side of each bar present.
        RECT inner { l.client.left - l.edge, l.client.top - l.edge, l.client.right + l.edge, l.client.bottom + l.edge };
        if (l.hasVBar)
            inner.right = l.vbar.right + l.edge;
        if (l.hasHBar)
            inner.bottom = l.hbar.bottom + l.edge;
        DrawEdge(dc, &inner, l.edge == metrics::clientEdge() ? EDGE_SUNKEN : BDR_SUNKENOUTER, BF_RECT);
    }
}

}  // namespace

void paintNonClient(HWND hwnd)
{
    Snapshot s;
    {
        Lock lock = lockState();
        Window* w = findWindow(hwnd);
        if (!w)
            return;
        s.layout = layoutOf(*w);
        s.style = w->style;
        s.exStyle = w->exStyle;
        s.active = w->active;
        s.title = w->text;
        s.hbar = w->hbar;
        s.vbar = w->vbar;
    }
    // The lock is released by now, and the calls from here on work from the snapshot alone.
    HDC dc = GetWindowDC(hwnd);
    if (!dc)
        return;
    drawFrame(dc, s);
    if (s.layout.hasCaption)
        drawCaption(dc, s);
    if (s.layout.hasVBar)
        drawScrollBar(dc, s.layout.vbar, true, s.vbar);
    if (s.layout.hasHBar)
        drawScrollBar(dc, s.layout.hbar, false, s.hbar);
    // Neither bar covers the square where the two meet, so it is filled separately.
    if (s.layout.hasVBar && s.layout.hasHBar)
        fill(dc, s.layout.corner, COLOR_BTNFACE);
    ReleaseDC(hwnd, dc);
}

}  // namespace zendrik::window
