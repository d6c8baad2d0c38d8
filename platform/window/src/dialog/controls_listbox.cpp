// The LISTBOX class with a single selection: items with their data, tab stops inside items,
// selection by mouse and keyboard with LBN_SELCHANGE / LBN_DBLCLK to the parent (LBS_NOTIFY);
// a selection set by the program notifies nobody.
#include "dialog/dialog_internal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zendrik::window::dialogs {
namespace {

struct Item {
    std::string text;
    LPARAM data = 0;
};

struct ListState {
    HFONT font = nullptr;
    std::vector<Item> items;
    int selected = -1;
    int top = 0;
    bool focused = false;
    std::vector<int> tabStops;  // in pixels; empty: every 32 dialog units
    bool vbar = false;          // created with WS_VSCROLL (the layer clears the style while it is hidden)
    LONG lastDownTime = 0;      // the previous button press, to tell a double click
    int lastDownIndex = -1;
};

constexpr LONG kDoubleClickMs = 500;

int itemHeight(HWND hwnd, const ListState& state) { return fontLineHeight(hwnd, state.font); }

RECT itemArea(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    return r;
}

int pageSize(HWND hwnd, const ListState& state)
{
    const RECT r = itemArea(hwnd);
    return std::max(1, static_cast<int>(r.bottom - r.top) / itemHeight(hwnd, state));
}

int count(const ListState& state) { return static_cast<int>(state.items.size()); }

void updateScrollBar(HWND hwnd, ListState& state)
{
    if (state.vbar) {
        SCROLLINFO info{sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, 0, std::max(0, count(state) - 1),
                        static_cast<UINT>(pageSize(hwnd, state)), state.top, 0};
        SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
    }
}

void setTop(HWND hwnd, ListState& state, int top)
{
    top = std::clamp(top, 0, std::max(0, count(state) - pageSize(hwnd, state)));
    if (top != state.top) {
        state.top = top;
        updateScrollBar(hwnd, state);
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

void ensureVisible(HWND hwnd, ListState& state, int index)
{
    if (index < 0)
        return;
    if (index < state.top)
        setTop(hwnd, state, index);
    else if (index >= state.top + pageSize(hwnd, state))
        setTop(hwnd, state, index - pageSize(hwnd, state) + 1);
}

void select(HWND hwnd, ListState& state, int index, bool notify)
{
    if (index < -1 || index >= count(state))
        index = -1;
    const bool changed = index != state.selected;
    state.selected = index;
    ensureVisible(hwnd, state, index);
    InvalidateRect(hwnd, nullptr, FALSE);
    if (notify && changed && (styleOf(hwnd) & LBS_NOTIFY))
        notifyParent(hwnd, LBN_SELCHANGE);
}

void drawItem(HDC dc, const ListState& state, const Item& item, RECT r, bool selected, bool focusMark, int baseX)
{
    FillRect(dc, &r, GetSysColorBrush(selected ? COLOR_HIGHLIGHT : COLOR_WINDOW));
    SetTextColor(dc, GetSysColor(selected ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT));
    SetBkMode(dc, TRANSPARENT);
    // Tabs move to the next stop: the set stops, or one every 32 dialog units.
    int x = r.left + 2;
    std::size_t start = 0;
    std::size_t stopIndex = 0;
    const std::string& text = item.text;
    for (std::size_t i = 0; i <= text.size(); ++i) {
        if (i < text.size() && text[i] != '\t')
            continue;
        TextOutA(dc, x, r.top, text.data() + start, static_cast<int>(i - start));
        if (i == text.size())
            break;
        SIZE extent{};
        GetTextExtentPoint32A(dc, text.data() + start, static_cast<int>(i - start), &extent);
        const int reached = x + extent.cx - (r.left + 2);
        int next = 0;
        while (stopIndex < state.tabStops.size() && state.tabStops[stopIndex] <= reached)
            ++stopIndex;
        if (stopIndex < state.tabStops.size()) {
            next = state.tabStops[stopIndex];
        } else {
            const int every = mulDiv(32, baseX, 4);
            next = (reached / every + 1) * every;
        }
        x = r.left + 2 + next;
        start = i + 1;
    }
    if (focusMark)
        DrawFocusRect(dc, &r);
}

void paint(HWND hwnd, ListState& state)
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : dialogFont());
    const RECT area = itemArea(hwnd);
    FillRect(dc, &area, GetSysColorBrush(COLOR_WINDOW));
    const int height = itemHeight(hwnd, state);
    const int baseX = dialogFontBaseUnits().cx;
    for (int i = state.top; i < count(state); ++i) {
        RECT r{area.left, area.top + (i - state.top) * height, area.right, area.top + (i - state.top + 1) * height};
        if (r.top >= area.bottom)
            break;
        drawItem(dc, state, state.items[static_cast<std::size_t>(i)], r, i == state.selected,
                 state.focused && i == state.selected, baseX);
    }
    if (state.focused && state.selected < 0) {
        RECT r{area.left, area.top, area.right, area.top + height};
        DrawFocusRect(dc, &r);
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

int indexAt(HWND hwnd, const ListState& state, int y)
{
    const int index = state.top + y / itemHeight(hwnd, state);
    return index >= 0 && index < count(state) ? index : -1;
}

bool onKey(HWND hwnd, ListState& state, int key)
{
    const int page = pageSize(hwnd, state);
    int target = state.selected;
    switch (key) {
    case VK_UP: target = std::max(0, state.selected - 1); break;
    case VK_DOWN: target = std::min(count(state) - 1, state.selected + 1); break;
    case VK_PRIOR: target = std::max(0, state.selected - page); break;
    case VK_NEXT: target = std::min(count(state) - 1, std::max(0, state.selected) + page); break;
    case VK_HOME: target = 0; break;
    case VK_END: target = count(state) - 1; break;
    default: return false;
    }
    if (count(state) > 0)
        select(hwnd, state, target, true);
    return true;
}

LRESULT insert(HWND hwnd, ListState& state, int index, const char* text)
{
    if (index < 0 || index > count(state))
        index = count(state);
    state.items.insert(state.items.begin() + index, Item{text ? text : "", 0});
    if (state.selected >= index)
        ++state.selected;
    updateScrollBar(hwnd, state);
    InvalidateRect(hwnd, nullptr, FALSE);
    return index;
}

}  // namespace

LRESULT listBoxProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = stateOf<ListState>(hwnd);
    if (!state && message != WM_NCCREATE)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    const auto valid = [&](WPARAM index) { return index < state->items.size(); };
    switch (message) {
    case WM_NCCREATE: {
        auto* created = new ListState;
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        created->vbar = create && (static_cast<DWORD>(create->style) & WS_VSCROLL);
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(created));
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
    case WM_NCDESTROY:
        SetWindowLongPtrA(hwnd, 0, 0);
        delete state;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_CREATE:
        updateScrollBar(hwnd, *state);
        return 0;
    case WM_GETDLGCODE:
        return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        updateScrollBar(hwnd, *state);
        if (lParam)
            InvalidateRect(hwnd, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_SIZE:
        updateScrollBar(hwnd, *state);
        return 0;
    case WM_ERASEBKGND:
        return 1;
    case WM_PAINT:
        paint(hwnd, *state);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        state->focused = message == WM_SETFOCUS;
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN: {
        SetFocus(hwnd);
        const int index = indexAt(hwnd, *state, GET_Y_LPARAM(lParam));
        if (index < 0)
            return 0;
        // Two presses on one entry in quick succession are a double click, also where the
        // layer delivers them as two plain presses.
        const LONG now = GetMessageTime();
        const bool twice = index == state->lastDownIndex && now - state->lastDownTime >= 0 &&
                           now - state->lastDownTime <= kDoubleClickMs;
        state->lastDownIndex = twice ? -1 : index;
        state->lastDownTime = now;
        select(hwnd, *state, index, true);
        if (twice && (styleOf(hwnd) & LBS_NOTIFY))
            notifyParent(hwnd, LBN_DBLCLK);
        return 0;
    }
    case WM_LBUTTONDBLCLK:
        state->lastDownIndex = -1;
        if (const int index = indexAt(hwnd, *state, GET_Y_LPARAM(lParam)); index >= 0) {
            select(hwnd, *state, index, true);
            if (styleOf(hwnd) & LBS_NOTIFY)
                notifyParent(hwnd, LBN_DBLCLK);
        }
        return 0;
    case WM_MOUSEWHEEL:
        setTop(hwnd, *state, state->top - 3 * (static_cast<SHORT>(HIWORD(wParam)) / 120));
        return 0;
    case WM_VSCROLL: {
        const int page = pageSize(hwnd, *state);
        switch (LOWORD(wParam)) {
        case SB_LINEUP: setTop(hwnd, *state, state->top - 1); break;
        case SB_LINEDOWN: setTop(hwnd, *state, state->top + 1); break;
        case SB_PAGEUP: setTop(hwnd, *state, state->top - page); break;
        case SB_PAGEDOWN: setTop(hwnd, *state, state->top + page); break;
        case SB_THUMBPOSITION:
        case SB_THUMBTRACK: setTop(hwnd, *state, static_cast<SHORT>(HIWORD(wParam))); break;
        default: break;
        }
        return 0;
    }
    case WM_KEYDOWN:
        if (onKey(hwnd, *state, static_cast<int>(wParam)))
            return 0;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case LB_ADDSTRING:
    case LB_INSERTSTRING:
        return insert(hwnd, *state, message == LB_ADDSTRING ? -1 : static_cast<int>(wParam),
                      reinterpret_cast<const char*>(lParam));
    case LB_DELETESTRING:
        if (!valid(wParam))
            return LB_ERR;
        state->items.erase(state->items.begin() + static_cast<std::ptrdiff_t>(wParam));
        if (state->selected == static_cast<int>(wParam))
            state->selected = -1;
        else if (state->selected > static_cast<int>(wParam))
            --state->selected;
        updateScrollBar(hwnd, *state);
        InvalidateRect(hwnd, nullptr, FALSE);
        return count(*state);
    case LB_RESETCONTENT:
        state->items.clear();
        state->selected = -1;
        state->top = 0;
        updateScrollBar(hwnd, *state);
        InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case LB_GETCOUNT:
        return count(*state);
    case LB_SETCURSEL:
        // -1 clears the selection; an index past the end clears it too and reports LB_ERR.
        select(hwnd, *state, static_cast<int>(static_cast<INT_PTR>(wParam)), false);
        return valid(wParam) ? static_cast<LRESULT>(wParam) : LB_ERR;
    case LB_GETCURSEL:
        return state->selected >= 0 ? state->selected : LB_ERR;
    case LB_GETTEXTLEN:
        return valid(wParam) ? static_cast<LRESULT>(state->items[wParam].text.size()) : LB_ERR;
    case LB_GETTEXT: {
        if (!valid(wParam))
            return LB_ERR;
        const std::string& text = state->items[wParam].text;
        if (char* buffer = reinterpret_cast<char*>(lParam)) {
            text.copy(buffer, text.size());
            buffer[text.size()] = '\0';
        }
        return static_cast<LRESULT>(text.size());
    }
    case LB_GETITEMDATA:
        return valid(wParam) ? state->items[wParam].data : LB_ERR;
    case LB_SETITEMDATA:
        if (!valid(wParam))
            return LB_ERR;
        state->items[wParam].data = lParam;
        return TRUE;
    case LB_GETTOPINDEX:
        return state->top;
    case LB_SETTOPINDEX:
        if (!valid(wParam))
            return LB_ERR;
        setTop(hwnd, *state, static_cast<int>(wParam));
        return 0;
    case LB_GETITEMHEIGHT:
        return itemHeight(hwnd, *state);
    case LB_GETITEMRECT: {
        if (!valid(wParam) || !lParam)
            return LB_ERR;
        const RECT area = itemArea(hwnd);
        const int height = itemHeight(hwnd, *state);
        const int row = static_cast<int>(wParam) - state->top;
        *reinterpret_cast<RECT*>(lParam) = RECT{area.left, area.top + row * height, area.right, area.top + (row + 1) * height};
        return 1;
    }
    case LB_SETTABSTOPS: {
        if (!(styleOf(hwnd) & LBS_USETABSTOPS))
            return FALSE;
        state->tabStops.clear();
        const int baseX = dialogFontBaseUnits().cx;
        const INT* stops = reinterpret_cast<const INT*>(lParam);
        if (wParam == 1 && stops) {
            const int every = mulDiv(stops[0], baseX, 4);
            for (int stop = every; every > 0 && stop < 4096; stop += every)
                state->tabStops.push_back(stop);
        } else {
            for (WPARAM i = 0; stops && i < wParam; ++i)
                state->tabStops.push_back(mulDiv(stops[i], baseX, 4));
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        return TRUE;
    }
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace zendrik::window::dialogs
