#include "monitor_layout.h"

#include <algorithm>

namespace zendrik::ui {

namespace {

// Drawing indexes the buffer with these positions: a page larger than the range (a wide view)
// or a view shorter than one line would otherwise make them negative.
ScrollStep atLeastZero(int first, bool changed) { return {std::max(first, 0), changed}; }

}  // namespace

int monitorVisibleLines(int height, int lineHeight)
{
    if (lineHeight <= 0)
        return 0;
    return height / lineHeight - 1;
}

int monitorColumnPage(int width, int charWidth)
{
    if (charWidth <= 0)
        return 0;
    const int quotient = width / charWidth;
    return static_cast<int>(quotient + 0.5);
}

ScrollStep monitorLineScroll(int code, int position, int first, int visible, int maximum)
{
    switch (code) {
    case 0:  // line up
        if (first > 0)
            return atLeastZero(first - 1, true);
        break;
    case 1:  // line down
        if (first + visible <= maximum)
            return atLeastZero(first + 1, true);
        break;
    case 2:  // page up
        if (first > 0)
            return atLeastZero(first - visible, true);
        break;
    case 3:  // page down
        if (first + visible <= maximum) {
            first += visible;
            if (first + visible > maximum)
                first = maximum - visible + 1;
            return atLeastZero(first, true);
        }
        break;
    case 4:  // thumb position
    case 5:  // thumb track
        return atLeastZero(position, true);
    default:
        break;
    }
    return {first, false};
}

ScrollStep monitorColumnScroll(int code, int position, int first, int page, int minimum, int maximum)
{
    switch (code) {
    case 0:  // line left
        if (first > minimum)
            return atLeastZero(first - 1, true);
        break;
    case 1:  // line right
        if (first + page < maximum)
            return atLeastZero(first + 1, true);
        break;
    case 2:  // page left
        if (first > 0)
            return atLeastZero(first - page, true);
        break;
    case 3:  // page right
        if (first < maximum) {
            first += page;
            if (first > maximum - page)
                first = maximum - page;
            return atLeastZero(first, true);
        }
        break;
    case 4:  // thumb position
    case 5:  // thumb track
        return atLeastZero(position, true);
    default:
        break;
    }
    return {first, false};
}

}  // namespace zendrik::ui
