/*
 * Draws fills, lines, ellipses, text and pictures by writing pixels directly into a Surface. Each
 * drawing function first cuts its shape to the clip rectangles and the surface bounds, through
 * forSpan, plot or clipTo, so coordinates outside are simply not drawn. Each also reports the area
 * it may have changed through touchWithin, which is how presenters learn what to push. Nothing
 * here locks, so the surface's mutex must be held around the calls. The region functions and
 * resampleByArea touch no surface and only compute new values.
 */
#include "draw/raster.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace zendrik::window {

namespace {

// Rectangles that do not meet give an inverted result, with right below left or bottom below top.
// Callers must test it with empty() or guard their loops.
RECT clipTo(const RECT& a, const RECT& b)
{
    return RECT { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom) };
}

// Inverted rectangles count as empty too, which is what makes it usable on the result of clipTo.
bool empty(const RECT& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// Right and bottom are exclusive, so two rectangles sharing an edge do not both claim the pixels
// on it.
bool inside(const Region& clip, int x, int y)
{
    for (const RECT& r : clip) {
        if (x >= r.left && x < r.right && y >= r.top && y < r.bottom)
            return true;
    }
    return false;
}

RECT surfaceRect(const Surface& s)
{
    return RECT { 0, 0, s.width(), s.height() };
}

// Calls `span(y, x0, x1)` for the parts of a horizontal run inside the clip and the surface.
template <typename Span> void forSpan(const Surface& s, const Region& clip, int y, int x0, int x1, Span span)
{
    // The row is checked once here and the columns per rectangle. One run can reach `span` several
    // times, once for each clip rectangle it crosses, so `span` must work on the x0 and x1 it is
    // given.
    if (y < 0 || y >= s.height())
        return;
    for (const RECT& r : clip) {
        if (y < r.top || y >= r.bottom)
            continue;
        int a = std::max({ x0, static_cast<int>(r.left), 0 });
        int b = std::min({ x1, static_cast<int>(r.right), s.width() });
        if (a < b)
            span(y, a, b);
    }
}

// The bounding box of a clip region.
RECT boundsOf(const Region& clip)
{
    if (clip.empty())
        return RECT {};
    RECT b = clip.front();
    for (const RECT& r : clip)
        b = RECT { std::min(b.left, r.left), std::min(b.top, r.top), std::max(b.right, r.right), std::max(b.bottom, r.bottom) };
    return b;
}

// Records what a primitive may have drawn, so presenters push only that.
void touchWithin(Surface& s, const Region& clip, const RECT& area)
{
    // Uses the clip's bounding box, so the report may be larger than what was drawn but not
    // smaller. Surface::touch trims it to the surface.
    RECT r = clipTo(boundsOf(clip), area);
    if (!empty(r))
        s.touch(r);
}

// Scans the clip list for each pixel, which suits thin shapes and glyphs; wide runs go through
// forSpan instead.
void plot(Surface& s, const Region& clip, int x, int y, std::uint32_t pixel)
{
    if (x >= 0 && y >= 0 && x < s.width() && y < s.height() && inside(clip, x, y))
        s.row(y)[x] = pixel;
}

}  // namespace

Region intersect(const Region& region, const RECT& rect)
{
    Region out;
    for (const RECT& r : region) {
        RECT c = clipTo(r, rect);
        if (!empty(c))
            out.push_back(c);
    }
    return out;
}

// Cuts each rectangle into up to four pieces around the hole: full-width strips above and below,
// then left and right pieces only as tall as the hole. The pieces do not overlap, so a disjoint
// region stays disjoint. Taking {3, 3, 6, 6} from {0, 0, 10, 10} leaves {0, 0, 10, 3}, {0, 6, 10,
// 10}, {0, 3, 3, 6} and {6, 3, 10, 6}.
Region subtract(const Region& region, const RECT& cut)
{
    Region out;
    for (const RECT& r : region) {
        RECT c = clipTo(r, cut);
        if (empty(c)) {
            out.push_back(r);
            continue;
        }
        if (r.top < c.top)
            out.push_back(RECT { r.left, r.top, r.right, c.top });
        if (c.bottom < r.bottom)
            out.push_back(RECT { r.left, c.bottom, r.right, r.bottom });
        if (r.left < c.left)
            out.push_back(RECT { r.left, c.top, c.left, c.bottom });
        if (c.right < r.right)
            out.push_back(RECT { c.right, c.top, r.right, c.bottom });
    }
    return out;
}

