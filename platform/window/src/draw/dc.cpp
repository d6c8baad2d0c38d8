// Device contexts on windows, memory bitmaps and the screen; BeginPaint and EndPaint.
#include "draw/dc.h"
#include "model/display_scale.h"
#include "model/frame_layout.h"
#include "model/presenter.h"

#include <algorithm>
#include <mutex>
#include <unordered_map>
#include <utility>

namespace zendrik::window {

namespace {

struct DcTable {
    std::mutex mutex;
    std::unordered_map<HDC, std::unique_ptr<Dc>> dcs;
};

DcTable& table()
{
    static DcTable* t = new DcTable;
    return *t;
}

HDC registerDc(std::unique_ptr<Dc> dc)
{
    if (!dc->a.font)
        dc->a.font = systemFont();
    if (!dc->a.brush)
        dc->a.brush = stockBrush(WHITE_BRUSH);
    if (!dc->a.pen)
        dc->a.pen = stockPen(BLACK_PEN);
    auto hdc = reinterpret_cast<HDC>(dc.get());
    std::lock_guard lock(table().mutex);
    table().dcs.emplace(hdc, std::move(dc));
    return hdc;
}

POINT minus(POINT a, POINT b)
{
    return POINT { a.x - b.x, a.y - b.y };
}

// Where a window draws in its top-level window's surface, and what of it shows. Lock held.
void placeOnSurface(Window& w, bool whole, Dc& dc, Region& clip)
{
    Window* top = topLevelOf(&w);
    dc.surface = top->surface;
    if (!dc.surface)
        return;
    POINT topOrigin = windowOriginOnScreen(*top);
    POINT at = minus(windowOriginOnScreen(w), topOrigin);
    FrameLayout l = layoutOf(w);
    RECT area = whole ? l.window : l.client;
    OffsetRect(&area, at.x, at.y);
    dc.deviceOrigin = whole ? at : POINT { at.x + l.client.left, at.y + l.client.top };
    for (Window* a = w.isChild() ? w.parent : nullptr; a; a = a->isChild() ? a->parent : nullptr) {
        RECT client = layoutOf(*a).client;
        POINT ao = minus(windowOriginOnScreen(*a), topOrigin);
        OffsetRect(&client, ao.x, ao.y);
        if (!IntersectRect(&area, &area, &client))
            return;
    }
    if (!isEffectivelyVisible(w) || IsRectEmpty(&area))
        return;
    clip.push_back(area);
    if (!whole && (w.style & WS_CLIPCHILDREN)) {
        for (Window* child : w.children) {
            if (!child->isVisibleSelf())
                continue;
            RECT r = child->rect;
            OffsetRect(&r, dc.deviceOrigin.x, dc.deviceOrigin.y);
            clip = subtract(clip, r);
        }
    }
    if ((w.style & WS_CLIPSIBLINGS) && w.isChild() && w.parent) {
        POINT parentClient = minus(clientOriginOnScreen(*w.parent), topOrigin);
        for (Window* sibling : w.parent->children) {
            if (sibling == &w)
                break;  // only siblings above this one
            if (!sibling->isVisibleSelf())
                continue;
            RECT r = sibling->rect;
            OffsetRect(&r, parentClient.x, parentClient.y);
            clip = subtract(clip, r);
        }
    }
}

}  // namespace

RECT Dc::toSurface(const RECT& r) const
{
    POINT o = origin();
    return RECT { r.left + o.x, r.top + o.y, r.right + o.x, r.bottom + o.y };
}

FontFace& Dc::face() const
{
    Font* f = gdiAs<Font>(a.font, GdiObject::Kind::Font);
    if (!f)
        f = gdiAs<Font>(systemFont(), GdiObject::Kind::Font);
    return *f->face;
}

Dc* dcOf(HDC hdc)
{
    std::lock_guard lock(table().mutex);
    auto it = table().dcs.find(hdc);
    if (it == table().dcs.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

HDC makeWindowDc(HWND hwnd, bool whole, const RECT* paintArea)
{
    auto dc = std::make_unique<Dc>();
    dc->hwnd = hwnd;
    {
        Lock lock = lockState();
        Window* w = findWindowOrFail(hwnd);
        if (!w)
            return nullptr;
        placeOnSurface(*w, whole, *dc, dc->a.clip);
        if (paintArea) {
            RECT r = *paintArea;
            OffsetRect(&r, dc->deviceOrigin.x, dc->deviceOrigin.y);
            dc->a.clip = intersect(dc->a.clip, r);
        }
    }
    return registerDc(std::move(dc));
}

}  // namespace zendrik::window

using namespace zendrik::window;

HDC GetDC(HWND hwnd)
{
    if (!hwnd)
        return registerDc(std::make_unique<Dc>());
    return makeWindowDc(hwnd, false, nullptr);
}

HDC GetWindowDC(HWND hwnd)
{
    if (!hwnd)
        return registerDc(std::make_unique<Dc>());
    return makeWindowDc(hwnd, true, nullptr);
}

int ReleaseDC(HWND hwnd, HDC hdc)
{
    std::unique_ptr<Dc> doomed;
    {
        std::lock_guard lock(table().mutex);
        auto it = table().dcs.find(hdc);
        if (it == table().dcs.end() || it->second->memory)
            return 0;
        doomed = std::move(it->second);
        table().dcs.erase(it);
    }
    HWND owner = hwnd ? hwnd : doomed->hwnd;
    if (owner && doomed->surface)
        notifyPresenter(GetAncestor(owner, GA_ROOT));
    return 1;
}

HDC CreateCompatibleDC(HDC)
{
    auto dc = std::make_unique<Dc>();
    dc->memory = true;
    dc->bitmap = CreateBitmap(1, 1, 1, 32, nullptr);
    dc->ownBitmap = dc->bitmap;
    Bitmap* b = gdiAs<Bitmap>(dc->bitmap, GdiObject::Kind::Bitmap);
    dc->surface = b->surface;
    dc->a.clip = Region { RECT { 0, 0, 1, 1 } };
    return registerDc(std::move(dc));
}

BOOL DeleteDC(HDC hdc)
{
    std::unique_ptr<Dc> doomed;
    {
        std::lock_guard lock(table().mutex);
        auto it = table().dcs.find(hdc);
        if (it == table().dcs.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        doomed = std::move(it->second);
        table().dcs.erase(it);
    }
    // The default bitmap belongs to the DC; one the caller selected stays the caller's.
    if (doomed->ownBitmap)
        DeleteObject(doomed->ownBitmap);
    return TRUE;
}

HWND WindowFromDC(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->hwnd : nullptr;
}

HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object)
{
    Dc* dc = dcOf(hdc);
    GdiObject* o = gdiObject(object);
    if (!dc || !o) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    HGDIOBJ old = nullptr;
    switch (o->kind) {
    case GdiObject::Kind::Brush:
        old = dc->a.brush;
        dc->a.brush = static_cast<HBRUSH>(object);
        break;
    case GdiObject::Kind::Pen:
        old = dc->a.pen;
        dc->a.pen = static_cast<HPEN>(object);
        break;
    case GdiObject::Kind::Font:
        old = dc->a.font;
        dc->a.font = static_cast<HFONT>(object);
        break;
    case GdiObject::Kind::Bitmap: {
        if (!dc->memory)
            return nullptr;
        old = dc->bitmap;
        dc->bitmap = static_cast<HBITMAP>(object);
        dc->surface = static_cast<Bitmap*>(o)->surface;
        dc->a.clip = Region { RECT { 0, 0, dc->surface->width(), dc->surface->height() } };
        break;
    }
    default:
        return nullptr;
    }
    return old;
}

int GetDeviceCaps(HDC, int index)
{
    switch (index) {
    case LOGPIXELSX:
    case LOGPIXELSY:
        return displayDpi();
    case HORZRES:
        return GetSystemMetrics(SM_CXSCREEN);
    case VERTRES:
        return GetSystemMetrics(SM_CYSCREEN);
    case BITSPIXEL:
        return 32;
    default:
        return 0;
    }
}

int SaveDC(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return 0;
    dc->saved.push_back(dc->a);
    return static_cast<int>(dc->saved.size());
}

BOOL RestoreDC(HDC hdc, int saved)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    int count = static_cast<int>(dc->saved.size());
    int index = saved < 0 ? count + saved : saved - 1;
    if (index < 0 || index >= count)
        return FALSE;
    dc->a = dc->saved[static_cast<std::size_t>(index)];
    dc->saved.resize(static_cast<std::size_t>(index));
    return TRUE;
}

COLORREF SetBkColor(HDC hdc, COLORREF colour)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->a.backColour, colour & 0x00FFFFFF);
}

