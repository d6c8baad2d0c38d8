// The dialog keyboard: Tab and Shift+Tab between tab stops, arrows within a group, Enter for
// the focused push button or the default one, Escape for Cancel, and mnemonic letters.
#include "dialog/dialog_internal.h"

#include <string_view>
#include <vector>

namespace zendrik::window {
namespace {

using namespace dialogs;

// Turns keystrokes into focus moves and commands for a dialog's direct children, taken in their
// z-order. IsDialogMessageA is the entry: it asks the focused control, through its dialog code,
// which keys it wants, then handles the key here or translates and dispatches the message. The two
// GetNextDlg functions supply the wrap-around searches that Tab, the arrows and label mnemonics
// rely on. Nothing is stored between calls; the child list is rebuilt for each search.
std::vector<HWND> children(HWND dialog)
{
    std::vector<HWND> list;
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        list.push_back(child);
    return list;
}

// Needed because other controls, such as group boxes, may also report DLGC_STATIC, and the
// SS_NOPREFIX bit has this meaning only in a STATIC's style. A longer class name is cut to 15
// characters and so matches neither spelling.
bool isStaticClass(HWND control)
{
    char name[16] = {};
    GetClassNameA(control, name, sizeof name);
    return std::string_view(name) == "STATIC" || std::string_view(name) == "Static";
}

bool usable(HWND control) { return IsWindowVisible(control) && IsWindowEnabled(control); }

// Callers count on -1 for a missing control: adding 1 to it starts their search at the first
// child.
std::ptrdiff_t indexOf(const std::vector<HWND>& list, HWND control)
{
    for (std::size_t i = 0; i < list.size(); ++i) {
        if (list[i] == control)
            return static_cast<std::ptrdiff_t>(i);
    }
    return -1;
}

// Climbs from the focused window to the direct child of the dialog that contains it, since the
// searches know only direct children. Null when the focus is elsewhere or on the dialog itself.
HWND focusIn(HWND dialog)
{
    HWND focus = GetFocus();
    while (focus && GetParent(focus) != dialog)
        focus = GetParent(focus);
    return focus;
}

void sendCommand(HWND dialog, int id, HWND control)
{
    SendMessageA(dialog, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), BN_CLICKED), reinterpret_cast<LPARAM>(control));
}

void pressEnter(HWND dialog, HWND focus)
{
    int id = 0;
    HWND control = nullptr;
    if (focus && isPushButton(focus)) {
        id = GetDlgCtrlID(focus);
        control = focus;
    } else {
        const LRESULT defaultId = SendMessageA(dialog, DM_GETDEFID, 0, 0);
        // DM_GETDEFID packs the id in the low word and DC_HASDEFID in the high word; without that
        // mark IDOK is used. The command goes out even when no control has the id, with a null
        // handle.
        id = HIWORD(static_cast<WPARAM>(defaultId)) == DC_HASDEFID ? LOWORD(static_cast<WPARAM>(defaultId)) : IDOK;
        control = GetDlgItem(dialog, id);
    }
    if (control && !IsWindowEnabled(control)) {
        MessageBeep(0);
        return;
    }
    sendCommand(dialog, id, control);
}

// The dialog receives IDCANCEL even without a Cancel button; only a disabled one stops it, with a
// beep.
void pressEscape(HWND dialog)
{
    HWND cancel = GetDlgItem(dialog, IDCANCEL);
    if (cancel && !IsWindowEnabled(cancel)) {
        MessageBeep(0);
        return;
    }
    sendCommand(dialog, IDCANCEL, cancel);
}

// Reports the arrow as consumed even when there is nowhere to go, so it is not dispatched to the
// control as well. An automatic radio button is clicked after it gets the focus, so the check
// follows the arrows.
bool moveInGroup(HWND dialog, HWND focus, bool previous)
{
    HWND next = GetNextDlgGroupItem(dialog, focus, previous);
    if (!next || next == focus)
        return true;
    setDialogFocus(dialog, next);
    if (isAutoRadio(next))
        SendMessageA(next, BM_CLICK, 0, 0);
    return true;
}

