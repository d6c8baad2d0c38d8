// Dialogs from templates: creation, the dialog window procedure, modal loops and their end.
#include "dialog/dialog_internal.h"
#include "platform/base.h"

#include <algorithm>
#include <mutex>
#include <string>
#include <unordered_map>

namespace zendrik::window {
namespace {

using namespace dialogs;

// Builds dialogs from templates, answers their messages and runs modal loops. Creation registers
// the classes, lays out the template, makes the hidden window and its controls, sends
// WM_INITDIALOG and then shows the result. Each dialog's font, default id, saved focus and end
// flag live in one table guarded by a mutex, from creation until WM_NCDESTROY. Messages go first
// to the dialog's own procedure and then, if it declines, to the default handling. EndDialog only
// marks and hides a dialog; the modal loop sees the mark, enables the owner again and destroys the
// window.
const char kDialogClass[] = "#32770";

struct DialogState {
    HFONT font = nullptr;
    // Stays IDOK unless a control reports itself as the default button during creation or
    // DM_SETDEFID changes it.
    int defaultId = IDOK;
    bool ended = false;
    INT_PTR result = 0;
    // May name a window that has since been destroyed, so restoreFocus checks it before use.
    HWND savedFocus = nullptr;
};

std::mutex g_mutex;
// The table is allocated once and not freed, so a window torn down during process exit can still
// reach it.
std::unordered_map<HWND, DialogState>& dialogTable()
{
    static auto* table = new std::unordered_map<HWND, DialogState>();
    return *table;
}

// Runs `f` on the state of `dialog` under the table's lock; false when it is no dialog.
template <typename F> bool withState(HWND dialog, F&& f)
{
    // The mutex is not recursive and stays held while `f` runs. `f` should therefore only copy
    // values in or out: sending a message or calling withState from it could lock the same mutex
    // again.
    std::lock_guard lock(g_mutex);
    auto it = dialogTable().find(dialog);
    if (it == dialogTable().end())
        return false;
    f(it->second);
    return true;
}

// For these messages the dialog procedure's return value is itself the answer, for example a brush
// for WM_CTLCOLORSTATIC. For others it only says whether the message was handled, and the answer
// lies in DWLP_MSGRESULT.
bool returnsProcResultDirectly(UINT message)
{
    return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
           message == 0x0037 /* WM_QUERYDRAGICON */ || message == 0x0039 /* WM_COMPAREITEM */ ||
           message == 0x002E /* WM_VKEYTOITEM */ || message == 0x002F /* WM_CHARTOITEM */;
}

HWND firstTabStop(HWND dialog) { return GetNextDlgTabItem(dialog, nullptr, FALSE); }

void restoreFocus(HWND dialog)
{
    HWND focus = nullptr;
    withState(dialog, [&](DialogState& s) { focus = s.savedFocus; });
    // The saved control may be gone or have moved to another parent; then the first tab stop takes
    // its place. With neither, the focus is left alone.
    if (!focus || !IsWindow(focus) || !IsChild(dialog, focus))
        focus = firstTabStop(dialog);
    if (focus)
        SetFocus(focus);
}

LRESULT defaultDialogMessage(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_ERASEBKGND: {
        RECT client{};
        GetClientRect(dialog, &client);
        FillRect(reinterpret_cast<HDC>(wParam), &client, GetSysColorBrush(COLOR_3DFACE));
        return 1;
    }
    case WM_CLOSE: {
        // The close box is the Cancel command, sent at once so that the dispatch of the click
        // has finished the Cancel by the time it returns. A disabled Cancel button refuses it.
        HWND cancel = GetDlgItem(dialog, IDCANCEL);
        if (cancel && !IsWindowEnabled(cancel)) {
            MessageBeep(0);
            return 0;
        }
        SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED), reinterpret_cast<LPARAM>(cancel));
        return 0;
    }
    case WM_SETFONT:
        withState(dialog, [&](DialogState& s) { s.font = reinterpret_cast<HFONT>(wParam); });
        return 0;
    case WM_GETFONT: {
        HFONT font = nullptr;
        withState(dialog, [&](DialogState& s) { font = s.font; });
        return reinterpret_cast<LRESULT>(font);
    }
    case DM_GETDEFID: {
        int id = 0;
        withState(dialog, [&](DialogState& s) { id = s.defaultId; });
        // The high word tells a real id from no answer: IDOK comes back as 1 in the low word and
        // DC_HASDEFID in the high word, which pressEnter takes apart.
        return id ? MAKELRESULT(static_cast<WORD>(id), static_cast<WORD>(DC_HASDEFID)) : 0;
    }
    case DM_SETDEFID:
        withState(dialog, [&](DialogState& s) { s.defaultId = static_cast<int>(wParam); });
        // Called after withState has released the lock, since repainting buttons may lead back to
        // this table through DM_GETDEFID.
        refreshPushButtons(dialog);
        return TRUE;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE) {
            restoreFocus(dialog);
        } else if (HWND focus = GetFocus(); focus && IsChild(dialog, focus)) {
            // Reactivation returns the focus to the control that had it.
            withState(dialog, [&](DialogState& s) { s.savedFocus = focus; });
        }
        return 0;
    case WM_SETFOCUS:
        // The dialog passes the focus on to a control, so keystrokes do not end at its own window
        // while it has a tab stop.
        restoreFocus(dialog);
        return 0;
    case WM_NEXTDLGCTL: {
        HWND focus = GetFocus();
        // The low word of lParam selects the meaning of wParam: nonzero makes it the handle of the
        // control to focus; zero makes it a direction, where nonzero means the previous tab stop.
        HWND target = LOWORD(static_cast<WPARAM>(lParam))
                          ? reinterpret_cast<HWND>(wParam)
                          : GetNextDlgTabItem(dialog, IsChild(dialog, focus) ? focus : nullptr, wParam != 0);
        if (target)
            setDialogFocus(dialog, target);
        return 0;
    }
    case WM_CTLCOLORDLG:
    case WM_CTLCOLORSTATIC:
    case WM_CTLCOLORBTN:
    case WM_CTLCOLORMSGBOX: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, GetSysColor(COLOR_3DFACE));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_3DFACE));
    }
    case WM_CTLCOLOREDIT:
    case WM_CTLCOLORLISTBOX: {
        HDC dc = reinterpret_cast<HDC>(wParam);
        SetBkColor(dc, GetSysColor(COLOR_WINDOW));
        SetTextColor(dc, GetSysColor(COLOR_WINDOWTEXT));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_WINDOW));
    }
    case WM_NCDESTROY: {
        // The lock ends with this block, before DefWindowProcA runs. Once the entry is gone,
        // hasEnded reports the dialog as ended.
        std::lock_guard lock(g_mutex);
        dialogTable().erase(dialog);
        break;
    }
    default:
        break;
    }
    return DefWindowProcA(dialog, message, wParam, lParam);
}