COLORREF GetBkColor(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->a.backColour : CLR_INVALID;
}

COLORREF SetTextColor(HDC hdc, COLORREF colour)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return CLR_INVALID;
    return std::exchange(dc->a.textColour, colour & 0x00FFFFFF);
}

COLORREF GetTextColor(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->a.textColour : CLR_INVALID;
}

int SetBkMode(HDC hdc, int mode)
{
    Dc* dc = dcOf(hdc);
    if (!dc || (mode != OPAQUE && mode != TRANSPARENT))
        return 0;
    return std::exchange(dc->a.backMode, mode);
}

int GetBkMode(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->a.backMode : 0;
}

int SetStretchBltMode(HDC hdc, int mode)
{
    Dc* dc = dcOf(hdc);
    if (!dc || (mode != COLORONCOLOR && mode != HALFTONE))
        return 0;
    return std::exchange(dc->a.stretchMode, mode);
}

int GetStretchBltMode(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->a.stretchMode : 0;
}

UINT SetTextAlign(HDC hdc, UINT align)
{
    Dc* dc = dcOf(hdc);
    return dc ? std::exchange(dc->a.textAlign, align) : 0xFFFFFFFF;
}

UINT GetTextAlign(HDC hdc)
{
    Dc* dc = dcOf(hdc);
    return dc ? dc->a.textAlign : 0xFFFFFFFF;
}

