// Brushes, pens, fonts and bitmaps, the stock objects and the classic system colours.
#include "draw/gdi_objects.h"
#include "model/display_scale.h"
#include "draw/font.h"
#include "draw/surface.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <unordered_map>

namespace zendrik::window {

namespace {

// Owns the registered objects. The key is the object's address, which is also its handle, so a
// stale or made-up handle is found out by lookup without being dereferenced.
struct Registry {
    std::mutex mutex;
    std::unordered_map<const void*, std::unique_ptr<GdiObject>> objects;
};

// Never destroyed: handles may be deleted from other libraries' static destructors.
Registry& registry()
{
    static Registry* r = new Registry;
    return *r;
}

// The classic grey scheme.
constexpr COLORREF systemColours[] = {
    RGB(192, 192, 192),  // scroll bar
    RGB(0, 128, 128),    // background (desktop)
    RGB(0, 0, 128),      // active caption
    RGB(128, 128, 128),  // inactive caption
    RGB(192, 192, 192),  // menu
    RGB(255, 255, 255),  // window
    RGB(0, 0, 0),        // window frame
    RGB(0, 0, 0),        // menu text
    RGB(0, 0, 0),        // window text
    RGB(255, 255, 255),  // caption text
    RGB(192, 192, 192),  // active border
    RGB(192, 192, 192),  // inactive border
    RGB(128, 128, 128),  // application workspace
    RGB(0, 0, 128),      // highlight
    RGB(255, 255, 255),  // highlight text
    RGB(192, 192, 192),  // button face
    RGB(128, 128, 128),  // button shadow
    RGB(128, 128, 128),  // grey text
    RGB(0, 0, 0),        // button text
    RGB(192, 192, 192),  // inactive caption text
    RGB(255, 255, 255),  // button highlight
    RGB(0, 0, 0),        // 3-D dark shadow
    RGB(223, 223, 223),  // 3-D light
    RGB(0, 0, 0),        // tooltip text
    RGB(255, 255, 225),  // tooltip background
};
// Bounds the system colour functions and the small brush handles in gdiObject; with the table
// above it is 25.
constexpr int systemColourCount = static_cast<int>(std::size(systemColours));

// The flag is set before registering, so DeleteObject never meets a stock object without it. That
// is why the raw pointer can be kept for the life of the process.
template <typename T> T* makeStock()
{
    auto object = std::make_unique<T>();
    object->stock = true;
    T* raw = object.get();
    registerGdiObject(std::move(object));
    return raw;
}

Brush* solidStockBrush(COLORREF colour, bool hollow = false)
{
    Brush* b = makeStock<Brush>();
    b->colour = colour;
    b->hollow = hollow;
    return b;
}

Font* stockFont(FontWeight weight, int pixels)
{
    Font* f = makeStock<Font>();
    // A negative height means the em size in pixels, as faceFor reads it, so a font created from
    // this LOGFONTA gets the same size.
    f->logical.lfHeight = -pixels;
    f->logical.lfWeight = weight == FontWeight::Bold ? FW_BOLD : FW_NORMAL;
    std::strcpy(f->logical.lfFaceName, weight == FontWeight::Bold ? "System" : "MS Sans Serif");
    f->face = FontFace::get(weight, pixels);
    return f;
}

struct Stock {
    Brush* sysBrushes[systemColourCount] {};
    Brush* brushes[6] {};
    Pen* pens[3] {};
    Font* guiFont = nullptr;
    Font* systemFont = nullptr;
};

// Built once, on first use, which also fixes the font sizes to the display scale of that moment.
// Building registers objects and so takes the registry's mutex: calling this with that mutex held
// would deadlock.
Stock& stock()
{
    static Stock* s = [] {
        auto* st = new Stock;
        for (int i = 0; i < systemColourCount; ++i)
            st->sysBrushes[i] = solidStockBrush(systemColours[i]);
        st->brushes[WHITE_BRUSH] = solidStockBrush(RGB(255, 255, 255));
        st->brushes[LTGRAY_BRUSH] = solidStockBrush(RGB(192, 192, 192));
        st->brushes[GRAY_BRUSH] = solidStockBrush(RGB(128, 128, 128));
        st->brushes[DKGRAY_BRUSH] = solidStockBrush(RGB(64, 64, 64));
        st->brushes[BLACK_BRUSH] = solidStockBrush(RGB(0, 0, 0));
        st->brushes[NULL_BRUSH] = solidStockBrush(0, true);
        // The order follows WHITE_PEN, BLACK_PEN, NULL_PEN, because stockPen subtracts WHITE_PEN
        // to get the index.
        for (int i = 0; i < 3; ++i) {
            Pen* p = makeStock<Pen>();
            p->colour = i == 0 ? RGB(255, 255, 255) : 0;
            p->style = i == 2 ? PS_NULL : PS_SOLID;
            st->pens[i] = p;
        }
        st->guiFont = stockFont(FontWeight::Regular, dialogFontPixelsAtScale());
        st->systemFont = stockFont(FontWeight::Bold, scaledPixels(systemFontPixels));
        return st;
    }();
    return *s;
}

// Only the height and the weight choose the face. A negative height is the em size itself, a
// positive one is a cell height, and zero takes the dialog font's size.
std::shared_ptr<FontFace> faceFor(const LOGFONTA& lf)
{
    int pixels = dialogFontPixelsAtScale();
    if (lf.lfHeight < 0) {
        pixels = -lf.lfHeight;
    } else if (lf.lfHeight > 0) {
        // A cell height: the em is the cell less the face's internal leading (ascent and
        // descent together are about 1.117 em).
        pixels = std::max(1, (lf.lfHeight * 1000 + 558) / 1117);
    }
    // With a cell height of 16 the line above gives 16558 / 1117 = 14 px, whose fixed metrics add
    // up to 16 again. The clamp keeps extreme requests between 1 and 400 px.
    return FontFace::get(lf.lfWeight >= 600 ? FontWeight::Bold : FontWeight::Regular, std::clamp(pixels, 1, 400));
}

}  // namespace

void* registerGdiObject(std::unique_ptr<GdiObject> object)
{
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    // Taken before the move empties `object`. The stock functions cast Brush, Pen and Font
    // pointers straight to handles, which relies on GdiObject sitting at the same address; another
    // base class in front of it would break the lookup.
    void* key = object.get();
    r.objects.emplace(key, std::move(object));
    return key;
}

GdiObject* gdiObject(const void* handle)
{
    auto value = reinterpret_cast<std::uintptr_t>(handle);
    // Small values are a colour index plus one, not addresses: 16 is COLOR_BTNFACE (15) + 1 and
    // gives sysBrushes[15]. This branch comes before the lock because stock() may need to take it.
    if (value >= 1 && value <= static_cast<std::uintptr_t>(systemColourCount))
        return stock().sysBrushes[value - 1];
    Registry& r = registry();
    std::lock_guard lock(r.mutex);
    auto it = r.objects.find(handle);
    return it == r.objects.end() ? nullptr : it->second.get();
}

bool brushColour(HBRUSH brush, COLORREF& colour)
{
    Brush* b = gdiAs<Brush>(brush, GdiObject::Kind::Brush);
    // `colour` is written only on success, so a caller must not read it after false.
    if (!b || b->hollow)
        return false;
    colour = b->colour;
    return true;
}

HFONT defaultGuiFont()
{
    return reinterpret_cast<HFONT>(stock().guiFont);
}

HFONT systemFont()
{
    return reinterpret_cast<HFONT>(stock().systemFont);
}

HBRUSH stockBrush(int index)
{
    // The index is not checked here. GetStockObject passes only the constants it lists; other
    // callers must keep to those as well.
    return reinterpret_cast<HBRUSH>(stock().brushes[index]);
}

HPEN stockPen(int index)
{
    return reinterpret_cast<HPEN>(stock().pens[index - WHITE_PEN]);
}

}  // namespace zendrik::window