RECT dialogWindowRect(const DLGTEMPLATE& dialog, const DialogLayout& layout, HWND parent)
{
    // The rectangle starts as the client area at 0, 0, so its left and top turn negative by the
    // frame's thickness. With borders of 3 and a caption of 20, a 200 by 100 client becomes -3,
    // -23, 203, 103, which is 206 by 126.
    RECT frame{0, 0, layout.client.cx, layout.client.cy};
    AdjustWindowRectEx(&frame, dialog.style, FALSE, dialog.exStyle);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    if (dialog.style & DS_CENTER) {
        const PixelRect centred =
            centreIn(width, height, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN));
        return {centred.x, centred.y, centred.x + width, centred.y + height};
    }
    // The template places the client area; the frame grows outward and is then kept on the
    // screen, so a dialog at 0, 0 stands with its frame in the corner.
    POINT origin{layout.client.x, layout.client.y};
    if (parent && !(dialog.style & DS_ABSALIGN))
        ClientToScreen(parent, &origin);
    int x = origin.x + frame.left;
    int y = origin.y + frame.top;
    if (!(dialog.style & WS_CHILD)) {
        // Only the left and top edges are held on the screen: an x of 0 - 3 becomes 0, while a
        // dialog too far right or down is not moved back.
        x = std::max(x, 0);
        y = std::max(y, 0);
    }
    return {x, y, x + width, y + height};
}