BOOL SetViewportOrgEx(HDC hdc, int x, int y, POINT* old)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return FALSE;
    if (old)
        *old = dc->a.viewport;
    dc->a.viewport = POINT { x, y };
    return TRUE;
}

BOOL GetViewportOrgEx(HDC hdc, POINT* origin)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !origin)
        return FALSE;
    *origin = dc->a.viewport;
    return TRUE;
}

namespace {

int regionKind(const Region& r)
{
    return r.empty() ? NULLREGION : r.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

}  // namespace

int IntersectClipRect(HDC hdc, int left, int top, int right, int bottom)
{
    Dc* dc = dcOf(hdc);
    if (!dc)
        return 0;
    dc->a.clip = intersect(dc->a.clip, dc->toSurface(RECT { left, top, right, bottom }));
    return regionKind(dc->a.clip);
}

int GetClipBox(HDC hdc, RECT* rect)
{
    Dc* dc = dcOf(hdc);
    if (!dc || !rect)
        return 0;
    RECT box {};
    for (const RECT& r : dc->a.clip)
        UnionRect(&box, &box, &r);
    POINT o = dc->origin();
    OffsetRect(&box, -o.x, -o.y);
    *rect = box;
    return regionKind(dc->a.clip);
}

HDC BeginPaint(HWND hwnd, PAINTSTRUCT* ps)
{
    if (!ps) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    *ps = PAINTSTRUCT {};
    RECT update {};
    bool erase = false, frame = false;
    {
        Lock lock = lockState();
        Window* w = findWindowOrFail(hwnd);
        if (!w)
            return nullptr;
        if (w->updatePending)
            update = w->update;
        erase = w->erasePending;
        frame = w->framePending;
        w->updatePending = false;
        w->erasePending = false;
        w->framePending = false;
        w->internalPaint = false;
        ++w->paintCount;
    }
    if (frame)
        SendMessageA(hwnd, WM_NCPAINT, 1, 0);
    HDC hdc = makeWindowDc(hwnd, false, &update);
    if (!hdc)
        return nullptr;
    ps->hdc = hdc;
    ps->rcPaint = update;
    ps->fErase = TRUE;
    if (erase)
        ps->fErase = SendMessageA(hwnd, WM_ERASEBKGND, reinterpret_cast<WPARAM>(hdc), 0) ? FALSE : TRUE;
    return hdc;
}

BOOL EndPaint(HWND hwnd, const PAINTSTRUCT* ps)
{
    if (!ps)
        return FALSE;
    ReleaseDC(hwnd, ps->hdc);
    return TRUE;
}
