// Text through FreeType with a pinned font: Liberation Sans from Debian's fonts-liberation,
// at the pixel size asked for (the display's scale is the caller's), hinted, rendered
// without antialiasing, so every machine lays text out alike.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

namespace zendrik::window {

struct Glyph {
    int advance = 0;
    int left = 0;  // from the pen position to the bitmap's left edge
    int top = 0;   // from the baseline up to the bitmap's top row
    int width = 0;
    int rows = 0;
    std::vector<std::uint8_t> coverage;  // 1 where the glyph sets a pixel
};

struct FontMetrics {
    int height = 0;
    int ascent = 0;
    int descent = 0;
    int internalLeading = 0;
    int aveCharWidth = 0;
    int maxCharWidth = 0;
    int weight = 400;
};

enum class FontWeight { Regular, Bold };

class FontFace {
public:
    // Never fails: a missing font file gives a face with fixed metrics and no glyph shapes.
    static std::shared_ptr<FontFace> get(FontWeight weight, int pixelSize);
    ~FontFace();

    const FontMetrics& metrics() const { return m_metrics; }
    // The glyph of one Windows-1252 byte.
    const Glyph& glyph(unsigned char c);
    int textWidth(std::string_view text);

private:
    FontFace(FontWeight weight, int pixelSize);
    void* m_face = nullptr;  // FT_Face
    FontMetrics m_metrics;
    std::mutex m_mutex;
    std::array<std::unique_ptr<Glyph>, 256> m_glyphs;
};

// Pixel size at 96 dpi of the font that stands in for the system font (scaled with
// scaledPixels; the dialog font's size at the scale is dialogFontPixelsAtScale()).
constexpr int systemFontPixels = 14;

}  // namespace zendrik::window
