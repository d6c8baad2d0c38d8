/*
 * Computes where the parts of a window frame and of its scroll bars lie, and which part a point
 * falls on. layoutFrame cuts the window rectangle down from the outside in, and hitTestFrame reads
 * the resulting layout. For a bar, scrollParts turns range, page and position into rectangles,
 * scrollPartAt finds the part under a point, and scrollPosForDrag goes back from pixels to a
 * position. applyScrollInfo keeps the page and position within the range, which the thumb
 * arithmetic relies on. Nothing here takes a lock or sends a message.
 */
#include "model/frame_layout.h"

#include <algorithm>
#include <cstdint>

namespace zendrik::window {

namespace {

// Never yields an inverted rectangle: when a window is too small for its parts, right and bottom
// are raised to left and top, so (3, 3, -1, -1) becomes the empty (3, 3, 3, 3).
RECT makeRect(int left, int top, int right, int bottom)
{
    return RECT { left, top, std::max(left, right), std::max(top, bottom) };
}

// The right and bottom edges are outside, so touching rectangles never share a point and an empty
// one contains none.
bool contains(const RECT& r, POINT p)
{
    return p.x >= r.left && p.x < r.right && p.y >= r.top && p.y < r.bottom;
}

// The first match wins. WS_CAPTION includes the WS_DLGFRAME bit, so a captioned window without
// WS_THICKFRAME gets the dialog frame.
int frameThickness(DWORD style, DWORD exStyle)
{
    if (style & WS_THICKFRAME)
        return metrics::thickFrame();
    if ((style & WS_DLGFRAME) || (exStyle & WS_EX_DLGMODALFRAME))
        return metrics::dialogFrame();
    if (style & WS_BORDER)
        return metrics::border();
    return 0;
}

}  // namespace

FrameLayout layoutFrame(DWORD style, DWORD exStyle, int width, int height, bool vbar, bool hbar)
{
    FrameLayout l;
    l.window = makeRect(0, 0, width, height);
    l.frame = frameThickness(style, exStyle);
    RECT inner = makeRect(l.frame, l.frame, width - l.frame, height - l.frame);
    // WS_CAPTION is two bits, WS_BORDER and WS_DLGFRAME. Testing for any of them would give a
    // caption to a window that has only a border.
    if ((style & WS_CAPTION) == WS_CAPTION) {
        l.hasCaption = true;
        l.caption = makeRect(inner.left, inner.top, inner.right, inner.top + metrics::caption());
        // In a window shorter than its caption, the space left for the client ends up empty rather
        // than starting below the frame.
        inner.top = std::min<LONG>(inner.bottom, l.caption.bottom);
        if (style & WS_SYSMENU) {
            l.hasCloseBox = true;
            int right = l.caption.right - scaledPixels(2);
            int top = l.caption.top + (metrics::caption() - metrics::closeBoxHeight()) / 2;
            l.closeBox = makeRect(right - metrics::closeBoxWidth(), top, right, top + metrics::closeBoxHeight());
        }
    }
    l.edge = (exStyle & WS_EX_CLIENTEDGE) ? metrics::clientEdge() : (exStyle & WS_EX_STATICEDGE) ? metrics::staticEdge() : 0;
    inner = makeRect(inner.left + l.edge, inner.top + l.edge, inner.right - l.edge, inner.bottom - l.edge);
    l.hasVBar = vbar;
    l.hasHBar = hbar;
    // With an inner area of 100 by 80 and bars 16 thick, the vertical bar takes x 84..100 and y
    // 0..64, the horizontal one x 0..84 and y 64..80, and the corner the 16 by 16 left over. The
    // horizontal bar must come second because it uses the already narrowed width.
    if (vbar) {
        l.vbar = makeRect(std::max<LONG>(inner.left, inner.right - metrics::scrollBar()), inner.top, inner.right,
                          hbar ? inner.bottom - metrics::scrollBar() : inner.bottom);
        inner.right = l.vbar.left;
    }
    if (hbar) {
        l.hbar = makeRect(inner.left, std::max<LONG>(inner.top, inner.bottom - metrics::scrollBar()), inner.right, inner.bottom);
        inner.bottom = l.hbar.top;
    }
    if (vbar && hbar)
        l.corner = makeRect(l.vbar.left, l.hbar.top, l.vbar.right, l.hbar.bottom);
    l.client = inner;
    return l;
}

// Takes a point relative to the window's top left corner, as the layout is.
LRESULT hitTestFrame(const FrameLayout& l, DWORD style, POINT p)
{
    if (!contains(l.window, p))
        return HTNOWHERE;
    if (contains(l.client, p))
        return HTCLIENT;
    // Tested before the caption, which surrounds the close box and would otherwise claim its
    // points.
    if (l.hasCloseBox && contains(l.closeBox, p))
        return HTCLOSE;
    if (l.hasCaption && contains(l.caption, p))
        return HTCAPTION;
    if (l.hasVBar && contains(l.vbar, p))
        return HTVSCROLL;
    if (l.hasHBar && contains(l.hbar, p))
        return HTHSCROLL;
    // Only a thick frame can be used for sizing. Top and bottom are tested first so that their
    // ends give the corner codes; a corner reaches just one frame thickness along each side.
    if ((style & WS_THICKFRAME) && l.frame > 0) {
        bool left = p.x < l.frame, right = p.x >= l.window.right - l.frame;
        bool top = p.y < l.frame, bottom = p.y >= l.window.bottom - l.frame;
        if (top)
            return left ? HTTOPLEFT : right ? HTTOPRIGHT : HTTOP;
        if (bottom)
            return left ? HTBOTTOMLEFT : right ? HTBOTTOMRIGHT : HTBOTTOM;
        if (left)
            return HTLEFT;
        if (right)
            return HTRIGHT;
    }
    // What remains is a frame that cannot be sized, the client or static edge, or the corner
    // between the bars.
    return HTBORDER;
}

// True when the page is smaller than the number of positions. Range 0..99 has 100: page 99 can
// still scroll by one, page 100 cannot.
bool canScroll(const ScrollBar& bar)
{
    std::int64_t span = static_cast<std::int64_t>(bar.max) - bar.min;
    return span > 0 && static_cast<std::int64_t>(bar.page) <= span;
}

ScrollParts scrollParts(const RECT& bar, bool vertical, const ScrollBar& info)
{
    ScrollParts parts;
    int start = vertical ? bar.top : bar.left;
    int end = vertical ? bar.bottom : bar.right;
    int length = end - start;
    // In a bar shorter than two full arrows, the arrows share the length and the track shrinks to
    // nothing or a single pixel.
    int arrow = std::min(metrics::scrollBar(), length / 2);
    auto span = [&](int a, int b) {
        return vertical ? makeRect(bar.left, a, bar.right, b) : makeRect(a, bar.top, b, bar.bottom);
    };
    parts.arrowUp = span(start, start + arrow);
    parts.arrowDown = span(end - arrow, end);
    parts.track = span(start + arrow, end - arrow);
    int trackLength = length - 2 * arrow;
    if (!info.enabled || !canScroll(info) || trackLength <= 0)
        return parts;
    std::int64_t range = static_cast<std::int64_t>(info.max) - info.min + 1;
    // The thumb's share of the track is the page's share of the range: a track of 200 with page 10
    // of 100 gives 20, or the minimum if that is larger. Without a page the thumb has a fixed
    // size.
    std::int64_t thumb = info.page ? std::max<std::int64_t>(metrics::minThumb(), trackLength * static_cast<std::int64_t>(info.page) / range)
                                   : metrics::scrollBar();
    if (thumb > trackLength)
        return parts;
    // The number of steps from the lowest to the highest position: range 0..99 with page 10 gives
    // 100 - 9 - 1 = 90. With 180 movable pixels, position 45 puts the thumb 90 pixels into the
    // track.
    std::int64_t positions = range - std::max<std::int64_t>(static_cast<std::int64_t>(info.page) - 1, 0) - 1;
    std::int64_t movable = trackLength - thumb;
    std::int64_t offset = positions > 0 ? (static_cast<std::int64_t>(info.pos) - info.min) * movable / positions : 0;
    int thumbStart = start + arrow + static_cast<int>(offset);
    parts.thumb = span(thumbStart, thumbStart + static_cast<int>(thumb));
    parts.thumbShown = true;
    return parts;
}

ScrollPart scrollPartAt(const ScrollParts& parts, bool vertical, POINT p)
{
    if (contains(parts.arrowUp, p))
        return ScrollPart::LineUp;
    if (contains(parts.arrowDown, p))
        return ScrollPart::LineDown;
    // Without a thumb there is no before or after, so the track does not page.
    if (!contains(parts.track, p) || !parts.thumbShown)
        return ScrollPart::None;
    if (contains(parts.thumb, p))
        return ScrollPart::Thumb;
    int at = vertical ? p.y : p.x;
    int thumbStart = vertical ? parts.thumb.top : parts.thumb.left;
    return at < thumbStart ? ScrollPart::PageUp : ScrollPart::PageDown;
}

// Maps a drag of `offset` pixels, counted from where it began, to a position. Starting from
// startPos rather than from the thumb's pixel place means that a drag of 0 changes nothing.
int scrollPosForDrag(const ScrollParts& parts, bool vertical, const ScrollBar& info, int startPos, int offset)
{
    if (!parts.thumbShown)
        return startPos;
    int trackLength = vertical ? parts.track.bottom - parts.track.top : parts.track.right - parts.track.left;
    int thumb = vertical ? parts.thumb.bottom - parts.thumb.top : parts.thumb.right - parts.thumb.left;
    std::int64_t movable = trackLength - thumb;
    std::int64_t range = static_cast<std::int64_t>(info.max) - info.min + 1;
    std::int64_t positions = range - std::max<std::int64_t>(static_cast<std::int64_t>(info.page) - 1, 0) - 1;
    if (movable <= 0 || positions <= 0)
        return startPos;
    // Half the divisor is added away from zero so that both directions round alike: with 90
    // positions over 180 pixels, 7 pixels is 3.5 steps and gives 4, and -7 gives -4.
    std::int64_t pos = startPos + (offset * positions + (offset >= 0 ? movable / 2 : -movable / 2)) / movable;
    std::int64_t highest = info.min + positions;
    return static_cast<int>(std::clamp<std::int64_t>(pos, info.min, highest));
}

// Fields outside the mask keep their values, yet page and position are fitted to the range on
// every call, since a new range alone can make them too large.
void applyScrollInfo(ScrollBar& bar, const SCROLLINFO& info)
{
    if (info.fMask & SIF_RANGE) {
        bar.min = info.nMin;
        bar.max = std::max(info.nMin, info.nMax);  // an inverted range is taken as empty
    }
    if (info.fMask & SIF_PAGE)
        bar.page = info.nPage;
    if (info.fMask & SIF_POS)
        bar.pos = info.nPos;
    std::int64_t count = static_cast<std::int64_t>(bar.max) - bar.min + 1;
    if (static_cast<std::int64_t>(bar.page) > count)
        bar.page = static_cast<UINT>(count);
    // The last page must end at the maximum: range 0..99 with page 10 allows positions up to 90,
    // so 95 becomes 90. With page 0 the limit is the maximum itself.
    std::int64_t highest = static_cast<std::int64_t>(bar.max) - std::max<std::int64_t>(static_cast<std::int64_t>(bar.page) - 1, 0);
    highest = std::max<std::int64_t>(highest, bar.min);
    bar.pos = static_cast<int>(std::clamp<std::int64_t>(bar.pos, bar.min, highest));
    bar.trackPos = bar.pos;
}

}  // namespace zendrik::window
