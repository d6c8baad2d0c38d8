// Shapes, fills, blocks and 3-D edges through a device context.
#include "draw/dc.h"
#include "model/display_scale.h"

#include <algorithm>

namespace zendrik::window {

namespace {

// Runs `paint` with the DC's surface locked; a DC without a surface draws nothing and succeeds.
template <typename Paint> BOOL withSurface(HDC hdc, Paint paint)
{
    Dc* dc = dcOf(hdc);
    // Only an unknown DC counts as a failure. A drawing function can therefore return TRUE with no
    // pixel changed, as it does for a DC without a surface.
    if (!dc)
        return FALSE;
    if (!dc->surface)
        return TRUE;
    // The lock is held for all of `paint`, so a drawing made of several steps, such as fill then
    // frame, is finished before another thread's draw on the same surface gets in.
    std::lock_guard lock(dc->surface->mutex());
    paint(*dc, *dc->surface);
    return TRUE;
}

// Looks the selected pen up among the live objects on each draw. Null stands both for an unknown
// handle and for a PS_NULL pen, so callers need a single test to leave out the outline.
Pen* penOf(const Dc& dc)
{
    Pen* p = gdiAs<Pen>(dc.a.pen, GdiObject::Kind::Pen);
    return p && p->style != PS_NULL ? p : nullptr;
}

// Paints four solid strips that lie inside `r` and overlap at the corners, which is harmless for a
// plain fill. The min and max calls stop each strip at the opposite side: with height 3 and width
// 5 the top strip ends at r.bottom instead of two rows below it. A width below 1 counts as 1.
void frameSurfaceRect(Surface& s, const Region& clip, const RECT& r, std::uint32_t pixel, int width)
{
    int w = std::max(width, 1);
    fillRect(s, clip, RECT { r.left, r.top, r.right, std::min(r.bottom, r.top + w) }, pixel);
    fillRect(s, clip, RECT { r.left, std::max(r.top, r.bottom - w), r.right, r.bottom }, pixel);
    fillRect(s, clip, RECT { r.left, r.top, std::min(r.right, r.left + w), r.bottom }, pixel);
    fillRect(s, clip, RECT { std::max(r.left, r.right - w), r.top, r.right, r.bottom }, pixel);
}

// Callers may give corners in either order. PatBlt at x 10 with width -4 passes 10 and 6, and gets
// left 6 and right 10.
RECT normalised(int left, int top, int right, int bottom)
{
    return RECT { std::min(left, right), std::min(top, bottom), std::max(left, right), std::max(top, bottom) };
}

// One layer of an edge, `w` pixels thick: top-left lines in one colour, bottom-right lines in
// another.
void edgeLayer(Surface& s, const Region& clip, const RECT& r, UINT sides, COLORREF topLeft, COLORREF bottomRight, int w)
{
    // The bottom and right lines go on after the top and left ones and win where they overlap.
    // With `w` 1 the bottom-left and top-right corner pixels end up in `bottomRight`.
    std::uint32_t tl = pixelOf(topLeft), br = pixelOf(bottomRight);
    if (sides & BF_TOP)
        fillRect(s, clip, RECT { r.left, r.top, r.right, r.top + w }, tl);
    if (sides & BF_LEFT)
        fillRect(s, clip, RECT { r.left, r.top, r.left + w, r.bottom }, tl);
    // The bottom-right lines meet the top-left ones on a diagonal, as one-pixel lines do.
    for (int i = 0; i < w; ++i) {
        if (sides & BF_BOTTOM)
            fillRect(s, clip, RECT { r.left + ((sides & BF_LEFT) ? w - 1 - i : 0), r.bottom - 1 - i, r.right, r.bottom - i }, br);
        if (sides & BF_RIGHT)
            fillRect(s, clip, RECT { r.right - 1 - i, r.top + ((sides & BF_TOP) ? w - 1 - i : 0), r.right - i, r.bottom }, br);
    }
}

// Moves in just the sides named in `sides`, so an edge drawn along the top alone leaves the other
// three where they were for the next layer.
void shrink(RECT& r, UINT sides, int w = 1)
{
    if (sides & BF_LEFT)
        r.left += w;
    if (sides & BF_TOP)
        r.top += w;
    if (sides & BF_RIGHT)
        r.right -= w;
    if (sides & BF_BOTTOM)
        r.bottom -= w;
}

}  // namespace

}  // namespace zendrik::window

using namespace zendrik::window;

