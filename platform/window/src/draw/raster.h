// The software renderer's primitives: pixels into a surface, limited to a clip region (a list
// of disjoint rectangles in surface coordinates). The caller holds the surface's mutex.
#pragma once

#include "draw/font.h"
#include "draw/surface.h"

#include <string_view>
#include <vector>

namespace zendrik::window {

using Region = std::vector<RECT>;

// Rectangle arithmetic for clip regions.
Region intersect(const Region& region, const RECT& rect);
Region subtract(const Region& region, const RECT& rect);

void fillRect(Surface& s, const Region& clip, const RECT& rect, std::uint32_t pixel);
void invertRect(Surface& s, const Region& clip, const RECT& rect);
void setPixel(Surface& s, const Region& clip, int x, int y, std::uint32_t pixel);
// A line from (x0, y0) up to but not including (x1, y1), `width` pixels thick; a dotted line
// sets every other pixel.
void drawLine(Surface& s, const Region& clip, int x0, int y0, int x1, int y1, std::uint32_t pixel, int width, bool dotted);
// The ellipse inscribed in `box` (right and bottom exclusive): its interior and its outline.
void fillEllipse(Surface& s, const Region& clip, const RECT& box, std::uint32_t pixel);
void outlineEllipse(Surface& s, const Region& clip, const RECT& box, std::uint32_t pixel);
// One run of text with its top-left corner of the cell at (x, y).
void drawText(Surface& s, const Region& clip, FontFace& face, int x, int y, std::string_view text, std::uint32_t pixel);
// Copies (or stretches) a block of another surface; `mask` (same size as the source, may be
// empty) leaves pixels whose mask is 0 alone.
void blit(Surface& destination, const Region& clip, const RECT& to, const Surface& source, const RECT& from);
void blitMasked(Surface& destination, const Region& clip, int x, int y, int width, int height,
                const std::vector<std::uint32_t>& argb, int sourceWidth, int sourceHeight);

// A picture resized by area: each new pixel is the average of the old ones it covers, weighted
// by how much of each it covers (colour weighted by alpha). An integer enlargement repeats each
// pixel, so pixel art stays crisp; other sizes blend only the pixels on a boundary. Pure.
std::vector<std::uint32_t> resampleByArea(const std::vector<std::uint32_t>& argb, int sourceWidth, int sourceHeight,
                                          int width, int height);

}  // namespace zendrik::window
