// Drawing objects behind HBRUSH, HPEN, HFONT, HBITMAP and HICON: plain data, validated by a
// table of live objects. Stock objects are never deleted.
#pragma once

#include "platform/window.h"

#include <memory>

namespace zendrik::window {

class FontFace;
class Surface;

struct GdiObject {
    enum class Kind { Brush, Pen, Font, Bitmap, Icon };
    explicit GdiObject(Kind k) : kind(k) {}
    virtual ~GdiObject() = default;
    Kind kind;
    bool stock = false;
};

struct Brush : GdiObject {
    Brush() : GdiObject(Kind::Brush) {}
    bool hollow = false;
    COLORREF colour = 0;
};

struct Pen : GdiObject {
    Pen() : GdiObject(Kind::Pen) {}
    int style = PS_SOLID;
    int width = 1;
    COLORREF colour = 0;
};

struct Font : GdiObject {
    Font() : GdiObject(Kind::Font) {}
    LOGFONTA logical {};
    std::shared_ptr<FontFace> face;
};

struct Bitmap : GdiObject {
    Bitmap() : GdiObject(Kind::Bitmap) {}
    std::shared_ptr<Surface> surface;
};

// An icon: colour pixels and a mask from the alpha channel (0x00RRGGBB plus alpha >= 128).
struct Icon : GdiObject {
    Icon() : GdiObject(Kind::Icon) {}
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// The live object behind a handle, or null. Brush handles 1..31 name the system colours
// (COLOR_* + 1), as class backgrounds use them.
GdiObject* gdiObject(const void* handle);
template <typename T> T* gdiAs(const void* handle, GdiObject::Kind kind)
{
    GdiObject* o = gdiObject(handle);
    return o && o->kind == kind ? static_cast<T*>(o) : nullptr;
}
// Colour of a brush handle; false for a hollow or unknown brush.
bool brushColour(HBRUSH brush, COLORREF& colour);
void* registerGdiObject(std::unique_ptr<GdiObject> object);

// The two fixed stand-ins: the dialog font (DEFAULT_GUI_FONT, "MS Sans Serif" 8 pt) and the
// system font (SYSTEM_FONT, the device context's default).
HFONT defaultGuiFont();
HFONT systemFont();
HBRUSH stockBrush(int index);
HPEN stockPen(int index);

}  // namespace zendrik::window
