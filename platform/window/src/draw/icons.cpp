// Icons and pictures: PNG resources, the stock icons, and drawing them.
#include "draw/dc.h"
#include "draw/png_codec.h"
#include "model/display_scale.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace zendrik::window {

namespace {

// Sets the alpha byte to 255, because blitMasked skips pixels whose alpha is below 128. A COLORREF
// keeps red in its low byte, so the channels are reordered: RGB(255, 0, 0), which is 0x000000FF,
// becomes 0xFFFF0000.
constexpr std::uint32_t opaque(COLORREF c)
{
    return 0xFF000000u | (static_cast<std::uint32_t>(GetRValue(c)) << 16) | (static_cast<std::uint32_t>(GetGValue(c)) << 8) |
           GetBValue(c);
}

// The stock icons are drawn here, 32 x 32: a shape and a mark on it.
enum class StockShape { Application, Error, Question, Warning, Information, Arrow };

// Tests each pixel of the grid against the shape's formulas. A later set overwrites an earlier
// one, so the mark has to come after the body it sits on. Pixels that no test reaches stay 0,
// fully transparent. The icon is handed to registerGdiObject, and the returned pointer is the one
// stockIcon caches.
Icon* paintStockIcon(StockShape shape)
{
    auto icon = std::make_unique<Icon>();
    icon->stock = true;
    icon->width = icon->height = 32;
    icon->argb.assign(32 * 32, 0);
    auto set = [&](int x, int y, COLORREF c) {
        if (x >= 0 && y >= 0 && x < 32 && y < 32)
            icon->argb[static_cast<std::size_t>(y) * 32 + x] = opaque(c);
    };
    // Measures from the centre of the pixel to the point (16, 16), which keeps the disc symmetric:
    // columns 15 and 16 both lie 0.5 away from the middle.
    auto inCircle = [](int x, int y, double r) {
        double dx = x + 0.5 - 16, dy = y + 0.5 - 16;
        return dx * dx + dy * dy <= r * r;
    };
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            switch (shape) {
            case StockShape::Application:
                if (x >= 2 && x < 30 && y >= 4 && y < 28)
                    set(x, y, (x == 2 || x == 29 || y == 4 || y == 27) ? RGB(0, 0, 0) : y < 9 ? RGB(0, 0, 128) : RGB(255, 255, 255));
                break;
            case StockShape::Error:
                // Two radii make the rim: a pixel within 14 but outside 13 gets the dark red, one
                // within 13 the bright red.
                if (inCircle(x, y, 14))
                    set(x, y, inCircle(x, y, 13) ? RGB(255, 0, 0) : RGB(128, 0, 0));
                if ((std::abs(x - y) <= 1 || std::abs(x + y - 31) <= 1) && x > 9 && x < 22)
                    set(x, y, RGB(255, 255, 255));
                break;
            case StockShape::Warning: {
                // The triangle grows by one pixel on each side every two rows. At y = 3 it spans x
                // = 15 to 17; at y = 29, half is 26 and it spans x = 2 to 30.
                int half = y - 3;
                if (y >= 3 && y < 30 && std::abs(x - 16) <= half / 2 + 1)
                    set(x, y, std::abs(x - 16) == half / 2 + 1 || y == 29 ? RGB(0, 0, 0) : RGB(255, 255, 0));
                if (x >= 15 && x <= 16 && ((y >= 11 && y <= 21) || (y >= 24 && y <= 26)))
                    set(x, y, RGB(0, 0, 0));
                break;
            }
            case StockShape::Question:
            case StockShape::Information:
                if (inCircle(x, y, 14))
                    set(x, y, inCircle(x, y, 13) ? RGB(255, 255, 255) : RGB(0, 0, 0));
                if (shape == StockShape::Information && x >= 15 && x <= 17 && ((y >= 7 && y <= 9) || (y >= 12 && y <= 24)))
                    set(x, y, RGB(0, 0, 255));
                if (shape == StockShape::Question &&
                    (((y == 7 || y == 8) && x >= 12 && x <= 19) || (x >= 19 && x <= 20 && y >= 8 && y <= 13) ||
                     ((y == 14 || y == 15) && x >= 15 && x <= 19) || (x >= 15 && x <= 16 && y >= 14 && y <= 19) ||
                     (x >= 15 && x <= 16 && y >= 22 && y <= 24)))
                    set(x, y, RGB(0, 0, 255));
                break;
            case StockShape::Arrow:
                // The slanted edge moves right one pixel every two rows. At y = 10 it is at x = 6,
                // so columns 0 and 6 are black and 1 to 5 white; row 19 closes the shape.
                if (y < 20 && x <= y / 2 + 1)
                    set(x, y, x == 0 || x == y / 2 + 1 || y == 19 ? RGB(0, 0, 0) : RGB(255, 255, 255));
                break;
            }
        }
    }
    // Taken before the move below, which leaves `icon` null.
    Icon* raw = icon.get();
    registerGdiObject(std::move(icon));
    return raw;
}