using namespace zendrik::window;

DWORD GetSysColor(int index)
{
    return index >= 0 && index < systemColourCount ? systemColours[index] : 0;
}

HBRUSH GetSysColorBrush(int index)
{
    // Returns the brush object's own handle, not the small index-plus-one form; gdiObject resolves
    // both to the same brush.
    return index >= 0 && index < systemColourCount ? reinterpret_cast<HBRUSH>(stock().sysBrushes[index]) : nullptr;
}

HGDIOBJ GetStockObject(int index)
{
    switch (index) {
    case WHITE_BRUSH:
    case LTGRAY_BRUSH:
    case GRAY_BRUSH:
    case DKGRAY_BRUSH:
    case BLACK_BRUSH:
    case NULL_BRUSH:
        return stockBrush(index);
    case WHITE_PEN:
    case BLACK_PEN:
    case NULL_PEN:
        return stockPen(index);
    case SYSTEM_FONT:
    case SYSTEM_FIXED_FONT:
    case OEM_FIXED_FONT:
    case ANSI_FIXED_FONT:
    case DEVICE_DEFAULT_FONT:
        return systemFont();
    case ANSI_VAR_FONT:
    case DEFAULT_GUI_FONT:
        return defaultGuiFont();
    default:
        return nullptr;
    }
}

HBRUSH CreateSolidBrush(COLORREF colour)
{
    auto b = std::make_unique<Brush>();
    // The top byte of a COLORREF holds flags, not colour, and is dropped here so that stored
    // colours are plain RGB.
    b->colour = colour & 0x00FFFFFF;
    return static_cast<HBRUSH>(registerGdiObject(std::move(b)));
}

HPEN CreatePen(int style, int width, COLORREF colour)
{
    auto p = std::make_unique<Pen>();
    p->style = style;
    // Width 0 asks for the thinnest line, so it is stored as 1, and negative widths with it.
    p->width = std::max(width, 1);
    p->colour = colour & 0x00FFFFFF;
    return static_cast<HPEN>(registerGdiObject(std::move(p)));
}