void fillRect(Surface& s, const Region& clip, const RECT& rect, std::uint32_t pixel)
{
    touchWithin(s, clip, rect);
    for (const RECT& r : clip) {
        // May be inverted. An inverted height ends the row loop at once, but std::fill needs an
        // end that is not before its start, hence the max: for left 20 and right 10 it fills
        // nothing.
        RECT c = clipTo(clipTo(r, rect), surfaceRect(s));
        for (int y = c.top; y < c.bottom; ++y)
            std::fill(s.row(y) + c.left, s.row(y) + std::max(c.left, c.right), pixel);
    }
}

// Depends on the clip's rectangles being disjoint, since a pixel visited twice would return to its
// old value. For the same reason a second identical call undoes the first. 0x00FF8000 becomes
// 0x00007FFF; the top byte stays 0.
void invertRect(Surface& s, const Region& clip, const RECT& rect)
{
    touchWithin(s, clip, rect);
    for (const RECT& r : clip) {
        RECT c = clipTo(clipTo(r, rect), surfaceRect(s));
        for (int y = c.top; y < c.bottom; ++y) {
            for (int x = c.left; x < c.right; ++x)
                s.row(y)[x] ^= 0x00FFFFFF;
        }
    }
}

void setPixel(Surface& s, const Region& clip, int x, int y, std::uint32_t pixel)
{
    touchWithin(s, clip, RECT { x, y, x + 1, y + 1 });
    plot(s, clip, x, y, pixel);
}

// Bresenham's algorithm with one error term for all directions. The loop tests before it plots, so
// the end point is left out and a line of zero length draws nothing. From (0, 0) to (3, 1) it sets
// (0, 0), (1, 0) and (2, 1).
void drawLine(Surface& s, const Region& clip, int x0, int y0, int x1, int y1, std::uint32_t pixel, int width, bool dotted)
{
    touchWithin(s, clip, RECT { std::min(x0, x1) - width, std::min(y0, y1) - width, std::max(x0, x1) + width + 1, std::max(y0, y1) + width + 1 });
    int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
    int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
    int err = dx + dy;
    // Thickness is laid out from -half to width - half - 1, always `width` pixels: width 3 gives
    // -1 to 1, width 2 gives 0 and 1.
    int half = (width - 1) / 2;
    // Thickness goes across the main direction: sideways for a steep line, up and down for a flat
    // one.
    bool steep = -dy > dx;
    for (int step = 0; x0 != x1 || y0 != y1; ++step) {
        if (!dotted || step % 2 == 0) {
            for (int k = -half; k < width - half; ++k)
                plot(s, clip, steep ? x0 + k : x0, steep ? y0 : y0 + k, pixel);
        }
        // Both tests use the value saved here, although the first changes err. When both hold, the
        // step is diagonal.
        int e2 = 2 * err;
        if (e2 >= dy) {
            err += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            err += dx;
            y0 += sy;
        }
    }
}

namespace {

// The horizontal extent [x0, x1) of the ellipse inscribed in `box` on row y.
bool ellipseRow(const RECT& box, int y, int& x0, int& x1)
{
    double a = (box.right - box.left) / 2.0, b = (box.bottom - box.top) / 2.0;
    if (a <= 0 || b <= 0)
        return false;
    double cx = box.left + a, cy = box.top + b;
    // Takes the middle of the pixel row as a fraction of the half height, from -1 to 1. In a 4 x 4
    // box at 0, row 0 gives t = -0.75 and a half width of about 1.32, so the row covers columns 1
    // and 2.
    double t = (y + 0.5 - cy) / b;
    if (t * t > 1.0)
        return false;
    double half = a * std::sqrt(1.0 - t * t);
    x0 = static_cast<int>(std::lround(cx - half));
    x1 = static_cast<int>(std::lround(cx + half));
    return x1 > x0;
}

}  // namespace