// Paints a shape on its first request and returns the same icon from then on. The lock also covers
// the painting, so two threads asking at once cannot both fill the slot and register two icons.
HICON stockIcon(StockShape shape)
{
    static std::mutex m;
    // Indexed by the enumerator's value, so a new StockShape needs one more slot here.
    static Icon* icons[6] {};
    std::lock_guard lock(m);
    auto& slot = icons[static_cast<int>(shape)];
    if (!slot)
        slot = paintStockIcon(shape);
    return reinterpret_cast<HICON>(slot);
}

}  // namespace

HBITMAP createBitmapFromPng(const void* data, std::size_t size)
{
    int width = 0, height = 0;
    std::vector<std::uint32_t> argb;
    if (!decodePng(data, size, width, height, argb)) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    // Bitmap pixels are 0x00RRGGBB. Alpha is cut off and not blended, so a transparent pixel shows
    // the colour decoded for it.
    for (auto& p : argb)
        p &= 0x00FFFFFF;
    return CreateBitmap(width, height, 1, 32, argb.data());
}

}  // namespace zendrik::window

using namespace zendrik::window;

// The size and flag arguments are ignored: the icon keeps the PNG's own size and DrawIconEx scales
// it when drawing.
HICON CreateIconFromResourceEx(const BYTE* bits, DWORD size, BOOL, DWORD, int, int, UINT)
{
    auto icon = std::make_unique<Icon>();
    if (!decodePng(bits, size, icon->width, icon->height, icon->argb)) {
        SetLastError(ERROR_BAD_FORMAT);
        return nullptr;
    }
    return static_cast<HICON>(registerGdiObject(std::move(icon)));
}

HICON LoadIconA(HINSTANCE instance, LPCSTR name)
{
    // Icons of a module come through its resources (CreateIconFromResourceEx); only the
    // stock icons are known here.
    if (!instance && IS_INTRESOURCE(name)) {
        // For an integer resource the pointer value itself is the id, so it is compared and never
        // dereferenced.
        switch (reinterpret_cast<std::uintptr_t>(name)) {
        case 32512:
            return stockIcon(StockShape::Application);
        case 32513:
            return stockIcon(StockShape::Error);
        case 32514:
            return stockIcon(StockShape::Question);
        case 32515:
            return stockIcon(StockShape::Warning);
        case 32516:
            return stockIcon(StockShape::Information);
        default:
            break;
        }
    }
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
}

HCURSOR LoadCursorA(HINSTANCE, LPCSTR)
{
    // One arrow for every cursor: the headless desktop shows none, X11 keeps its own.
    return stockIcon(StockShape::Arrow);
}

// The exchange stores the new cursor and fetches the old one in one step, so concurrent callers
// each get a distinct predecessor. The first call returns null.
HCURSOR SetCursor(HCURSOR cursor)
{
    static std::atomic<HCURSOR> current { nullptr };
    return current.exchange(cursor);
}

// The kind is checked first, so a handle of another GDI kind, such as a font, is refused here and
// does not reach DeleteObject.
BOOL DestroyIcon(HICON icon)
{
    if (!gdiAs<Icon>(icon, GdiObject::Kind::Icon)) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    return DeleteObject(icon);
}

BOOL DrawIconEx(HDC hdc, int x, int y, HICON handle, int width, int height, UINT, HBRUSH, UINT)
{
    Icon* icon = gdiAs<Icon>(handle, GdiObject::Kind::Icon);
    Dc* dc = dcOf(hdc);
    if (!icon || !dc) {
        SetLastError(ERROR_INVALID_HANDLE);
        return FALSE;
    }
    // A DC without a surface has no pixels to change; the call still counts as a success.
    if (!dc->surface)
        return TRUE;
    // An icon's own size is its size at 96 dpi.
    int w = width > 0 ? width : scaledPixels(icon->width), h = height > 0 ? height : scaledPixels(icon->height);
    POINT o = dc->origin();
    // At the icon's own size its pixels are used directly, with no resampling and no temporary
    // copy.
    if (w == icon->width && h == icon->height) {
        std::lock_guard lock(dc->surface->mutex());
        blitMasked(*dc->surface, dc->a.clip, x + o.x, y + o.y, w, h, icon->argb, icon->width, icon->height);
        return TRUE;
    }
    // Resampling runs before the lock is taken, so other drawing on this surface waits only for
    // the blit.
    const std::vector<std::uint32_t> resized = resampleByArea(icon->argb, icon->width, icon->height, w, h);
    std::lock_guard lock(dc->surface->mutex());
    blitMasked(*dc->surface, dc->a.clip, x + o.x, y + o.y, w, h, resized, w, h);
    return TRUE;
}

BOOL DrawIcon(HDC hdc, int x, int y, HICON icon)
{
    return DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
}

BOOL MessageBeep(UINT)
{
    return TRUE;
}
