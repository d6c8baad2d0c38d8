/*
 * Opens font faces through FreeType and turns single bytes into one-bit glyph bitmaps with
 * whole-pixel metrics. Faces come from a process-wide cache keyed by weight and pixel size, and
 * each face fills its own glyph table on first use. All FreeType calls share one library object
 * and are serialised by one mutex, which is taken last, after the cache's or the face's own mutex.
 * A face that cannot be loaded still works for layout, with metrics computed from the pixel size.
 */
#include "draw/font.h"

#include "platform/base.h"

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_TRUETYPE_TABLES_H

#include <map>

namespace zendrik::window {

namespace {

constexpr const char* regularFile = ZENDRIK_FONT_DIR "/LiberationSans-Regular.ttf";
constexpr const char* boldFile = ZENDRIK_FONT_DIR "/LiberationSans-Bold.ttf";

// One FreeType library for the process, never freed (faces may outlive static destructors).
FT_Library library()
{
    // Runs once, so a failed start is remembered as null and each later face falls back to fixed
    // metrics.
    static FT_Library lib = [] {
        FT_Library l = nullptr;
        if (FT_Init_FreeType(&l) != 0)
            return static_cast<FT_Library>(nullptr);
        return l;
    }();
    return lib;
}

std::mutex& libraryMutex()
{
    static std::mutex* m = new std::mutex;
    return *m;
}

// Without its face text keeps fixed metrics but shows no glyphs; the trace says why.
void traceFontFailure(const char* file, int pixelSize, const char* what, int error = 0)
{
    if (base::tracing())
        base::trace("window", "font %s at %d px %s (FreeType error %d); fixed metrics instead", file, pixelSize, what, error);
}

}  // namespace

FontFace::FontFace(FontWeight weight, int pixelSize)
{
    m_metrics.weight = weight == FontWeight::Bold ? 700 : 400;
    // Fixed metrics for a missing font file, close to the real face's.
    m_metrics.ascent = (pixelSize * 905 + 999) / 1000;
    // Both divisions round up. At 14 px the ascent is 13669 / 1000 = 13 and the descent 3967 /
    // 1000 = 3, giving height 16 and internal leading 2.
    m_metrics.descent = (pixelSize * 212 + 999) / 1000;
    m_metrics.height = m_metrics.ascent + m_metrics.descent;
    m_metrics.internalLeading = m_metrics.height - pixelSize;
    m_metrics.aveCharWidth = pixelSize / 2;
    m_metrics.maxCharWidth = pixelSize;
    std::lock_guard lock(libraryMutex());
    FT_Library lib = library();
    FT_Face face = nullptr;
    const char* file = weight == FontWeight::Bold ? boldFile : regularFile;
    if (!lib) {
        traceFontFailure(file, pixelSize, "FreeType did not start");
        return;
    }
    if (FT_Error error = FT_New_Face(lib, file, 0, &face); error != 0) {
        traceFontFailure(file, pixelSize, "cannot be opened as a font", error);
        return;
    }
    if (FT_Error error = FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize)); error != 0) {
        // `m_face` is not set yet, so the destructor would not release this face.
        FT_Done_Face(face);
        traceFontFailure(file, pixelSize, "has no such size", error);
        return;
    }
    if (base::tracing())
        base::trace("window", "font %s at %d px loaded", file, pixelSize);
    m_face = face;
    const FT_Size_Metrics& sm = face->size->metrics;
    // FreeType gives these in 1/64 pixel, and adding 63 rounds up: 832 is 13 px, 833 becomes 14.
    // The descender is negative below the baseline, hence the sign change.
    m_metrics.ascent = static_cast<int>((sm.ascender + 63) >> 6);
    m_metrics.descent = static_cast<int>((-sm.descender + 63) >> 6);
    m_metrics.height = m_metrics.ascent + m_metrics.descent;
    m_metrics.internalLeading = m_metrics.height - pixelSize;
    m_metrics.maxCharWidth = static_cast<int>((sm.max_advance + 63) >> 6);
    // The OS/2 table may be absent, and then the estimate of half the pixel size stays.
    if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && face->units_per_EM)
        m_metrics.aveCharWidth = (os2->xAvgCharWidth * pixelSize + face->units_per_EM / 2) / face->units_per_EM;
}

FontFace::~FontFace()
{
    if (m_face) {
        std::lock_guard lock(libraryMutex());
        FT_Done_Face(static_cast<FT_Face>(m_face));
    }
}

std::shared_ptr<FontFace> FontFace::get(FontWeight weight, int pixelSize)
{
    static std::mutex* cacheMutex = new std::mutex;
    static auto* cache = new std::map<std::pair<int, int>, std::shared_ptr<FontFace>>;
    // Held while the face is built, so two threads asking for the same new size cannot both load
    // it. The cache keeps its reference, so a face is never unloaded in between uses.
    std::lock_guard lock(*cacheMutex);
    auto key = std::make_pair(static_cast<int>(weight), pixelSize);
    auto it = cache->find(key);
    if (it != cache->end())
        return it->second;
    auto face = std::shared_ptr<FontFace>(new FontFace(weight, pixelSize));
    cache->emplace(key, face);
    return face;
}

const Glyph& FontFace::glyph(unsigned char c)
{
    std::lock_guard lock(m_mutex);
    // A filled slot is never replaced, so the returned reference stays valid as long as the face
    // does.
    if (m_glyphs[c])
        return *m_glyphs[c];
    auto g = std::make_unique<Glyph>();
    WCHAR wide = 0;
    char byte = static_cast<char>(c);
    if (MultiByteToWideChar(CP_ACP, 0, &byte, 1, &wide, 1) != 1)
        wide = c;
    auto* face = static_cast<FT_Face>(m_face);
    std::lock_guard libraryLock(libraryMutex());
    if (face && FT_Load_Char(face, wide, FT_LOAD_RENDER | FT_LOAD_TARGET_MONO) == 0) {
        FT_GlyphSlot slot = face->glyph;
        // Adding 32 rounds to the nearest pixel: 480/64 is 7.5 and becomes 8.
        g->advance = static_cast<int>((slot->advance.x + 32) >> 6);
        g->left = slot->bitmap_left;
        g->top = slot->bitmap_top;
        g->width = static_cast<int>(slot->bitmap.width);
        g->rows = static_cast<int>(slot->bitmap.rows);
        g->coverage.assign(static_cast<std::size_t>(g->width) * g->rows, 0);
        for (int y = 0; y < g->rows; ++y) {
            const unsigned char* row = slot->bitmap.buffer + y * slot->bitmap.pitch;
            for (int x = 0; x < g->width; ++x) {
                // Mono rows pack eight pixels to a byte, highest bit first: x 10 is bit 0x20 of
                // byte 1.
                bool on = slot->bitmap.pixel_mode == FT_PIXEL_MODE_MONO ? (row[x >> 3] & (0x80 >> (x & 7))) != 0 : row[x] >= 128;
                g->coverage[static_cast<std::size_t>(y) * g->width + x] = on ? 1 : 0;
            }
        }
    } else {
        // A failed glyph is stored too, blank but with a width, so the load is not tried again.
        g->advance = m_metrics.aveCharWidth;
    }
    m_glyphs[c] = std::move(g);
    return *m_glyphs[c];
}

int FontFace::textWidth(std::string_view text)
{
    int width = 0;
    for (char c : text)
        width += glyph(static_cast<unsigned char>(c)).advance;
    return width;
}

}  // namespace zendrik::window