void fillEllipse(Surface& s, const Region& clip, const RECT& box, std::uint32_t pixel)
{
    touchWithin(s, clip, box);
    for (int y = box.top; y < box.bottom; ++y) {
        int x0, x1;
        // The ends are set only when ellipseRow returns true; rows with no width are skipped.
        if (ellipseRow(box, y, x0, x1))
            forSpan(s, clip, y, x0, x1, [&](int row, int a, int b) { std::fill(s.row(row) + a, s.row(row) + b, pixel); });
    }
}

void outlineEllipse(Surface& s, const Region& clip, const RECT& box, std::uint32_t pixel)
{
    touchWithin(s, clip, box);
    // Each row's ends, joined to the neighbouring rows' ends so the outline has no gaps.
    int previous0 = 0, previous1 = 0;
    bool havePrevious = false;
    for (int y = box.top; y < box.bottom; ++y) {
        int x0, x1;
        if (!ellipseRow(box, y, x0, x1)) {
            havePrevious = false;
            continue;
        }
        int next0 = x0, next1 = x1;
        bool haveNext = y + 1 < box.bottom && ellipseRow(box, y + 1, next0, next1);
        // The first and last rows the ellipse reaches have a neighbour on one side only. They are
        // filled from end to end, which closes the curve at the top and bottom.
        bool edgeRow = !havePrevious || !haveNext;
        if (edgeRow) {
            forSpan(s, clip, y, x0, x1, [&](int row, int a, int b) { std::fill(s.row(row) + a, s.row(row) + b, pixel); });
        } else {
            int leftEnd = std::max(x0 + 1, std::min(previous0, next0));
            int rightStart = std::min(x1 - 1, std::max(previous1, next1));
            forSpan(s, clip, y, x0, leftEnd, [&](int row, int a, int b) { std::fill(s.row(row) + a, s.row(row) + b, pixel); });
            forSpan(s, clip, y, rightStart, x1, [&](int row, int a, int b) { std::fill(s.row(row) + a, s.row(row) + b, pixel); });
        }
        previous0 = x0;
        previous1 = x1;
        havePrevious = true;
    }
}

// `y` is the top of the cell, and glyphs hang from the baseline one ascent below it. Any nonzero
// coverage sets the full colour, without blending into the background.
void drawText(Surface& s, const Region& clip, FontFace& face, int x, int y, std::string_view text, std::uint32_t pixel)
{
    int baseline = y + face.metrics().ascent;
    int left = x, right = x, top = y, bottom = y;
    for (char c : text) {
        const Glyph& g = face.glyph(static_cast<unsigned char>(c));
        for (int row = 0; row < g.rows; ++row) {
            int py = baseline - g.top + row;
            for (int col = 0; col < g.width; ++col) {
                if (g.coverage[static_cast<std::size_t>(row) * g.width + col])
                    plot(s, clip, x + g.left + col, py, pixel);
            }
        }
        // Glyphs without pixels, such as a blank, only advance x. The box is built from real glyph
        // extents because these may reach outside the cell, so the area can be reported only after
        // the loop.
        if (g.rows > 0 && g.width > 0) {
            left = std::min(left, x + g.left);
            right = std::max(right, x + g.left + g.width);
            top = std::min(top, baseline - g.top);
            bottom = std::max(bottom, baseline - g.top + g.rows);
        }
        x += g.advance;
    }
    touchWithin(s, clip, RECT { left, top, right, bottom });
}

void blit(Surface& d, const Region& clip, const RECT& to, const Surface& source, const RECT& from)
{
    int w = to.right - to.left, h = to.bottom - to.top;
    int sw = from.right - from.left, sh = from.bottom - from.top;
    if (w <= 0 || h <= 0 || sw <= 0 || sh <= 0)
        return;
    touchWithin(d, clip, to);
    for (int y = 0; y < h; ++y) {
        // Picks the nearest earlier source row, without blending. Stretching 2 rows to 4 reads
        // rows 0, 0, 1, 1. Source rows and columns outside the source surface are skipped, leaving
        // the destination as it was.
        int sy = from.top + y * sh / h;
        if (sy < 0 || sy >= source.height())
            continue;
        forSpan(d, clip, to.top + y, to.left, to.right, [&](int row, int a, int b) {
            for (int x = a; x < b; ++x) {
                int sx = from.left + (x - to.left) * sw / w;
                if (sx >= 0 && sx < source.width())
                    d.row(row)[x] = source.row(sy)[sx];
            }
        });
    }
}

