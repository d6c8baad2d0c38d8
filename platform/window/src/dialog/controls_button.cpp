// The BUTTON class: push and default push buttons, automatic radio buttons, check boxes and
// group boxes, in the classic grey 3-D look.
#include "dialog/dialog_internal.h"

#include <algorithm>
#include <string_view>

namespace zendrik::window::dialogs {
namespace {

// One per button window: allocated in WM_NCCREATE, kept in the window's extra bytes at offset 0
// and deleted in WM_NCDESTROY.
struct ButtonState {
    HFONT font = nullptr;
    // Holds only BST_CHECKED or BST_UNCHECKED, because BM_SETCHECK reduces other values to these.
    WPARAM check = BST_UNCHECKED;
    bool pushed = false;    // drawn pressed in
    bool tracking = false;  // the mouse went down on it and is captured
    // The space bar went down here and its release will click.
    bool spaceDown = false;
    bool focused = false;
};

enum class Kind { Push, Radio, Check, Group };

// Automatic and plain styles share a kind, since they look alike; click tells them apart by the
// full type. Types not listed, BS_DEFPUSHBUTTON among them, count as push buttons.
Kind kindOf(DWORD style)
{
    switch (style & BS_TYPEMASK) {
    case BS_RADIOBUTTON:
    case BS_AUTORADIOBUTTON:
        return Kind::Radio;
    case BS_CHECKBOX:
    case BS_AUTOCHECKBOX:
        return Kind::Check;
    case BS_GROUPBOX:
        return Kind::Group;
    default:
        return Kind::Push;
    }
}

// The class name is checked as well as the style, because the low style bits mean something else
// in other window classes.
bool isGroupBox(HWND hwnd)
{
    char name[16] = {};
    GetClassNameA(hwnd, name, sizeof name);
    return std::string_view(name) == "BUTTON" && kindOf(styleOf(hwnd)) == Kind::Group;
}

// Decides in three steps: a focused push button among the siblings, then the parent's default id,
// then the button's own style when the parent names no default.
bool isDefaultFramed(HWND hwnd, const ButtonState& state)
{
    HWND parent = GetParent(hwnd);
    HWND focus = GetFocus();
    // The focused push button is the one Enter presses; with the focus elsewhere the default
    // button (DM_GETDEFID) carries the frame.
    if (focus && GetParent(focus) == parent && isPushButton(focus))
        return focus == hwnd;
    // The answer packs DC_HASDEFID in the high word and the id in the low word, so with default id
    // 1 only the control with id 1 gets the frame. Without a parent the 0 falls through to the
    // style test.
    const LRESULT defaultId = parent ? SendMessageA(parent, DM_GETDEFID, 0, 0) : 0;
    if (HIWORD(static_cast<WPARAM>(defaultId)) == DC_HASDEFID)
        return LOWORD(static_cast<WPARAM>(defaultId)) == static_cast<WORD>(GetDlgCtrlID(hwnd));
    return (styleOf(hwnd) & BS_TYPEMASK) == BS_DEFPUSHBUTTON;
}

// The colour is a system colour index such as COLOR_3DFACE, not a COLORREF. The system owns the
// brush, so it is not deleted.
void fill(HDC dc, RECT r, int colour) { FillRect(dc, &r, GetSysColorBrush(colour)); }

// A frame of `width` one-pixel frames, each inside the last.
void frame(HDC dc, RECT r, COLORREF colour, int width = 1)
{
    HBRUSH brush = CreateSolidBrush(colour);
    for (int i = 0; i < width; ++i) {
        FrameRect(dc, &r, brush);
        InflateRect(&r, -1, -1);
    }
    DeleteObject(brush);
}

// Our lines' width at the display's scale.
int lineUnit() { return std::max(1, atDisplayDpi(1)); }

void paintPush(HWND hwnd, HDC dc, const ButtonState& state, RECT r, const std::string& text)
{
    fill(dc, r, COLOR_3DFACE);
    const bool framed = isDefaultFramed(hwnd, state);
    const int u = lineUnit();
    if (framed) {
        frame(dc, r, GetSysColor(COLOR_WINDOWFRAME), u);
        // The rest is drawn inside the default frame, so r shrinks by its width.
        InflateRect(&r, -u, -u);
    }
    if (state.pushed) {
        frame(dc, r, GetSysColor(COLOR_3DSHADOW), u);
    } else {
        RECT edge = r;
        DrawEdge(dc, &edge, EDGE_RAISED, BF_RECT);
    }
    RECT textRect = r;
    // The label moves right and down by one line width, which makes the button look pressed in.
    if (state.pushed)
        OffsetRect(&textRect, u, u);
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    drawControlText(dc, text, textRect, {Align::Centre, true, true, !IsWindowEnabled(hwnd)});
    if (state.focused) {
        RECT focusRect = r;
        InflateRect(&focusRect, -atDisplayDpi(3), -atDisplayDpi(3));
        DrawFocusRect(dc, &focusRect);
    }
}

void paintRadioOrCheck(HWND hwnd, HDC dc, const ButtonState& state, RECT r, const std::string& text, Kind kind)
{
    // The parent chooses the background through WM_CTLCOLORBTN, so the control can match its
    // dialog; the grey face is the fallback when it returns no brush.
    HBRUSH background = reinterpret_cast<HBRUSH>(SendMessageA(
        GetParent(hwnd), WM_CTLCOLORBTN, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(hwnd)));
    FillRect(dc, &r, background ? background : GetSysColorBrush(COLOR_3DFACE));
    const int box = atDisplayDpi(13);
    const int u = lineUnit();
    auto px = [](int pixels) { return atDisplayDpi(pixels); };
    // Centres the box vertically: a height of 20 with a box of 13 puts it 3 pixels down.
    const int top = r.top + (r.bottom - r.top - box) / 2;
    RECT mark{r.left, top, r.left + box, top + box};
    const COLORREF inside = state.pushed || !IsWindowEnabled(hwnd) ? faceColour() : GetSysColor(COLOR_WINDOW);
    if (kind == Kind::Radio) {
        // A sunken circle: shadow above-left, light below-right, white inside, a dot when checked.
        HBRUSH fillBrush = CreateSolidBrush(inside);
        HPEN outer = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_3DSHADOW));
        HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
        HBRUSH dot = CreateSolidBrush(GetSysColor(COLOR_WINDOWTEXT));
        HPEN dotPen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
        // The original pen and brush are kept to be selected back before the deletions below, as
        // GDI objects must not be deleted while a device context holds them.
        HGDIOBJ oldPen = SelectObject(dc, outer);
        HGDIOBJ oldBrush = SelectObject(dc, fillBrush);
        if (u > 1) {
            // A ring `u` pixels wide: the shadow's disc, then the inside a ring narrower.
            HBRUSH ring = CreateSolidBrush(GetSysColor(COLOR_3DSHADOW));
            SelectObject(dc, ring);
            Ellipse(dc, mark.left, mark.top, mark.right - 1, mark.bottom - 1);
            SelectObject(dc, fillBrush);
            DeleteObject(ring);
        }
        // With u = 2 and a mark from 0 to 26, the shadow disc spans 0 to 25 and this one 1 to 24.
        // Its own outline, still in the shadow pen, is the ring's second pixel. With u = 1 this is
        // the only disc.
        Ellipse(dc, mark.left + u - 1, mark.top + u - 1, mark.right - u, mark.bottom - u);
        SelectObject(dc, light);
        // The highlight runs along the last u rows and columns and stops short of the corners,
        // where the circle curves away.
        for (int k = 0; k < u; ++k) {
            MoveToEx(dc, mark.left + px(3), mark.bottom - 1 - k, nullptr);
            LineTo(dc, mark.right - px(3), mark.bottom - 1 - k);
            MoveToEx(dc, mark.right - 1 - k, mark.top + px(3), nullptr);
            LineTo(dc, mark.right - 1 - k, mark.bottom - px(3));
        }
        if (state.check == BST_CHECKED) {
            SelectObject(dc, dot);
            SelectObject(dc, dotPen);
            Ellipse(dc, mark.left + px(4), mark.top + px(4), mark.left + px(8), mark.top + px(8));
        }
        SelectObject(dc, oldPen);
        SelectObject(dc, oldBrush);
        for (HGDIOBJ object : {static_cast<HGDIOBJ>(fillBrush), static_cast<HGDIOBJ>(outer), static_cast<HGDIOBJ>(light),
                               static_cast<HGDIOBJ>(dot), static_cast<HGDIOBJ>(dotPen)})
            DeleteObject(object);
    } else {
        fill(dc, mark, COLOR_WINDOW);
        RECT edge = mark;
        DrawEdge(dc, &edge, EDGE_SUNKEN, BF_RECT);
        if (state.check == BST_CHECKED) {
            HPEN pen = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_WINDOWTEXT));
            HGDIOBJ old = SelectObject(dc, pen);
            // The tick is a thin stroke repeated one pixel lower each time. At a scale of 1 it
            // runs from (3,5) to (5,7) and up towards (10,2), three pixels thick.
            for (int d = 0; d < 3 * u; ++d) {
                MoveToEx(dc, mark.left + px(3), mark.top + px(5) + d, nullptr);
                LineTo(dc, mark.left + px(5), mark.top + px(7) + d);
                LineTo(dc, mark.left + px(10), mark.top + px(2) + d);
            }
            SelectObject(dc, old);
            DeleteObject(pen);
        }
    }
    RECT textRect{r.left + box + px(4), r.top, r.right, r.bottom};
    SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
    drawControlText(dc, text, textRect, {Align::Left, true, true, !IsWindowEnabled(hwnd)});
    if (state.focused) {
        const SIZE extent = measureControlText(dc, text, true);
        const int textTop = textRect.top + (textRect.bottom - textRect.top - extent.cy) / 2;
        // The focus rectangle fits around the text with one pixel to spare, and is cut off at the
        // control's right and bottom edges.
        RECT focusRect{textRect.left - 1, textTop - 1, std::min<LONG>(textRect.left + extent.cx + 1, r.right),
                       std::min<LONG>(textTop + extent.cy + 1, r.bottom)};
        DrawFocusRect(dc, &focusRect);
    }
}

