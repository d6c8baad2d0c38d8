// Pure geometry of a window's non-client area and of its standard scroll bars: frame, caption,
// close box, scroll bars, client rectangle, hit tests, and the scroll-bar value rules.
#pragma once

#include "model/display_scale.h"
#include "model/window_model.h"

namespace zendrik::window {

// Sizes at the process's scale (96-dpi sizes in the comments). Frames and edges are whole
// line widths, so their layers stay one colour each.
namespace metrics {
inline int caption() { return scaledPixels(18); }
inline int thickFrame() { return 4 * lineWidth(); }
inline int dialogFrame() { return 3 * lineWidth(); }
inline int border() { return lineWidth(); }
inline int clientEdge() { return 2 * lineWidth(); }
inline int staticEdge() { return lineWidth(); }
inline int scrollBar() { return scaledPixels(16); }
inline int closeBoxWidth() { return scaledPixels(16); }
inline int closeBoxHeight() { return scaledPixels(14); }
inline int minThumb() { return scaledPixels(8); }
}  // namespace metrics

// Rectangles in window coordinates (0, 0 at the window's top left corner).
struct FrameLayout {
    int frame = 0;  // outer frame thickness
    int edge = 0;   // client or static edge inside the caption
    bool hasCaption = false;
    bool hasCloseBox = false;
    bool hasVBar = false;
    bool hasHBar = false;
    RECT window {};
    RECT caption {};
    RECT closeBox {};
    RECT vbar {};
    RECT hbar {};
    RECT corner {};  // between two scroll bars
    RECT client {};
};

FrameLayout layoutFrame(DWORD style, DWORD exStyle, int width, int height, bool vbar, bool hbar);
FrameLayout layoutOf(const Window& w);  // lock held
LRESULT hitTestFrame(const FrameLayout& layout, DWORD style, POINT windowPoint);

// The parts of one scroll bar. Arrows are square; the thumb is proportional to the page.
enum class ScrollPart { None, LineUp, PageUp, Thumb, PageDown, LineDown };
struct ScrollParts {
    RECT arrowUp {};
    RECT arrowDown {};
    RECT track {};
    RECT thumb {};
    bool thumbShown = false;
};
bool canScroll(const ScrollBar& bar);
ScrollParts scrollParts(const RECT& bar, bool vertical, const ScrollBar& info);
ScrollPart scrollPartAt(const ScrollParts& parts, bool vertical, POINT point);
// The position a thumb dragged `offset` pixels from its place at `startPos` stands for.
int scrollPosForDrag(const ScrollParts& parts, bool vertical, const ScrollBar& info, int startPos, int offset);

// Applies the masked fields of `info` and clamps page and position as the platform does.
void applyScrollInfo(ScrollBar& bar, const SCROLLINFO& info);

}  // namespace zendrik::window
