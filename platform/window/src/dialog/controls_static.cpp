// The STATIC class: text (left, centred, right; CR LF or LF breaks lines; no word wrap, so
// text wider than the control is cut at its edge) and pictures (SS_BITMAP, SS_ICON).
#include "dialog/dialog_internal.h"

namespace zendrik::window::dialogs {
namespace {

// Paints a static control as text or a picture, keeping its font and picture handles in a heap
// block whose pointer sits in the window's first extra bytes. The window procedure makes the block
// in WM_NCCREATE, lends it to the painting and icon helpers, and deletes it in WM_NCDESTROY;
// outside that span messages take the default path. The block holds handles without owning them,
// so nothing here destroys a font, bitmap or icon. Setting a picture also resizes the window to
// fit it.
struct StaticState {
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr;
    HICON icon = nullptr;
};

DWORD typeOf(HWND hwnd) { return styleOf(hwnd) & SS_TYPEMASK; }

void paintPicture(HWND hwnd, HDC dc, const StaticState& state, const RECT& r)
{
    if (typeOf(hwnd) == SS_ICON && state.icon) {
        DrawIconEx(dc, r.left, r.top, state.icon, 0, 0, 0, nullptr, DI_NORMAL);
    } else if (typeOf(hwnd) == SS_BITMAP && state.bitmap) {
        BITMAP info{};
        GetObjectA(state.bitmap, sizeof info, &info);
        HDC source = CreateCompatibleDC(dc);
        // A bitmap can be blitted only while it is selected into a memory DC. The old object goes
        // back before DeleteDC, so the caller's bitmap is not left tied to a dying DC.
        HGDIOBJ old = SelectObject(source, state.bitmap);
        // A picture's pixels are 96-dpi pixels: at a higher scale it is resized by area.
        const int oldMode = SetStretchBltMode(dc, HALFTONE);
        // The target size uses the same conversion as STM_SETIMAGE, so picture and control agree:
        // a bitmap 100 wide covers 200 pixels at 192 dpi.
        StretchBlt(dc, r.left, r.top, atDisplayDpi(info.bmWidth), atDisplayDpi(info.bmHeight), source, 0, 0, info.bmWidth,
                   info.bmHeight, SRCCOPY);
        SetStretchBltMode(dc, oldMode);
        SelectObject(source, old);
        DeleteDC(source);
    }
}

void paint(HWND hwnd, StaticState& state)
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    RECT r{};
    GetClientRect(hwnd, &r);
    HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : dialogFont());
    SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
    // The parent chooses the background, and because the text colour is set first, its handler can
    // replace that too. A null answer falls back to the face colour.
    HBRUSH background = reinterpret_cast<HBRUSH>(SendMessageA(
        GetParent(hwnd), WM_CTLCOLORSTATIC, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    FillRect(dc, &r, background ? background : GetSysColorBrush(COLOR_3DFACE));
    const DWORD type = typeOf(hwnd);
    if (type == SS_ICON || type == SS_BITMAP) {
        paintPicture(hwnd, dc, state, r);
    } else {
        // Whatever is neither centred nor right-aligned is drawn as left-aligned text.
        const Align align = type == SS_CENTER ? Align::Centre : type == SS_RIGHT ? Align::Right : Align::Left;
        const bool prefix = !(styleOf(hwnd) & SS_NOPREFIX);
        drawControlText(dc, windowText(hwnd), r, {align, false, prefix, !IsWindowEnabled(hwnd)});
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// A picture static sizes itself to its picture, as the platform's does.
void fitToPicture(HWND hwnd, int width, int height)
{
    if (width > 0 && height > 0)
        SetWindowPos(hwnd, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A picture named by the control's text: a stock icon for SS_ICON ("#32513" and so on);
// module pictures are set by their owner with STM_SETIMAGE.
void loadNamedIcon(HWND hwnd, StaticState& state, LPCSTR text)
{
    // Only the "#number" form is read. Digits count up to the first other character, so "#32a"
    // gives 3, then 3 * 10 + 2 = 32. When no icon loads, the state and size stay as they were.
    if (!text || text[0] != '#')
        return;
    int id = 0;
    for (const char* p = text + 1; *p >= '0' && *p <= '9'; ++p)
        id = id * 10 + (*p - '0');
    if (HICON icon = LoadIconA(nullptr, MAKEINTRESOURCEA(id))) {
        state.icon = icon;
        fitToPicture(hwnd, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
    }
}

}  // namespace

LRESULT staticProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = stateOf<StaticState>(hwnd);
    if (!state && message != WM_NCCREATE)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new StaticState));
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_CREATE:
        if (typeOf(hwnd) == SS_ICON)
            loadNamedIcon(hwnd, *state, reinterpret_cast<CREATESTRUCTA*>(lParam)->lpszName);
        return 0;
    case WM_NCDESTROY:
        // The slot is cleared before the delete, so a later message finds null instead of a freed
        // block.
        SetWindowLongPtrA(hwnd, 0, 0);
        delete state;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCHITTEST:
        // Mouse input falls through to the window beneath, so a click on a label reaches the
        // dialog.
        return HTTRANSPARENT;
    case WM_GETDLGCODE:
        return DLGC_STATIC;
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_ERASEBKGND:
    case WM_SETTEXT:
    case WM_ENABLE:
        // The optional is dereferenced unchecked: a message may be listed here only if the helper
        // answers it.
        return *handleCommonControlMessage(hwnd, message, wParam, lParam, state->font);
    case WM_PAINT:
        paint(hwnd, *state);
        return 0;
    case STM_SETIMAGE:
    case STM_SETICON: {
        LRESULT old = 0;
        // STM_SETICON carries the handle in wParam; STM_SETIMAGE carries the kind there and the
        // handle in lParam. The previous handle is returned, and freeing it is left to the sender.
        const bool icon = message == STM_SETICON || wParam == IMAGE_ICON;
        if (icon) {
            old = reinterpret_cast<LRESULT>(state->icon);
            state->icon = reinterpret_cast<HICON>(message == STM_SETICON ? wParam : static_cast<WPARAM>(lParam));
            fitToPicture(hwnd, GetSystemMetrics(SM_CXICON), GetSystemMetrics(SM_CYICON));
        } else {
            old = reinterpret_cast<LRESULT>(state->bitmap);
            state->bitmap = reinterpret_cast<HBITMAP>(lParam);
            BITMAP info{};
            if (state->bitmap && GetObjectA(state->bitmap, sizeof info, &info))
                fitToPicture(hwnd, atDisplayDpi(info.bmWidth), atDisplayDpi(info.bmHeight));
        }
        InvalidateRect(hwnd, nullptr, TRUE);
        return old;
    }
    case STM_GETIMAGE:
        return wParam == IMAGE_ICON ? reinterpret_cast<LRESULT>(state->icon) : reinterpret_cast<LRESULT>(state->bitmap);
    case STM_GETICON:
        return reinterpret_cast<LRESULT>(state->icon);
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace zendrik::window::dialogs