COLORREF SetPixel(HDC hdc, int x, int y, COLORREF colour)
{
    BOOL ok = withSurface(hdc, [&](Dc& dc, Surface& s) {
        POINT o = dc.origin();
        setPixel(s, dc.a.clip, x + o.x, y + o.y, pixelOf(colour));
    });
    // The top byte of a COLORREF is not part of the colour, so 0x02112233 is reported as
    // 0x00112233. A pixel that falls outside the clip still returns its colour; CLR_INVALID means
    // the DC was unknown.
    return ok ? colour & 0x00FFFFFF : CLR_INVALID;
}

COLORREF GetPixel(HDC hdc, int x, int y)
{
    // This value stays in place for an unknown DC, a DC without a surface and a point off the
    // surface, so the result of withSurface needs no check.
    COLORREF result = CLR_INVALID;
    withSurface(hdc, [&](Dc& dc, Surface& s) {
        POINT o = dc.origin();
        int px = x + o.x, py = y + o.y;
        // The test must come before row(py) is indexed, because the origin can push the point
        // outside the surface on any side.
        if (px >= 0 && py >= 0 && px < s.width() && py < s.height())
            result = colourOf(s.row(py)[px]);
    });
    return result;
}

BOOL MoveToEx(HDC hdc, int x, int y, POINT* old)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->a.position;
    // The position is kept in the caller's coordinates. LineTo adds the origin when it draws, so a
    // change of origin in between moves the start point along with the end point.
    dc->a.position = POINT { x, y };
    return TRUE;
}

BOOL LineTo(HDC hdc, int x, int y)
{
    BOOL ok = withSurface(hdc, [&](Dc& dc, Surface& s) {
        if (Pen* pen = penOf(dc)) {
            POINT o = dc.origin();
            drawLine(s, dc.a.clip, dc.a.position.x + o.x, dc.a.position.y + o.y, x + o.x, y + o.y, pixelOf(pen->colour),
                     pen->width, pen->style == PS_DOT || pen->style == PS_DASH);
        }
    });
    // The position moves outside the lambda because withSurface skips the lambda for a DC without
    // a surface. It also moves when there is no pen to draw with, so a following LineTo starts
    // from the right place.
    if (Dc* dc = dcOf(hdc))
        dc->a.position = POINT { x, y };
    return ok;
}

BOOL Polyline(HDC hdc, const POINT* points, int count)
{
    if (!points || count < 2)
        return FALSE;
    // LineTo starts at the DC's current position, so the position is borrowed for the run of
    // segments and put back at the end. Callers see it unchanged.
    POINT saved {};
    MoveToEx(hdc, points[0].x, points[0].y, &saved);
    for (int i = 1; i < count; ++i)
        LineTo(hdc, points[i].x, points[i].y);
    return MoveToEx(hdc, saved.x, saved.y, nullptr);
}

BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom)
{
    return withSurface(hdc, [&](Dc& dc, Surface& s) {
        RECT r = dc.toSurface(normalised(left, top, right, bottom));
        // The fill goes first and the frame over it, both within the same rectangle, so a wide pen
        // grows inwards and covers part of the fill. A hollow brush or a null pen leaves out its
        // own half only.
        COLORREF fill;
        if (brushColour(dc.a.brush, fill))
            fillRect(s, dc.a.clip, r, pixelOf(fill));
        if (Pen* pen = penOf(dc))
            frameSurfaceRect(s, dc.a.clip, r, pixelOf(pen->colour), pen->width);
    });
}

BOOL Ellipse(HDC hdc, int left, int top, int right, int bottom)
{
    return withSurface(hdc, [&](Dc& dc, Surface& s) {
        RECT r = dc.toSurface(normalised(left, top, right, bottom));
        COLORREF fill;
        if (brushColour(dc.a.brush, fill))
            fillEllipse(s, dc.a.clip, r, pixelOf(fill));
        if (Pen* pen = penOf(dc))
            outlineEllipse(s, dc.a.clip, r, pixelOf(pen->colour));
    });
}

int FillRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    COLORREF colour;
    // The brush is resolved before the DC is looked at. A hollow or unknown brush returns FALSE
    // here, whereas Rectangle just leaves out its fill.
    if (!rect || !brushColour(brush, colour))
        return FALSE;
    return withSurface(hdc, [&](Dc& dc, Surface& s) { fillRect(s, dc.a.clip, dc.toSurface(*rect), pixelOf(colour)); });
}