// Draws only the frame and the patch behind the caption and leaves the interior alone, because the
// box lies over other controls that a full fill would cover.
void paintGroup(HWND hwnd, HDC dc, RECT r, const std::string& text)
{
    TEXTMETRICA metrics{};
    GetTextMetricsA(dc, &metrics);
    // The frame starts half a text line down, so its top edge runs through the middle of the
    // caption: at a text height of 16 it lies 8 pixels below the top.
    const int half = metrics.tmHeight / 2;
    // An etched frame: a shadow line with a highlight line one line width inside and below it.
    const int u = lineUnit();
    // Leaves u pixels free at the right and bottom for the outer highlight.
    RECT outer{r.left, r.top + half, r.right - u, r.bottom - u};
    frame(dc, outer, GetSysColor(COLOR_3DSHADOW), u);
    HPEN light = CreatePen(PS_SOLID, 1, GetSysColor(COLOR_BTNHIGHLIGHT));
    HGDIOBJ old = SelectObject(dc, light);
    // Each pass draws the light line inside the left and top shadow, then the one outside the
    // bottom and right shadow. For a width of 100 and u = 1, the shadow's right edge is at x = 98
    // and the light at x = 99.
    for (int k = 0; k < u; ++k) {
        RECT inner{r.left + u + k, r.top + half + u + k, r.right - k, r.bottom - k};
        MoveToEx(dc, inner.left, inner.bottom - 1, nullptr);
        LineTo(dc, inner.left, inner.top);
        LineTo(dc, inner.right - 1, inner.top);
        MoveToEx(dc, inner.left - u, inner.bottom - 1, nullptr);
        LineTo(dc, inner.right - 1, inner.bottom - 1);
        LineTo(dc, inner.right - 1, inner.top - u);
    }
    SelectObject(dc, old);
    DeleteObject(light);
    if (!text.empty()) {
        const SIZE extent = measureControlText(dc, text, true);
        const int indent = atDisplayDpi(8);
        RECT label{r.left + indent, r.top, std::min<LONG>(r.left + indent + extent.cx + atDisplayDpi(4), r.right - atDisplayDpi(4)),
                   r.top + extent.cy};
        // Breaks the frame behind the caption. The patch is up to 4 scaled pixels wider than the
        // text, which starts 2 in, and it ends 4 before the right edge at the latest.
        fill(dc, label, COLOR_3DFACE);
        RECT textRect{label.left + atDisplayDpi(2), label.top, label.right, label.bottom};
        SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
        drawControlText(dc, text, textRect, {Align::Left, false, true, !IsWindowEnabled(hwnd)});
    }
}