// The control a label's mnemonic leads to: the next one that is not a label, and within a
// radio group the checked button.
HWND labelTarget(HWND dialog, HWND label)
{
    const std::vector<HWND> list = children(dialog);
    // For a label not in the list, -1 + 1 wraps to 0 and the search covers all the children.
    for (std::size_t i = static_cast<std::size_t>(indexOf(list, label)) + 1; i < list.size(); ++i) {
        HWND candidate = list[i];
        if (!usable(candidate) || (dialogCode(candidate) & DLGC_STATIC))
            continue;
        if (dialogCode(candidate) & DLGC_RADIOBUTTON) {
            HWND member = candidate;
            // Goes once round the group from the candidate. With no button checked it comes back
            // to the candidate, which is then the answer.
            do {
                if (SendMessageA(member, BM_GETCHECK, 0, 0) == BST_CHECKED)
                    return member;
                member = GetNextDlgGroupItem(dialog, member, FALSE);
            } while (member && member != candidate);
        }
        return candidate;
    }
    return nullptr;
}

bool pressMnemonic(HWND dialog, char letter)
{
    letter = foldUpper(letter);
    const std::vector<HWND> list = children(dialog);
    if (list.empty() || letter == 0)
        return false;
    const std::ptrdiff_t start = indexOf(list, focusIn(dialog));
    for (std::size_t step = 1; step <= list.size(); ++step) {
        // Begins after the focused child and ends on it: with four children and the focus at index
        // 2 the order is 3, 0, 1, 2. With no focus, start is -1 and the order is 0 to 3. Repeated
        // presses thus cycle through controls sharing a letter.
        HWND control = list[static_cast<std::size_t>(start + static_cast<std::ptrdiff_t>(step)) % list.size()];
        const LRESULT code = dialogCode(control);
        // A static passes even when it is not usable, because it only points to a target, which
        // labelTarget checks itself.
        if (!usable(control) && !(code & DLGC_STATIC))
            continue;
        if ((code & DLGC_STATIC) && isStaticClass(control) && (styleOf(control) & SS_NOPREFIX))
            continue;
        if (mnemonicOf(windowText(control)) != letter)
            continue;
        if (code & DLGC_STATIC) {
            if (HWND target = labelTarget(dialog, control))
                setDialogFocus(dialog, target);
        } else if (code & (DLGC_DEFPUSHBUTTON | DLGC_UNDEFPUSHBUTTON)) {
            // A push button gets its command without taking the focus; other buttons are focused
            // and then clicked.
            sendCommand(dialog, GetDlgCtrlID(control), control);
        } else {
            setDialogFocus(dialog, control);
            if (code & DLGC_BUTTON)
                SendMessageA(control, BM_CLICK, 0, 0);
        }
        return true;
    }
    return false;
}

bool handleKeyDown(HWND dialog, MSG* msg)
{
    HWND focus = focusIn(dialog);
    // The message goes along with the query, so a control can claim one key and leave the rest.
    // False from here means the key is dispatched to it.
    const LRESULT code = dialogCode(focus, msg);
    if (code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE))
        return false;
    switch (static_cast<int>(msg->wParam)) {
    case VK_TAB:
        if (code & DLGC_WANTTAB)
            return false;
        if (HWND next = GetNextDlgTabItem(dialog, focus, GetKeyState(VK_SHIFT) < 0))
            setDialogFocus(dialog, next);
        return true;
    case VK_LEFT:
    case VK_UP:
    case VK_RIGHT:
    case VK_DOWN:
        if ((code & DLGC_WANTARROWS) || !focus)
            return false;
        return moveInGroup(dialog, focus, msg->wParam == static_cast<WPARAM>(VK_LEFT) ||
                                              msg->wParam == static_cast<WPARAM>(VK_UP));
    case VK_RETURN:
        pressEnter(dialog, focus);
        return true;
    case VK_ESCAPE:
        pressEscape(dialog);
        return true;
    default:
        return false;
    }
}

}  // namespace
}  // namespace zendrik::window