HFONT CreateFontIndirectA(const LOGFONTA* logical)
{
    if (!logical) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto f = std::make_unique<Font>();
    f->logical = *logical;
    // The caller's name may fill the whole array without a terminator, so one is forced before the
    // copy is read as a string.
    f->logical.lfFaceName[LF_FACESIZE - 1] = '\0';
    f->face = faceFor(f->logical);
    return static_cast<HFONT>(registerGdiObject(std::move(f)));
}

HFONT CreateFontA(int height, int width, int escapement, int orientation, int weight, DWORD italic, DWORD underline,
                  DWORD strikeOut, DWORD charSet, DWORD outPrecision, DWORD clipPrecision, DWORD quality,
                  DWORD pitchAndFamily, LPCSTR faceName)
{
    LOGFONTA lf {};
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = static_cast<BYTE>(italic);
    lf.lfUnderline = static_cast<BYTE>(underline);
    lf.lfStrikeOut = static_cast<BYTE>(strikeOut);
    lf.lfCharSet = static_cast<BYTE>(charSet);
    lf.lfOutPrecision = static_cast<BYTE>(outPrecision);
    lf.lfClipPrecision = static_cast<BYTE>(clipPrecision);
    lf.lfQuality = static_cast<BYTE>(quality);
    lf.lfPitchAndFamily = static_cast<BYTE>(pitchAndFamily);
    // At most LF_FACESIZE - 1 characters are copied into the zeroed structure, so the last byte
    // stays the terminator. Longer names are cut.
    if (faceName)
        std::strncpy(lf.lfFaceName, faceName, LF_FACESIZE - 1);
    return CreateFontIndirectA(&lf);
}

HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void* bits)
{
    // Surfaces hold one 32-bit value per pixel, so this is the only layout accepted.
    if (width <= 0 || height <= 0 || planes != 1 || bitsPerPixel != 32) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    auto b = std::make_unique<Bitmap>();
    b->surface = std::make_shared<Surface>(width, height, 0);
    if (bits) {
        const auto* source = static_cast<const std::uint32_t*>(bits);
        for (int y = 0; y < height; ++y) {
            std::uint32_t* row = b->surface->row(y);
            // The source rows are read as tightly packed, `width` values each, and the top byte is
            // cleared because surface pixels keep it zero. Without `bits` the bitmap stays black.
            for (int x = 0; x < width; ++x)
                row[x] = source[static_cast<std::size_t>(y) * width + x] & 0x00FFFFFF;
        }
    }
    return static_cast<HBITMAP>(registerGdiObject(std::move(b)));
}

HBITMAP CreateCompatibleBitmap(HDC dc, int width, int height)
{
    (void)dc;
    // The format is the same for every DC, so the handle is not consulted.
    return CreateBitmap(width, height, 1, 32, nullptr);
}

BOOL DeleteObject(HGDIOBJ handle)
{
    Registry& r = registry();
    // Declared outside the locked block so that the object is destroyed after the mutex is
    // released, and its destructor does not run under the registry's lock.
    std::unique_ptr<GdiObject> doomed;
    {
        std::lock_guard lock(r.mutex);
        auto it = r.objects.find(handle);
        if (it == r.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        // Deleting a stock object succeeds and changes nothing, so callers may delete whatever
        // they were given.
        if (it->second->stock)
            return TRUE;
        doomed = std::move(it->second);
        r.objects.erase(it);
    }
    return TRUE;
}

int GetObjectA(HGDIOBJ handle, int size, LPVOID buffer)
{
    GdiObject* o = gdiObject(handle);
    if (!o)
        return 0;
    switch (o->kind) {
    case GdiObject::Kind::Font: {
        // A null buffer asks for the size needed.
        if (!buffer)
            return sizeof(LOGFONTA);
        // Copies no more than the caller's size and returns the count: size 10 gives the first 10
        // bytes, and a negative size gives 0.
        auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(size, 0)), sizeof(LOGFONTA));
        std::memcpy(buffer, &static_cast<Font*>(o)->logical, n);
        return static_cast<int>(n);
    }
    case GdiObject::Kind::Bitmap: {
        if (!buffer)
            return sizeof(BITMAP);
        auto* b = static_cast<Bitmap*>(o);
        BITMAP info {};
        info.bmWidth = b->surface->width();
        info.bmHeight = b->surface->height();
        // Four bytes per pixel, with no padding at the end of a row, which matches the layout
        // CreateBitmap reads.
        info.bmWidthBytes = info.bmWidth * 4;
        info.bmPlanes = 1;
        info.bmBitsPixel = 32;
        auto n = std::min<std::size_t>(static_cast<std::size_t>(std::max(size, 0)), sizeof(BITMAP));
        std::memcpy(buffer, &info, n);
        return static_cast<int>(n);
    }
    default:
        return 0;
    }
}