void paint(HWND hwnd, ButtonState& state)
{
    PAINTSTRUCT ps{};
    HDC dc = BeginPaint(hwnd, &ps);
    if (!dc)
        return;
    RECT r{};
    GetClientRect(hwnd, &r);
    // The font has to be selected before the painters run, since they measure text with this
    // device context.
    HGDIOBJ oldFont = SelectObject(dc, state.font ? state.font : dialogFont());
    const std::string text = windowText(hwnd);
    const Kind kind = kindOf(styleOf(hwnd));
    switch (kind) {
    case Kind::Push:
        paintPush(hwnd, dc, state, r, text);
        break;
    case Kind::Group:
        paintGroup(hwnd, dc, r, text);
        break;
    default:
        paintRadioOrCheck(hwnd, dc, state, r, text, kind);
        break;
    }
    SelectObject(dc, oldFont);
    EndPaint(hwnd, &ps);
}

// Checks an automatic radio button and clears the other automatic radio buttons of its group.
void checkInGroup(HWND hwnd)
{
    // Walks the siblings from the group's first control until the next one that starts a group, or
    // the last sibling.
    HWND member = groupStart(hwnd);
    while (member) {
        if (member != hwnd && isAutoRadio(member) && SendMessageA(member, BM_GETCHECK, 0, 0) != BST_UNCHECKED)
            SendMessageA(member, BM_SETCHECK, BST_UNCHECKED, 0);
        member = GetWindow(member, GW_HWNDNEXT);
        if (member && startsGroup(member))
            break;
    }
    // The button itself is set last, so two buttons of the group are not checked at once along the
    // way.
    SendMessageA(hwnd, BM_SETCHECK, BST_CHECKED, 0);
}

