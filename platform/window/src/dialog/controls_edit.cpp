// The EDIT class as the dialogs use it: text shown in lines that only CR LF breaks (a lone
// CR or LF is no line break), no wrapping, scrolled by the keyboard, the wheel and the
// scroll bars. Read-only edits draw on the dialog's grey, as the platform's do.
#include "dialog/dialog_internal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zendrik::window::dialogs {
namespace {

struct EditState {
    HFONT font = nullptr;
    std::vector<std::string> lines{""};
    int topLine = 0;
    int leftPixel = 0;
    bool focused = false;
    bool vbar = false;  // created with WS_VSCROLL (the layer clears the style while it is hidden)
};

std::vector<std::string> splitCrLf(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t i = 0; i + 1 < text.size(); ++i) {
        if (text[i] == '\r' && text[i + 1] == '\n') {
            lines.push_back(text.substr(start, i - start));
            start = i + 2;
            ++i;
        }
    }
    lines.push_back(text.substr(start));
    return lines;
}

int lineHeight(HWND hwnd, const EditState& state) { return fontLineHeight(hwnd, state.font); }

RECT textArea(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    InflateRect(&r, -1, -1);
    return r;
}

int visibleLines(HWND hwnd, const EditState& state)
{
    const RECT r = textArea(hwnd);
    return std::max(1, static_cast<int>(r.bottom - r.top) / lineHeight(hwnd, state));
}

void updateScrollBars(HWND hwnd, EditState& state)
{
    if (state.vbar) {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0,
                        static_cast<int>(state.lines.size()) - 1, static_cast<UINT>(visibleLines(hwnd, state)),
                        state.topLine, 0};
        SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    }
}

void scrollTo(HWND hwnd, EditState& state, int line)
{
    const int maxTop = std::max(0, static_cast<int>(state.lines.size()) - visibleLines(hwnd, state));
    line = std::clamp(line, 0, maxTop);
    if (line != state.topLine) {
        state.topLine = line;
        updateScrollBars(hwnd, state);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void paint(HWND hwnd, EditState& state)
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    RECT client{};
    GetClientRect(hwnd, &client);
    HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : dialogFont());
    const bool readOnly = (styleOf(hwnd) & ES_READONLY) != 0;
    HBRUSH background = reinterpret_cast<HBRUSH>(
        SendMessageA(GetParent(hwnd), readOnly ? WM_CTLCOLORSTATIC : WM_CTLCOLOREDIT, reinterpret_cast<WPARAM>(dc),
                     reinterpret_cast<LPARAM>(hwnd)));
    FillRect(dc, &client, background ? background : GetSysColorBrush(readOnly ? COLOR_3DFACE : COLOR_WINDOW));
    const RECT area = textArea(hwnd);
    const int height = lineHeight(hwnd, state);
    SetBkMode(dc, TRANSPARENT);
    SetTextColor(dc, GetSysColor(IsWindowEnabled(hwnd) ? COLOR_WINDOWTEXT : COLOR_GRAYTEXT));
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, area.left, area.top, area.right, area.bottom);
    int y = area.top;
    for (std::size_t i = static_cast<std::size_t>(state.topLine); i < state.lines.size() && y < area.bottom; ++i) {
        const std::string& line = state.lines[i];
        TextOutA(dc, area.left + 1 - state.leftPixel, y, line.data(), static_cast<int>(line.size()));
        y += height;
    }
    RestoreDC(dc, saved);
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

void onScroll(HWND hwnd, EditState& state, WORD code)
{
    const int page = visibleLines(hwnd, state);
    switch (code) {
    case SB_LINEUP: scrollTo(hwnd, state, state.topLine - 1); break;
    case SB_LINEDOWN: scrollTo(hwnd, state, state.topLine + 1); break;
    case SB_PAGEUP: scrollTo(hwnd, state, state.topLine - page); break;
    case SB_PAGEDOWN: scrollTo(hwnd, state, state.topLine + page); break;
    case SB_TOP: scrollTo(hwnd, state, 0); break;
    case SB_BOTTOM: scrollTo(hwnd, state, static_cast<int>(state.lines.size())); break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_TRACKPOS, 0, 0, 0, 0, 0};
        GetScrollInfo(hwnd, SB_VERT, &info);
        scrollTo(hwnd, state, info.nTrackPos);
        break;
    }
    default: break;
    }
}

bool onKey(HWND hwnd, EditState& state, int key)
{
    const int page = visibleLines(hwnd, state);
    switch (key) {
    case VK_UP: scrollTo(hwnd, state, state.topLine - 1); return true;
    case VK_DOWN: scrollTo(hwnd, state, state.topLine + 1); return true;
    case VK_PRIOR: scrollTo(hwnd, state, state.topLine - page); return true;
    case VK_NEXT: scrollTo(hwnd, state, state.topLine + page); return true;
    case VK_HOME: scrollTo(hwnd, state, 0); return true;
    case VK_END: scrollTo(hwnd, state, static_cast<int>(state.lines.size())); return true;
    default: return false;
    }
}

}  // namespace

LRESULT editProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = stateOf<EditState>(hwnd);
    if (!state && message != WM_NCCREATE)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE: {
        auto* created = new EditState;
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(created));
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        created->lines = splitCrLf(create && create->lpszName ? create->lpszName : "");
        created->vbar = create && (static_cast<DWORD>(create->style) & WS_VSCROLL);
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_CREATE:
        updateScrollBars(hwnd, *state);
        return 0;
    case WM_NCDESTROY:
        SetWindowLongPtrA(hwnd, 0, 0);
        delete state;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
        return DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        updateScrollBars(hwnd, *state);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_SETTEXT: {
        const LRESULT result = DefWindowProcA(hwnd, message, wParam, lParam);
        const char* text = reinterpret_cast<const char*>(lParam);
        state->lines = splitCrLf(text ? text : "");
        state->topLine = 0;
        state->leftPixel = 0;
        updateScrollBars(hwnd, *state);
        InvalidateRect(hwnd, nullptr, TRUE);
        return result;
    }
    case WM_SIZE:
        updateScrollBars(hwnd, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paint(hwnd, *state);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        state->focused = message == WM_SETFOCUS;
        return 0;
    case WM_LBUTTONDOWN:
        SetFocus(hwnd);
        return 0;
    case WM_VSCROLL:
        onScroll(hwnd, *state, LOWORD(wParam));
        return 0;
    case WM_MOUSEWHEEL:
        scrollTo(hwnd, *state, state->topLine - 3 * (static_cast<SHORT>(HIWORD(wParam)) / 120));
        return 0;
    case WM_KEYDOWN:
        if (onKey(hwnd, *state, static_cast<int>(wParam)))
            return 0;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case EM_GETLINECOUNT:
        return static_cast<LRESULT>(state->lines.size());
    case EM_GETFIRSTVISIBLELINE:
        return state->topLine;
    case EM_LINESCROLL:
        scrollTo(hwnd, *state, state->topLine + static_cast<int>(lParam));
        return TRUE;
    case EM_SETSEL:
    case EM_GETSEL:
        return 0;
    case EM_SETREADONLY: {
        const DWORD style = styleOf(hwnd);
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>(wParam ? (style | ES_READONLY) : (style & ~ES_READONLY)));
        InvalidateRect(hwnd, nullptr, TRUE);
        return TRUE;
    }
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace zendrik::window::dialogs