// Creates the dialog and its controls, runs WM_INITDIALOG and shows it when asked to.
HWND createDialog(const DLGTEMPLATE* dialog, HWND parent, DLGPROC proc, LPARAM initParam, bool forceShow)
{
    if (!dialog) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    // The classes must exist before the first CreateWindowExA below.
    registerStandardControls();
    const BaseUnits units = dialogFontBaseUnits();
    const DialogLayout layout = layOutDialog(*dialog, units);
    const RECT frame = dialogWindowRect(*dialog, layout, parent);

    // WS_VISIBLE is held back so that the window does not appear half built; the end of this
    // function shows it.
    HWND hwnd = CreateWindowExA(dialog->exStyle, kDialogClass, dialog->caption ? dialog->caption : "",
                                dialog->style & ~WS_VISIBLE, frame.left, frame.top, frame.right - frame.left,
                                frame.bottom - frame.top, parent, nullptr, nullptr, nullptr);
    if (!hwnd)
        return nullptr;
    {
        // The entry and the dialog procedure are put in place after the window exists. Messages
        // sent during CreateWindowExA therefore find neither: the procedure does not see
        // WM_CREATE, and withState returns false.
        std::lock_guard lock(g_mutex);
        dialogTable()[hwnd] = DialogState{};
    }
    SetWindowLongPtrA(hwnd, DWLP_DLGPROC, reinterpret_cast<LONG_PTR>(proc));
    HFONT font = dialogFont();
    SendMessageA(hwnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);

    int defaultId = 0;
    for (std::size_t i = 0; i < dialog->items.size(); ++i) {
        const DLGITEMTEMPLATE& item = dialog->items[i];
        // The layout holds one rectangle for each template item, at the same index.
        const PixelRect& r = layout.controls[i];
        // Dialogs have the 3-D look: a bordered control gets the sunken client edge instead.
        DWORD style = item.style | WS_CHILD;
        DWORD exStyle = item.exStyle;
        if (style & WS_BORDER) {
            style &= ~WS_BORDER;
            exStyle |= WS_EX_CLIENTEDGE;
        }
        HWND control = CreateWindowExA(exStyle, item.windowClass, item.text ? item.text : "",
                                       style, r.x, r.y, r.cx, r.cy, hwnd,
                                       reinterpret_cast<HMENU>(static_cast<INT_PTR>(item.id)), nullptr, nullptr);
        if (!control) {
            // The error is read before DestroyWindow, which may overwrite it, and set again
            // afterwards for the caller. Destroying the dialog also removes its table entry and
            // the controls made so far.
            const DWORD error = GetLastError();
            DestroyWindow(hwnd);
            SetLastError(error ? error : ERROR_CANNOT_FIND_WND_CLASS);
            return nullptr;
        }
        SendMessageA(control, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
        // The first control that reports itself as the default wins. If none does, the entry keeps
        // IDOK.
        if (!defaultId && (dialogCode(control) & DLGC_DEFPUSHBUTTON))
            defaultId = item.id;
    }
    if (defaultId)
        withState(hwnd, [&](DialogState& s) { s.defaultId = defaultId; });

    HWND first = firstTabStop(hwnd);
    // The procedure gets the first tab stop in wParam. TRUE asks for the focus to be set there;
    // FALSE means that it has placed the focus itself.
    const LRESULT focusFirst = SendMessageA(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(first), initParam);
    // The procedure may have destroyed the dialog while handling WM_INITDIALOG, so the handle is
    // checked before further use.
    if (!IsWindow(hwnd))
        return nullptr;
    if (focusFirst && first)
        setDialogFocus(hwnd, first);
    if (forceShow || (dialog->style & WS_VISIBLE)) {
        ShowWindow(hwnd, SW_SHOWNORMAL);
        UpdateWindow(hwnd);
    }
    return hwnd;
}

// Copies flag and result under one lock, so they belong together. When the entry is gone, `result`
// keeps the value the caller had.
bool hasEnded(HWND dialog, INT_PTR& result)
{
    bool ended = true;  // a dialog destroyed under the loop ends it
    withState(dialog, [&](DialogState& s) {
        ended = s.ended;
        result = s.result;
    });
    return ended;
}

// Which loop a script waits in shows in the trace: the dialog's handle and title.
[[gnu::cold]] void traceModalStart(HWND hwnd, HWND owner)
{
    char title[128] = {};
    GetWindowTextA(hwnd, title, sizeof title);
    zendrik::base::trace("window", "modal dialog %p \"%s\" starts (owner %p)", static_cast<void*>(hwnd), title, static_cast<void*>(owner));
}

}  // namespace