// The check changes before the parent is told, so a BN_CLICKED handler reads the new value. Plain
// BS_RADIOBUTTON and BS_CHECKBOX are left for the parent to set. The callers return right after
// this, which matters if the parent destroys the button, and with it state, in reply.
void click(HWND hwnd, ButtonState& state)
{
    const DWORD type = styleOf(hwnd) & BS_TYPEMASK;
    if (type == BS_AUTORADIOBUTTON)
        checkInGroup(hwnd);
    else if (type == BS_AUTOCHECKBOX)
        SendMessageA(hwnd, BM_SETCHECK, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED, 0);
    notifyParent(hwnd, BN_CLICKED);
}

// Repaints only on a real change, so mouse moves within a held button cause no redrawing.
void setPushed(HWND hwnd, ButtonState& state, bool pushed)
{
    if (state.pushed != pushed) {
        state.pushed = pushed;
        InvalidateRect(hwnd, nullptr, FALSE);
    }
}

// Under capture the mouse can be left of or above the control, so the coordinates must be read as
// signed: -5 taken as an unsigned word would be 65531.
bool inside(HWND hwnd, LPARAM lParam)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    return PtInRect(&r, POINT{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}) != FALSE;
}

// Tells the dialog's keyboard handling what this control is. A group box answers as static, and a
// push button also says whether it carries the default style.
LRESULT dialogCodeFor(HWND hwnd)
{
    switch (kindOf(styleOf(hwnd))) {
    case Kind::Push:
        return DLGC_BUTTON |
               ((styleOf(hwnd) & BS_TYPEMASK) == BS_DEFPUSHBUTTON ? DLGC_DEFPUSHBUTTON : DLGC_UNDEFPUSHBUTTON);
    case Kind::Radio:
        return DLGC_BUTTON | DLGC_RADIOBUTTON;
    case Kind::Check:
        return DLGC_BUTTON;
    case Kind::Group:
        return DLGC_STATIC;
    }
    return DLGC_BUTTON;
}