int FrameRect(HDC hdc, const RECT* rect, HBRUSH brush)
{
    COLORREF colour;
    if (!rect || !brushColour(brush, colour))
        return FALSE;
    return withSurface(hdc, [&](Dc& dc, Surface& s) { frameSurfaceRect(s, dc.a.clip, dc.toSurface(*rect), pixelOf(colour), 1); });
}

BOOL InvertRect(HDC hdc, const RECT* rect)
{
    if (!rect)
        return FALSE;
    return withSurface(hdc, [&](Dc& dc, Surface& s) { invertRect(s, dc.a.clip, dc.toSurface(*rect)); });
}

BOOL DrawFocusRect(HDC hdc, const RECT* rect)
{
    if (!rect)
        return FALSE;
    // A dotted frame drawn by inversion, so drawing it twice takes it away again.
    return withSurface(hdc, [&](Dc& dc, Surface& s) {
        RECT r = dc.toSurface(*rect);
        auto dot = [&](int x, int y) {
            // The pattern hangs on surface coordinates, not on the rectangle's corner: (4, 4) is
            // inverted and (3, 4) is not. The same rectangle thus picks the same pixels on each
            // call, which the second, erasing call depends on.
            if ((x + y) % 2 == 0)
                invertRect(s, dc.a.clip, RECT { x, y, x + 1, y + 1 });
        };
        for (int x = r.left; x < r.right; ++x) {
            dot(x, r.top);
            // No pixel may be inverted twice in one call, or it would return to its old colour. In
            // a rectangle one pixel high the top and bottom rows are the same row, and without
            // this test the frame would vanish.
            if (r.bottom - 1 > r.top)
                dot(x, r.bottom - 1);
        }
        // The corners were handled by the horizontal pass, so the columns start one row below the
        // top and stop one row above the bottom.
        for (int y = r.top + 1; y < r.bottom - 1; ++y) {
            dot(r.left, y);
            if (r.right - 1 > r.left)
                dot(r.right - 1, y);
        }
    });
}

BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop)
{
    return withSurface(hdc, [&](Dc& dc, Surface& s) {
        RECT r = dc.toSurface(normalised(x, y, x + width, y + height));
        COLORREF colour = 0;
        switch (rop) {
        case PATCOPY:
            // A hollow brush leaves the destination as it is, and the call still succeeds.
            if (brushColour(dc.a.brush, colour))
                fillRect(s, dc.a.clip, r, pixelOf(colour));
            break;
        case BLACKNESS:
            // The two constants are surface pixels, 0x00RRGGBB, and so do not pass through pixelOf
            // as a COLORREF must.
            fillRect(s, dc.a.clip, r, 0);
            break;
        case WHITENESS:
            fillRect(s, dc.a.clip, r, 0xFFFFFF);
            break;
        case DSTINVERT:
            invertRect(s, dc.a.clip, r);
            break;
        default:
            break;
        }
    });
}

BOOL StretchBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, int sw, int sh, DWORD rop)
{
    // Just SRCCOPY reads the source. Other operations go to PatBlt, which works from the brush and
    // the destination alone.
    if (rop != SRCCOPY)
        return PatBlt(destination, x, y, width, height, rop);
    Dc* src = dcOf(source);
    if (!src)
        return FALSE;
    if (!src->surface)
        return TRUE;
    // A copy of the source first: source and destination may share a surface.
    RECT from = src->toSurface(RECT { sx, sy, sx + sw, sy + sh });
    // The copy starts as zeros, so the parts of the source rectangle that lie off the source
    // surface arrive as black.
    Surface copy(from.right - from.left, from.bottom - from.top, 0);
    {
        // This lock ends with the block, before withSurface takes the destination's. Holding both
        // could make two opposite copies between a pair of surfaces wait for each other for ever.
        std::lock_guard lock(src->surface->mutex());
        for (int row = 0; row < copy.height(); ++row) {
            for (int col = 0; col < copy.width(); ++col) {
                int px = from.left + col, py = from.top + row;
                if (px >= 0 && py >= 0 && px < src->surface->width() && py < src->surface->height())
                    copy.row(row)[col] = src->surface->row(py)[px];
            }
        }
    }
    return withSurface(destination, [&](Dc& dc, Surface& s) {
        // Averaging is worth its cost only when the size really changes, and it needs a positive
        // target size. Other cases go to the plain blit below.
        if (dc.a.stretchMode == HALFTONE && width > 0 && height > 0 && (width != copy.width() || height != copy.height())) {
            std::vector<std::uint32_t> opaque(static_cast<std::size_t>(copy.width()) * copy.height());
            for (int row = 0; row < copy.height(); ++row)
                for (int col = 0; col < copy.width(); ++col)
                    opaque[static_cast<std::size_t>(row) * copy.width() + col] = copy.row(row)[col] | 0xFF000000u;
            // The pixels go in with the alpha byte set to 0xFF, and it is masked off again below,
            // since surface pixels keep that byte zero.
            const std::vector<std::uint32_t> resized = resampleByArea(opaque, copy.width(), copy.height(), width, height);
            Surface scaled(width, height, 0);
            for (int row = 0; row < height; ++row)
                for (int col = 0; col < width; ++col)
                    scaled.row(row)[col] = resized[static_cast<std::size_t>(row) * width + col] & 0x00FFFFFFu;
            // `scaled` already has the target size, so this blit copies pixel for pixel.
            blit(s, dc.a.clip, dc.toSurface(RECT { x, y, x + width, y + height }), scaled, RECT { 0, 0, width, height });
            return;
        }
        blit(s, dc.a.clip, dc.toSurface(RECT { x, y, x + width, y + height }), copy, RECT { 0, 0, copy.width(), copy.height() });
    });
}