namespace dialogs {

void setDialogFocus(HWND dialog, HWND control)
{
    // Saved before SetFocus, because focusing can activate the dialog, and restoreFocus must then
    // find the new control and not the old one.
    withState(dialog, [&](DialogState& s) { s.savedFocus = control; });
    SetFocus(control);
    // The range 0 to -1 selects the whole text; only controls that report DLGC_HASSETSEL are sent
    // it.
    if (dialogCode(control) & DLGC_HASSETSEL)
        SendMessageA(control, EM_SETSEL, 0, -1);
}

}  // namespace dialogs

void registerStandardControls()
{
    static std::once_flag once;
    // Runs once per process, however many threads create dialogs. The control classes reserve one
    // pointer of extra bytes, which stateOf reads at offset 0; the dialog class reserves
    // DLGWINDOWEXTRA for its DWLP slots.
    std::call_once(once, [] {
        struct Class {
            const char* name;
            WNDPROC proc;
            int extra;
            UINT style;
        };
        const Class classes[] = {
            {kDialogClass, DefDlgProcA, DLGWINDOWEXTRA, CS_DBLCLKS | CS_SAVEBITS},
            {"BUTTON", buttonProc, static_cast<int>(sizeof(void*)), CS_DBLCLKS | CS_PARENTDC},
            {"STATIC", staticProc, static_cast<int>(sizeof(void*)), CS_PARENTDC},
            {"EDIT", editProc, static_cast<int>(sizeof(void*)), CS_DBLCLKS},
            {"LISTBOX", listBoxProc, static_cast<int>(sizeof(void*)), CS_DBLCLKS},
        };
        for (const Class& c : classes) {
            WNDCLASSA wc{};
            // CS_GLOBALCLASS lets any module of the process create these windows by class name.
            wc.style = c.style | CS_GLOBALCLASS;
            wc.lpfnWndProc = c.proc;
            wc.cbWndExtra = c.extra;
            wc.lpszClassName = c.name;
            RegisterClassA(&wc);
        }
    });
}

BaseUnits dialogFontBaseUnits()
{
    // Measured on the first call and then kept, so layout, MapDialogRect and GetDialogBaseUnits
    // work from the same figures. The width comes from the extent of all 52 letters.
    static const BaseUnits units = [] {
        static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, dialogFont());
        SIZE extent{};
        TEXTMETRICA metrics{};
        const bool measured = dc && GetTextExtentPoint32A(dc, letters, 52, &extent) && GetTextMetricsA(dc, &metrics);
        SelectObject(dc, old);
        DeleteDC(dc);
        // The platform's figures for its 8-point dialog font, should no font be at hand.
        if (!measured)
            return BaseUnits{atDisplayDpi(6), atDisplayDpi(13)};
        // The rows keep at least their 96-dpi height at a higher scale: the font's cell grows
        // by whole pixels of ascent and descent, and a template that fits at 100 % must fit.
        BaseUnits units = baseUnitsFromLetterExtent(extent.cx, metrics.tmHeight);
        // The floor is 13 rows at 96 dpi and 13 * 192 / 96 = 26 at 192. Integer division rounds
        // down: 144 dpi gives 19, not 19.5.
        units.cy = std::max(units.cy, 13 * GetDeviceCaps(nullptr, LOGPIXELSY) / 96);
        return units;
    }();
    return units;
}

}  // namespace zendrik::window

using namespace zendrik::window;
using namespace zendrik::window::dialogs;

HWND CreateDialogIndirectParamA(HINSTANCE, const DLGTEMPLATE* dialog, HWND parent, DLGPROC proc, LPARAM initParam)
{
    return createDialog(dialog, parent, proc, initParam, false);
}