// A group box lies over its buttons, which come after it in the z-order. The window layer
// routes a click to the topmost child at the point, so the box hands mouse messages on to the
// control beneath it, as the platform's hit testing (HTTRANSPARENT) would.
LRESULT passMouseBelow(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    POINT screen{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    ClientToScreen(hwnd, &screen);
    // GW_HWNDNEXT goes down the z-order, so the first control that fits is the topmost one beneath
    // the box.
    for (HWND below = GetWindow(hwnd, GW_HWNDNEXT); below; below = GetWindow(below, GW_HWNDNEXT)) {
        RECT r{};
        GetWindowRect(below, &r);
        if (!IsWindowVisible(below) || !IsWindowEnabled(below) || !PtInRect(&r, screen))
            continue;
        // Other group boxes are passed over in the same search. The style test comes first and
        // spares most controls the class name lookup.
        if (kindOf(styleOf(below)) == Kind::Group && isGroupBox(below))
            continue;
        POINT local = screen;
        ScreenToClient(below, &local);
        // The point is rebased to the receiver: (30,40) in a box at screen (100,100) is (130,140),
        // which is (10,10) in a control at (120,130). The WORD casts keep a negative coordinate
        // from spilling into the other half.
        return SendMessageA(below, message, wParam, MAKELPARAM(static_cast<WORD>(local.x), static_cast<WORD>(local.y)));
    }
    return 0;
}

}  // namespace

