// The monitor view's arithmetic, kept apart from its window so that tests run it as plain
// functions: how many lines fit, the horizontal page, and where each scroll code leaves the
// first visible line or column.
#pragma once

namespace zendrik::ui {

// Lines shown in a view of `height` pixels with lines `lineHeight` high: one line less than
// fit, so a partly covered last line is never counted.
int monitorVisibleLines(int height, int lineHeight);

// The horizontal page in columns for a view `width` pixels wide with characters `charWidth`
// wide (rounded the way the view always has: q for q >= 0, q + 1 below).
int monitorColumnPage(int width, int charWidth);

// The first visible line after vertical scroll `code`. `visible` is the number of lines shown,
// `maximum` the vertical range's maximum, `position` the thumb position for codes 4 and 5.
// `changed` tells whether the handler set the position (the view then redraws).
struct ScrollStep {
    int first;
    bool changed;
};
ScrollStep monitorLineScroll(int code, int position, int first, int visible, int maximum);

// The first visible column after horizontal scroll `code` with the bar's page and range.
ScrollStep monitorColumnScroll(int code, int position, int first, int page, int minimum, int maximum);

}  // namespace zendrik::ui