BOOL BitBlt(HDC destination, int x, int y, int width, int height, HDC source, int sx, int sy, DWORD rop)
{
    if (rop != SRCCOPY || !source)
        return PatBlt(destination, x, y, width, height, rop);
    // A plain copy is a stretch with the same width and height on both sides.
    return StretchBlt(destination, x, y, width, height, source, sx, sy, width, height, rop);
}

BOOL DrawEdge(HDC hdc, RECT* rect, UINT edge, UINT flags)
{
    if (!rect)
        return FALSE;
    UINT sides = flags & BF_RECT;
    const int w = lineWidth();  // each layer at the display's scale
    BOOL ok = withSurface(hdc, [&](Dc& dc, Surface& s) {
        RECT r = dc.toSurface(*rect);
        COLORREF light = GetSysColor(COLOR_3DLIGHT), hilight = GetSysColor(COLOR_3DHILIGHT);
        COLORREF shadow = GetSysColor(COLOR_3DSHADOW), dark = GetSysColor(COLOR_3DDKSHADOW);
        // BF_MONO is tested first and wins when BF_FLAT is set as well. Both work by making the
        // four colours equal, so the layer code below needs no special case.
        if (flags & BF_MONO) {
            light = hilight = shadow = dark = GetSysColor(COLOR_WINDOWFRAME);
        } else if (flags & BF_FLAT) {
            light = hilight = dark = shadow;
        }
        // The outer layer is drawn first and `r` shrinks by it, so the inner layer and the middle
        // fill land inside. If both the raised and the sunken bit of a layer are set, raised wins.
        if (edge & (BDR_RAISEDOUTER | BDR_SUNKENOUTER)) {
            if (edge & BDR_RAISEDOUTER)
                edgeLayer(s, dc.a.clip, r, sides, (flags & BF_SOFT) ? hilight : light, dark, w);
            else
                edgeLayer(s, dc.a.clip, r, sides, shadow, hilight, w);
            shrink(r, sides, w);
        }
        if (edge & (BDR_RAISEDINNER | BDR_SUNKENINNER)) {
            if (edge & BDR_RAISEDINNER)
                edgeLayer(s, dc.a.clip, r, sides, (flags & BF_SOFT) ? light : hilight, shadow, w);
            else
                edgeLayer(s, dc.a.clip, r, sides, dark, light, w);
            shrink(r, sides, w);
        }
        if (flags & BF_MIDDLE)
            fillRect(s, dc.a.clip, r, pixelOf(GetSysColor(COLOR_BTNFACE)));
    });
    // The lambda shrank only its own surface copy, so the caller's rectangle is adjusted here in
    // the caller's coordinates. Bits 0x3 are the outer layer and 0xC the inner: EDGE_RAISED (0x5)
    // with BF_RECT and `w` 1 turns {0, 0, 10, 10} into {2, 2, 8, 8}.
    if (ok && (flags & BF_ADJUST)) {
        int layers = ((edge & 0x3) ? 1 : 0) + ((edge & 0xC) ? 1 : 0);
        for (int i = 0; i < layers; ++i)
            shrink(*rect, sides, w);
    }
    return ok;
}