// Window procedure of the class. Mouse and space bar follow the same course: a press sets the
// pushed look, a release clears it and calls click. Painting reads the state that these messages
// leave behind.
LRESULT buttonProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* state = stateOf<ButtonState>(hwnd);
    // Messages can arrive before WM_NCCREATE has made the state and after WM_NCDESTROY has removed
    // it; they get the default handling.
    if (!state && message != WM_NCCREATE)
        return DefWindowProcA(hwnd, message, wParam, lParam);
    if (message >= WM_MOUSEFIRST && message <= WM_MOUSELAST && kindOf(styleOf(hwnd)) == Kind::Group)
        return passMouseBelow(hwnd, message, wParam, lParam);
    switch (message) {
    case WM_NCCREATE:
        SetWindowLongPtrA(hwnd, 0, reinterpret_cast<LONG_PTR>(new ButtonState));
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCDESTROY:
        // The slot is cleared before the delete, so a later message cannot pick up the freed
        // state.
        SetWindowLongPtrA(hwnd, 0, 0);
        delete state;
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_NCHITTEST:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_GETDLGCODE:
        return dialogCodeFor(hwnd);
    case WM_SETFONT:
    case WM_GETFONT:
    case WM_ERASEBKGND:
    case WM_SETTEXT:
    case WM_ENABLE:
        // A message added to this list must be one that handleCommonControlMessage answers, since
        // its result is dereferenced at once.
        return *handleCommonControlMessage(hwnd, message, wParam, lParam, state->font);
    case WM_PAINT:
        paint(hwnd, *state);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        state->focused = message == WM_SETFOCUS;
        // Losing the focus drops a pending space press, so its release will not click. While the
        // mouse is tracking, the pushed look is left to the mouse messages.
        if (!state->focused) {
            state->spaceDown = false;
            if (!state->tracking)
                setPushed(hwnd, *state, false);
        }
        InvalidateRect(hwnd, nullptr, FALSE);
        // The default frame follows the focus (see isDefaultFramed), so the sibling buttons need
        // redrawing too.
        if (GetParent(hwnd))
            refreshPushButtons(GetParent(hwnd));
        return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
        if (kindOf(styleOf(hwnd)) == Kind::Group)
            return 0;
        SetFocus(hwnd);
        // Capture brings the moves and the release here even when the mouse leaves the button. A
        // double click counts as another press, so fast clicking loses none.
        SetCapture(hwnd);
        state->tracking = true;
        setPushed(hwnd, *state, true);
        return 0;
    case WM_MOUSEMOVE:
        if (state->tracking)
            setPushed(hwnd, *state, inside(hwnd, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (state->tracking) {
            // Cleared before ReleaseCapture, which sends WM_CAPTURECHANGED; that case then finds
            // nothing to cancel. The capture is given up before click, so a handler that opens
            // another window does not find the mouse still held here.
            state->tracking = false;
            const bool hit = inside(hwnd, lParam);
            setPushed(hwnd, *state, false);
            ReleaseCapture();
            if (hit)
                click(hwnd, *state);
        }
        return 0;
    case WM_CAPTURECHANGED:
        // The capture was taken away in mid-press: the button comes up without a click.
        if (state->tracking) {
            state->tracking = false;
            setPushed(hwnd, *state, false);
        }
        return 0;
    case WM_KEYDOWN:
        if (wParam == static_cast<WPARAM>(VK_SPACE) && kindOf(styleOf(hwnd)) != Kind::Group) {
            state->spaceDown = true;
            setPushed(hwnd, *state, true);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case WM_KEYUP:
        // Only a release whose press was seen here clicks, not one whose press went to another
        // control before the focus moved.
        if (wParam == static_cast<WPARAM>(VK_SPACE) && state->spaceDown) {
            state->spaceDown = false;
            setPushed(hwnd, *state, false);
            click(hwnd, *state);
            return 0;
        }
        return DefWindowProcA(hwnd, message, wParam, lParam);
    case BM_GETCHECK:
        return static_cast<LRESULT>(state->check);
    case BM_SETCHECK:
        if (kindOf(styleOf(hwnd)) == Kind::Radio || kindOf(styleOf(hwnd)) == Kind::Check) {
            // There is no third state: BST_INDETERMINATE is stored as unchecked. Push buttons and
            // group boxes ignore the message.
            const WPARAM check = wParam == BST_CHECKED ? BST_CHECKED : BST_UNCHECKED;
            if (state->check != check) {
                state->check = check;
                InvalidateRect(hwnd, nullptr, FALSE);
            }
        }
        return 0;
    case BM_GETSTATE:
        // The check value and the two flags use separate bits: checked (1) with the focus (8)
        // gives 9.
        return static_cast<LRESULT>(state->check) | (state->pushed ? BST_PUSHED : 0) | (state->focused ? BST_FOCUS : 0);
    case BM_SETSTATE:
        setPushed(hwnd, *state, wParam != 0);
        return 0;
    case BM_SETSTYLE:
        // The button type and its options live in the low 16 bits, and the window styles above
        // them are kept: 0x50010000 with BS_DEFPUSHBUTTON (1) becomes 0x50010001.
        SetWindowLongA(hwnd, GWL_STYLE, static_cast<LONG>((styleOf(hwnd) & ~0xFFFFu) | (wParam & 0xFFFF)));
        if (lParam)
            InvalidateRect(hwnd, nullptr, FALSE);
        return 0;
    case BM_CLICK:
        // Clicks without showing the pressed look; a disabled button or a group box ignores it.
        if (IsWindowEnabled(hwnd) && kindOf(styleOf(hwnd)) != Kind::Group)
            click(hwnd, *state);
        return 0;
    default:
        return DefWindowProcA(hwnd, message, wParam, lParam);
    }
}

}  // namespace zendrik::window::dialogs