void blitMasked(Surface& d, const Region& clip, int x, int y, int width, int height, const std::vector<std::uint32_t>& argb,
                int sourceWidth, int sourceHeight)
{
    if (width <= 0 || height <= 0 || sourceWidth <= 0 || sourceHeight <= 0)
        return;
    touchWithin(d, clip, RECT { x, y, x + width, y + height });
    for (int row = 0; row < height; ++row) {
        int sy = row * sourceHeight / height;
        forSpan(d, clip, y + row, x, x + width, [&](int py, int a, int b) {
            for (int px = a; px < b; ++px) {
                int sx = (px - x) * sourceWidth / width;
                std::uint32_t p = argb[static_cast<std::size_t>(sy) * sourceWidth + sx];
                // Alpha is a yes or no here: 128 and above replaces the pixel, anything less
                // leaves it alone. The stored pixel drops its alpha to keep the surface's
                // 0x00RRGGBB form.
                if ((p >> 24) >= 128)
                    d.row(py)[px] = p & 0x00FFFFFF;
            }
        });
    }
}

std::vector<std::uint32_t> resampleByArea(const std::vector<std::uint32_t>& argb, int sw, int sh, int dw, int dh)
{
    std::vector<std::uint32_t> out;
    // Bad sizes or too few source pixels give an empty vector, so the loops below can index
    // without checks.
    if (sw <= 0 || sh <= 0 || dw <= 0 || dh <= 0 || argb.size() < static_cast<std::size_t>(sw) * sh)
        return out;
    out.resize(static_cast<std::size_t>(dw) * dh);
    // In units where a source pixel is dw (dh) long and a new pixel sw (sh): the overlap of
    // source pixel i with new pixel x along one axis.
    auto overlap = [](long long i, long long x, long long sourceUnit, long long newUnit) {
        return std::max(0LL, std::min((i + 1) * sourceUnit, (x + 1) * newUnit) - std::max(i * sourceUnit, x * newUnit));
    };
    for (int y = 0; y < dh; ++y) {
        // First and last source rows that the new row overlaps. The -1 keeps a source row that
        // only begins at the new row's end from being counted. From 2 columns to 3, the middle new
        // column gets source columns 0 and 1 with an overlap of 1 each, an even mix.
        const int firstRow = static_cast<int>(static_cast<long long>(y) * sh / dh);
        const int lastRow = std::min(sh - 1, static_cast<int>((static_cast<long long>(y + 1) * sh - 1) / dh));
        for (int x = 0; x < dw; ++x) {
            const int firstCol = static_cast<int>(static_cast<long long>(x) * sw / dw);
            const int lastCol = std::min(sw - 1, static_cast<int>((static_cast<long long>(x + 1) * sw - 1) / dw));
            long long a = 0, r = 0, g = 0, b = 0, total = 0;
            for (int sy = firstRow; sy <= lastRow; ++sy) {
                const long long wy = overlap(sy, y, dh, sh);
                for (int sx = firstCol; sx <= lastCol; ++sx) {
                    const long long w = wy * overlap(sx, x, dw, sw);
                    const std::uint32_t p = argb[static_cast<std::size_t>(sy) * sw + sx];
                    const long long alpha = p >> 24;
                    // The weights add up to sw x sh for a new pixel, so integer sums are exact and
                    // rounding happens once, at the end.
                    total += w;
                    a += w * alpha;
                    r += w * alpha * ((p >> 16) & 0xFF);
                    g += w * alpha * ((p >> 8) & 0xFF);
                    b += w * alpha * (p & 0xFF);
                }
            }
            std::uint32_t pixel = 0;
            // Colour sums are divided by the alpha sum, so transparent pixels do not darken an
            // edge. With no alpha at all the pixel stays 0, which also avoids dividing by zero.
            if (a > 0) {
                const auto channel = [&](long long sum) { return static_cast<std::uint32_t>((sum + a / 2) / a); };
                pixel = (static_cast<std::uint32_t>((a + total / 2) / total) << 24) | (channel(r) << 16) | (channel(g) << 8) | channel(b);
            }
            out[static_cast<std::size_t>(y) * dw + x] = pixel;
        }
    }
    return out;
}

}  // namespace zendrik::window
