// The process's display scale: one factor for every window, fixed when the desktop is chosen,
// and the rules that read it from where desktops write it.
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace zendrik::window {

// Where a scale may come from, as found; null or empty for a source that is not set.
struct ScaleSources {
    const char* zendrikScale = nullptr;  // ZENDRIK_SCALE
    std::string resources;               // the root window's RESOURCE_MANAGER text
    const char* gdkScale = nullptr;      // GDK_SCALE
    const char* qtScaleFactor = nullptr;  // QT_SCALE_FACTOR
};

struct ScaleChoice {
    int dpi = 96;        // the scale as dots per inch: 96 is 100 %
    std::string source;  // which source won ("Xft.dpi=192"); empty when none is set
    std::string ignored;  // sources with values that are not a scale, for the trace
};

// ZENDRIK_SCALE overrides; then Xft.dpi / 96; then GDK_SCALE, then QT_SCALE_FACTOR. A factor
// outside 0.5..4 or that is not a number is ignored. Pure.
ScaleChoice chooseScale(const ScaleSources& sources);
// The value of Xft.dpi in a resource database's text, if it has one.
std::optional<std::string> xftDpiIn(std::string_view resources);

// The process's scale in dots per inch (96 at 100 %), chosen with the desktop (defined in
// desktop/presenter_choice.cpp).
int displayDpi();
// A length drawn at 96 dpi in pixels at the process's scale.
inline int scaledPixels(int pixels)
{
    const int dpi = displayDpi();
    return dpi == 96 ? pixels : static_cast<int>((static_cast<long long>(pixels) * dpi + (pixels >= 0 ? 48 : -48)) / 96);
}
// The em in pixels of the 8-point dialog font at the process's scale (11 at 96 dpi, 21 at 192):
// text is drawn from the font at that size, never resampled.
inline int dialogFontPixelsAtScale()
{
    const int dpi = displayDpi();
    return dpi == 96 ? 11 : (8 * dpi + 36) / 72;
}
// The width of our own lines and of each layer of a 3-D edge: whole pixels, so edges stay crisp.
inline int lineWidth()
{
    return scaledPixels(1) < 1 ? 1 : scaledPixels(1);
}

}  // namespace zendrik::window