INT_PTR DialogBoxIndirectParamA(HINSTANCE, const DLGTEMPLATE* dialog, HWND parent, DLGPROC proc, LPARAM initParam)
{
    // The parent may be a control inside a window; disabling has to hit the top-level window to
    // keep input from all of it.
    HWND owner = parent ? GetAncestor(parent, GA_ROOT) : nullptr;
    HWND hwnd = createDialog(dialog, parent, proc, initParam, true);
    if (!hwnd) {
        if (zendrik::base::tracing())
            zendrik::base::trace("window", "modal dialog not made (error %lu): result -1", static_cast<unsigned long>(GetLastError()));
        return -1;
    }
    if (zendrik::base::tracing())
        traceModalStart(hwnd, owner);
    // An owner that was already disabled, perhaps by an outer modal dialog, is neither disabled
    // nor enabled here, so closing the inner dialog does not unlock it early.
    const bool ownerWasEnabled = owner && IsWindowEnabled(owner);
    if (ownerWasEnabled)
        EnableWindow(owner, FALSE);

    INT_PTR result = 0;
    MSG msg{};
    // The flag is tested before the first wait, so a dialog that calls EndDialog in WM_INITDIALOG
    // finishes without needing a message. If WM_QUIT or destruction stops the loop before
    // EndDialog was called, the result is 0.
    while (!hasEnded(hwnd, result)) {
        if (!GetMessageA(&msg, nullptr, 0, 0)) {
            PostQuitMessage(static_cast<int>(msg.wParam));  // the outer loop must see it too
            if (zendrik::base::tracing())
                zendrik::base::trace("window", "modal dialog %p: WM_QUIT (%d) ends its loop", static_cast<void*>(hwnd), static_cast<int>(msg.wParam));
            break;
        }
        // The loop takes messages for every window of the thread; those outside the dialog are
        // dispatched here, so other windows keep painting.
        if (!IsDialogMessageA(hwnd, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        }
    }
    // Enabled before the dialog is destroyed, because the system passes over a disabled window
    // when it picks the next one to activate.
    if (ownerWasEnabled)
        EnableWindow(owner, TRUE);
    if (IsWindow(hwnd))
        DestroyWindow(hwnd);
    if (zendrik::base::tracing())
        zendrik::base::trace("window", "modal dialog %p ends: result %lld", static_cast<void*>(hwnd), static_cast<long long>(result));
    return result;
}

BOOL EndDialog(HWND dialog, INT_PTR result)
{
    // Flag and result are set together under the lock. The window is not destroyed here, so a
    // dialog procedure can call this and still return through a live window.
    const bool known = withState(dialog, [&](DialogState& s) {
        s.ended = true;
        s.result = result;
    });
    if (!known) {
        SetLastError(ERROR_INVALID_WINDOW_HANDLE);
        return FALSE;
    }
    ShowWindow(dialog, SW_HIDE);
    // Wakes a modal loop that waits in GetMessageA, so it sees its flag.
    PostMessageA(dialog, WM_NULL, 0, 0);
    return TRUE;
}

LRESULT DefDlgProcA(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto proc = reinterpret_cast<DLGPROC>(GetWindowLongPtrA(dialog, DWLP_DLGPROC));
    if (proc) {
        // Cleared before the call, so a procedure that handles the message without storing an
        // answer yields 0 and not the answer to an earlier message.
        SetWindowLongPtrA(dialog, DWLP_MSGRESULT, 0);
        const INT_PTR handled = proc(dialog, message, wParam, lParam);
        if (returnsProcResultDirectly(message))
            return handled;
        if (handled)
            return GetWindowLongPtrA(dialog, DWLP_MSGRESULT);
    } else if (message == WM_INITDIALOG) {
        // Without a procedure, TRUE makes createDialog put the focus on the first tab stop.
        return TRUE;
    }
    return defaultDialogMessage(dialog, message, wParam, lParam);
}

BOOL SetDlgItemTextA(HWND dialog, int id, LPCSTR text)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SetWindowTextA(control, text) : FALSE;
}

UINT GetDlgItemTextA(HWND dialog, int id, LPSTR buffer, int size)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control) {
        // A missing control leaves an empty string, so the caller does not read old buffer
        // contents.
        if (buffer && size > 0)
            buffer[0] = '\0';
        return 0;
    }
    return static_cast<UINT>(GetWindowTextA(control, buffer, size));
}

