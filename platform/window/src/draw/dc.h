// Device contexts: where a drawing call lands (a surface, an origin, a clip region) and the
// attributes it draws with.
#pragma once

#include "draw/gdi_objects.h"
#include "draw/raster.h"
#include "model/window_geometry.h"

#include <memory>
#include <vector>

namespace zendrik::window {

struct DcAttributes {
    COLORREF textColour = RGB(0, 0, 0);
    COLORREF backColour = RGB(255, 255, 255);
    int backMode = OPAQUE;
    UINT textAlign = TA_LEFT | TA_TOP;
    int stretchMode = COLORONCOLOR;
    HFONT font = nullptr;
    HBRUSH brush = nullptr;
    HPEN pen = nullptr;
    POINT position {};
    POINT viewport {};
    Region clip;
};

struct Dc {
    HWND hwnd = nullptr;
    bool memory = false;
    std::shared_ptr<Surface> surface;  // null: measuring only (the screen DC, a window without one)
    POINT deviceOrigin {};             // surface position of the window's logical (0, 0)
    HBITMAP bitmap = nullptr;          // selected into a memory DC
    HBITMAP ownBitmap = nullptr;       // a memory DC's own 1 x 1 bitmap
    DcAttributes a;
    std::vector<DcAttributes> saved;

    POINT origin() const { return POINT { deviceOrigin.x + a.viewport.x, deviceOrigin.y + a.viewport.y }; }
    // A logical rectangle in surface coordinates.
    RECT toSurface(const RECT& r) const;
    FontFace& face() const;
};

// The DC behind a handle, or null with ERROR_INVALID_HANDLE.
Dc* dcOf(HDC hdc);
// A DC on a window: its client area or, with `whole`, the whole window, clipped to what of it
// shows; `paintArea` (client coordinates, may be null) narrows the clip for BeginPaint.
HDC makeWindowDc(HWND hwnd, bool whole, const RECT* paintArea);

}  // namespace zendrik::window