using namespace zendrik::window;
using namespace zendrik::window::dialogs;

HWND GetNextDlgTabItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<HWND> list = children(dialog);
    if (list.empty())
        return nullptr;
    const auto count = static_cast<std::ptrdiff_t>(list.size());
    std::ptrdiff_t start = indexOf(list, control);
    // Without a known control, the first step must land on an end of the list: index 0 going
    // forward, the last index going back.
    if (start < 0)
        start = previous ? 0 : count - 1;
    for (std::ptrdiff_t step = 1; step <= count; ++step) {
        // The added count keeps the index from going negative: in a list of three, one step back
        // from 0 is -1, then 2. The last step tests the starting control itself.
        const std::ptrdiff_t i = ((previous ? start - step : start + step) % count + count) % count;
        if ((styleOf(list[static_cast<std::size_t>(i)]) & WS_TABSTOP) && usable(list[static_cast<std::size_t>(i)]))
            return list[static_cast<std::size_t>(i)];
    }
    return control;
}

HWND GetNextDlgGroupItem(HWND dialog, HWND control, BOOL previous)
{
    const std::vector<HWND> list = children(dialog);
    const std::ptrdiff_t at = indexOf(list, control);
    if (at < 0)
        return nullptr;
    std::ptrdiff_t first = at;
    while (first > 0 && !startsGroup(list[static_cast<std::size_t>(first)]))
        --first;
    std::ptrdiff_t end = at + 1;
    while (end < static_cast<std::ptrdiff_t>(list.size()) && !startsGroup(list[static_cast<std::size_t>(end)]))
        ++end;
    const std::ptrdiff_t size = end - first;
    for (std::ptrdiff_t step = 1; step < size; ++step) {
        // Wraps inside the group only. For a group at indexes 2 to 4, forward from 4 gives (2 + 1
        // + 3) % 3 = 0, which is index 2.
        const std::ptrdiff_t offset = ((at - first) + (previous ? -step : step) + size) % size;
        HWND candidate = list[static_cast<std::size_t>(first + offset)];
        if (usable(candidate))
            return candidate;
    }
    return control;
}

BOOL IsDialogMessageA(HWND dialog, MSG* msg)
{
    if (!dialog || !msg || !IsWindow(dialog) || (msg->hwnd != dialog && !IsChild(dialog, msg->hwnd)))
        return FALSE;
    switch (msg->message) {
    case WM_KEYDOWN:
        if (handleKeyDown(dialog, msg))
            return TRUE;
        break;
    case WM_SYSCHAR:
        // No dialog code is asked for here, so Alt with a letter works even while an edit control
        // has the focus.
        if (pressMnemonic(dialog, static_cast<char>(msg->wParam)))
            return TRUE;
        break;
    case WM_CHAR: {
        const char c = static_cast<char>(msg->wParam);
        const LRESULT code = dialogCode(focusIn(dialog), msg);
        // A plain letter acts as a mnemonic only if the focused control does not want characters;
        // otherwise typing in an edit would jump about the dialog.
        if (c == '\t' || c == '\r' || c == 0x1B) {
            if (!(code & (DLGC_WANTALLKEYS | DLGC_WANTMESSAGE | DLGC_WANTTAB)))
                return TRUE;  // their key went to the dialog already
        } else if (!(code & (DLGC_WANTCHARS | DLGC_WANTALLKEYS | DLGC_WANTMESSAGE)) && pressMnemonic(dialog, c)) {
            return TRUE;
        }
        break;
    }
    default:
        break;
    }
    // The message is dispatched here, so a caller that gets TRUE must not dispatch it again.
    TranslateMessage(msg);
    DispatchMessageA(msg);
    return TRUE;
}