BOOL SetDlgItemInt(HWND dialog, int id, UINT value, BOOL isSigned)
{
    // The same bits read two ways: 0xFFFFFFFF is written as "-1" when signed and as "4294967295"
    // when not.
    const std::string text = isSigned ? std::to_string(static_cast<int>(value)) : std::to_string(value);
    return SetDlgItemTextA(dialog, id, text.c_str());
}

UINT GetDlgItemInt(HWND dialog, int id, BOOL* translated, BOOL isSigned)
{
    // Set to FALSE first, so each early return reports failure. The flag is what tells a failed
    // read from a real 0.
    if (translated)
        *translated = FALSE;
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return 0;
    const std::string text = windowText(control);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    if (isSigned && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    long long value = 0;
    const std::size_t digits = i;
    // Stops once the value passes 32 bits, which keeps it far inside long long however long the
    // text is. "42949672950" reaches 4294967295 after ten digits, takes one more and then fails
    // the range check.
    while (i < text.size() && text[i] >= '0' && text[i] <= '9' && value <= 0xFFFFFFFFLL)
        value = value * 10 + (text[i++] - '0');
    // Refuses text with no digits, with anything after them, even a space, or out of range. The
    // signed limit is one higher for negatives: "-2147483648" passes and "2147483648" does not.
    if (i == digits || i != text.size() || value > (isSigned ? 0x7FFFFFFFLL + negative : 0xFFFFFFFFLL))
        return 0;
    if (translated)
        *translated = TRUE;
    // A negative number comes back as its two's complement bits, so "-1" gives 0xFFFFFFFF and the
    // caller casts it to int.
    return static_cast<UINT>(negative ? -value : value);
}

LRESULT SendDlgItemMessageA(HWND dialog, int id, UINT message, WPARAM wParam, LPARAM lParam)
{
    HWND control = GetDlgItem(dialog, id);
    return control ? SendMessageA(control, message, wParam, lParam) : 0;
}

BOOL CheckDlgButton(HWND dialog, int id, UINT check)
{
    HWND control = GetDlgItem(dialog, id);
    if (!control)
        return FALSE;
    SendMessageA(control, BM_SETCHECK, check, 0);
    return TRUE;
}

UINT IsDlgButtonChecked(HWND dialog, int id)
{
    HWND control = GetDlgItem(dialog, id);
    // A missing control gives 0, the same value as an unchecked button.
    return control ? static_cast<UINT>(SendMessageA(control, BM_GETCHECK, 0, 0)) : 0;
}

BOOL CheckRadioButton(HWND dialog, int first, int last, int check)
{
    bool found = false;
    // Ids without a control are skipped. A `check` outside first to last leaves each button found
    // unchecked and still returns TRUE.
    for (int id = first; id <= last; ++id) {
        HWND control = GetDlgItem(dialog, id);
        if (!control)
            continue;
        found = true;
        SendMessageA(control, BM_SETCHECK, id == check ? BST_CHECKED : BST_UNCHECKED, 0);
    }
    return found ? TRUE : FALSE;
}

BOOL MapDialogRect(HWND dialog, RECT* rect)
{
    if (!rect || !IsWindow(dialog)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    const BaseUnits units = dialogFontBaseUnits();
    // A horizontal unit is a quarter of the base width and a vertical one an eighth of the base
    // height. With base units 6 and 13, x = 40 becomes 40 * 6 / 4 = 60 and y = 16 becomes 16 * 13
    // / 8 = 26.
    rect->left = mulDiv(rect->left, units.cx, 4);
    rect->right = mulDiv(rect->right, units.cx, 4);
    rect->top = mulDiv(rect->top, units.cy, 8);
    rect->bottom = mulDiv(rect->bottom, units.cy, 8);
    return TRUE;
}

LONG GetDialogBaseUnits()
{
    const BaseUnits units = dialogFontBaseUnits();
    // Width in the low word, height in the high word: 6 and 13 pack to 13 * 65536 + 6 = 851974.
    return static_cast<LONG>(MAKELONG(static_cast<WORD>(units.cx), static_cast<WORD>(units.cy)));
}
