// MessageBoxA: a modal dialog laid out around its text, with the stock icon of its type.
#include "dialog/dialog_internal.h"

#include <algorithm>
#include <string>
#include <vector>

namespace zendrik::window {
namespace {

using namespace dialogs;

struct Button {
    int id;
    const char* text;
};

std::vector<Button> buttonsFor(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, "OK"}, {IDCANCEL, "Cancel"}};
    case MB_YESNO: return {{IDYES, "&Yes"}, {IDNO, "&No"}};
    default: return {{IDOK, "OK"}};
    }
}

const char* iconNameFor(UINT type)
{
    switch (type & MB_ICONMASK) {
    case MB_ICONHAND: return "#32513";
    case MB_ICONQUESTION: return "#32514";
    case MB_ICONEXCLAMATION: return "#32515";
    case MB_ICONASTERISK: return "#32516";
    default: return nullptr;
    }
}

SIZE textExtent(const std::string& text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, dialogFont());
    const SIZE extent = measureControlText(dc, text, false);
    SelectObject(dc, old);
    DeleteDC(dc);
    return extent;
}

INT_PTR messageBoxProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    if (message == WM_INITDIALOG) {
        MessageBeep(0);
        return TRUE;
    }
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) {
        const int id = LOWORD(wParam);
        // Escape and the close box arrive as IDCANCEL; a box without a Cancel button answers
        // them with its only button, as the platform does for MB_OK.
        if (id == IDCANCEL && !GetDlgItem(dialog, IDCANCEL)) {
            if (GetDlgItem(dialog, IDOK))
                EndDialog(dialog, IDOK);
            return TRUE;
        }
        EndDialog(dialog, id);
        return TRUE;
    }
    return FALSE;
}

}  // namespace
}  // namespace zendrik::window

using namespace zendrik::window;
using namespace zendrik::window::dialogs;

int MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type)
{
    const BaseUnits units = dialogFontBaseUnits();
    const auto toDluX = [&](int pixels) { return static_cast<SHORT>((pixels * 4 + units.cx - 1) / units.cx); };
    const auto toDluY = [&](int pixels) { return static_cast<SHORT>((pixels * 8 + units.cy - 1) / units.cy); };

    const std::string message = text ? text : "";
    const SIZE extent = textExtent(message);
    const char* icon = iconNameFor(type);
    const std::vector<Button> buttons = buttonsFor(type);

    const SHORT margin = 10;
    const SHORT iconSize = toDluX(GetSystemMetrics(SM_CXICON) > 0 ? GetSystemMetrics(SM_CXICON) : 32);
    const SHORT textX = static_cast<SHORT>(icon ? margin + iconSize + 8 : margin);
    const SHORT textWidth = std::max<SHORT>(toDluX(extent.cx) + 2, 20);
    const SHORT textHeight = std::max<SHORT>(toDluY(extent.cy), 8);
    const SHORT buttonWidth = 50;
    const SHORT buttonHeight = 14;
    const SHORT buttonGap = 6;
    const auto buttonCount = static_cast<SHORT>(buttons.size());
    const SHORT buttonsWidth = static_cast<SHORT>(buttonCount * buttonWidth + (buttonCount - 1) * buttonGap);
    const SHORT contentHeight = std::max<SHORT>(textHeight, icon ? toDluY(GetSystemMetrics(SM_CYICON)) : 0);
    const SHORT width = std::max<SHORT>(static_cast<SHORT>(textX + textWidth + margin),
                                        static_cast<SHORT>(buttonsWidth + 2 * margin));
    const SHORT buttonY = static_cast<SHORT>(margin + contentHeight + 10);
    const SHORT height = static_cast<SHORT>(buttonY + buttonHeight + 7);

    std::vector<DLGITEMTEMPLATE> items;
    const SHORT textY = static_cast<SHORT>(margin + (contentHeight - textHeight) / 2);
    items.push_back({"STATIC", 0xFFFF, message.c_str(), WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX | WS_GROUP, 0,
                     textX, textY, textWidth, textHeight});
    if (icon)
        items.push_back({"STATIC", 20, icon, WS_CHILD | WS_VISIBLE | SS_ICON, 0, margin, margin, iconSize, iconSize});
    SHORT x = static_cast<SHORT>((width - buttonsWidth) / 2);
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        const DWORD style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | (i == 0 ? BS_DEFPUSHBUTTON | WS_GROUP : BS_PUSHBUTTON);
        items.push_back({"BUTTON", buttons[i].id, buttons[i].text, style, 0, x, buttonY, buttonWidth, buttonHeight});
        x = static_cast<SHORT>(x + buttonWidth + buttonGap);
    }
    const DLGTEMPLATE dialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER | DS_SETFONT, 0, 0, 0,
                             width, height, caption ? caption : "Error", "MS Sans Serif", 8, items};
    const INT_PTR result = DialogBoxIndirectParamA(nullptr, &dialog, owner, messageBoxProc, 0);
    return result < 0 ? 0 : static_cast<int>(result);
}
