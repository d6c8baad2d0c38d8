// The standard controls inside a dialog: list box selection and notifications, the edit's
// lines, statics cut at their edge, and the '&' prefix of control texts.
#include "dialog_driver.h"

#include "../../platform/window/src/dialog/dialog_internal.h"

#include <gtest/gtest.h>

#include <vector>

using namespace dialogtest;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;

const DLGITEMTEMPLATE kItems[] = {
    {"LISTBOX", 10, "", kChild | LBS_NOTIFY | LBS_USETABSTOPS | LBS_NOINTEGRALHEIGHT | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 0,
     5, 5, 80, 40},
    {"EDIT", 20, "", kChild | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL | ES_AUTOHSCROLL | WS_VSCROLL | WS_BORDER | WS_TABSTOP,
     0, 90, 5, 80, 40},
    {"STATIC", 30, "", kChild | SS_CENTER, 0, 5, 50, 40, 8},
    {"BUTTON", IDOK, "OK", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 90, 50, 40, 14},
};
const DLGTEMPLATE kDialog{WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME, 0, 0, 0, 180, 70, "Controls", "MS Sans Serif", 8,
                          kItems};

struct Notifications {
    std::vector<std::pair<int, WORD>> log;
};

INT_PTR CALLBACK notifyProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    if (message == WM_COMMAND) {
        auto* n = reinterpret_cast<Notifications*>(GetWindowLongPtrA(dialog, DWLP_USER));
        n->log.emplace_back(LOWORD(wParam), HIWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

class Controls : public testing::Test {
protected:
    void SetUp() override
    {
        m_dialog = CreateDialogIndirectParamA(nullptr, &kDialog, nullptr, notifyProc, reinterpret_cast<LPARAM>(&m_notes));
        ASSERT_TRUE(m_dialog);
        pump(m_dialog);
    }
    void TearDown() override
    {
        DestroyWindow(m_dialog);
        pump();
    }
    HWND item(int id) const { return GetDlgItem(m_dialog, id); }
    LRESULT list(UINT message, WPARAM w = 0, LPARAM l = 0) { return SendMessageA(item(10), message, w, l); }

    // Clicks the middle of list entry `index`.
    void clickEntry(int index, bool twice = false)
    {
        RECT r{};
        list(LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&r));
        POINT p{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
        ClientToScreen(item(10), &p);
        zendrik::window::injectClick(p.x, p.y);
        if (twice)
            zendrik::window::injectClick(p.x, p.y);
        pump(m_dialog);
    }

    HWND m_dialog = nullptr;
    Notifications m_notes;
};

TEST_F(Controls, ListBoxKeepsItemsDataAndSelection)
{
    EXPECT_EQ(list(LB_GETCURSEL), LB_ERR);
    EXPECT_EQ(list(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Alpha\tone")), 0);
    EXPECT_EQ(list(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Beta")), 1);
    EXPECT_EQ(list(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("Gamma")), 2);
    EXPECT_EQ(list(LB_SETITEMDATA, 1, 77), TRUE);
    EXPECT_EQ(list(LB_GETITEMDATA, 1), 77);
    EXPECT_EQ(list(LB_GETITEMDATA, 0), 0);
    EXPECT_EQ(list(LB_GETITEMDATA, 9), LB_ERR);
    EXPECT_EQ(list(LB_GETCOUNT), 3);
    char text[16] = {};
    EXPECT_EQ(list(LB_GETTEXT, 0, reinterpret_cast<LPARAM>(text)), 9);
    EXPECT_STREQ(text, "Alpha\tone");
    EXPECT_EQ(list(LB_SETCURSEL, 2), 2);
    EXPECT_EQ(list(LB_GETCURSEL), 2);
    EXPECT_EQ(list(LB_SETCURSEL, static_cast<WPARAM>(-1)), LB_ERR);
    EXPECT_EQ(list(LB_GETCURSEL), LB_ERR);
    pump(m_dialog);
    EXPECT_TRUE(m_notes.log.empty()) << "a selection set by the program notifies nobody";
}

TEST_F(Controls, ListBoxNotifiesTheUsersSelectionAndDoubleClick)
{
    for (const char* entry : {"Alpha", "Beta", "Gamma"})
        list(LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(entry));
    list(LB_SETCURSEL, 0);
    clickEntry(1);
    EXPECT_EQ(list(LB_GETCURSEL), 1);
    clickEntry(2, true);
    EXPECT_EQ(list(LB_GETCURSEL), 2);
    for (int vk : {VK_UP, VK_HOME, VK_UP})  // the last one stays at the top: no change
        key(vk);
    pump(m_dialog);
    EXPECT_EQ(list(LB_GETCURSEL), 0);
    const std::vector<std::pair<int, WORD>> expected = {
        {10, LBN_SELCHANGE}, {10, LBN_SELCHANGE}, {10, LBN_DBLCLK}, {10, LBN_SELCHANGE}, {10, LBN_SELCHANGE}};
    EXPECT_EQ(m_notes.log, expected);
}

TEST_F(Controls, EditBreaksLinesOnlyAtCrLf)
{
    const std::pair<const char*, LRESULT> cases[] = {
        {"", 1}, {"one", 1}, {"one\r\ntwo", 2}, {"a\rb\nc", 1}, {"a\r\n\r\nb\r\n", 4}, {"a\n\rb", 1},
    };
    for (const auto& [text, lines] : cases) {
        SCOPED_TRACE(testing::PrintToString(std::string(text)));
        SetDlgItemTextA(m_dialog, 20, text);
        EXPECT_EQ(SendMessageA(item(20), EM_GETLINECOUNT, 0, 0), lines);
    }
}

TEST_F(Controls, EditScrollsByKeyboardWithinItsLines)
{
    std::string text;
    for (int i = 0; i < 30; ++i)
        text += "line " + std::to_string(i) + "\r\n";
    SetDlgItemTextA(m_dialog, 20, text.c_str());
    SendMessageA(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(20)), TRUE);
    key(VK_DOWN);
    key(VK_DOWN);
    pump(m_dialog);
    EXPECT_EQ(SendMessageA(item(20), EM_GETFIRSTVISIBLELINE, 0, 0), 2);
    key(VK_END);
    pump(m_dialog);
    const LRESULT last = SendMessageA(item(20), EM_GETFIRSTVISIBLELINE, 0, 0);
    EXPECT_GT(last, 20);
    key(VK_NEXT);
    pump(m_dialog);
    EXPECT_EQ(SendMessageA(item(20), EM_GETFIRSTVISIBLELINE, 0, 0), last) << "no scrolling past the end";
    EXPECT_EQ(GetScrollPos(item(20), SB_VERT), last);
}

TEST_F(Controls, TextWiderThanAStaticIsCutAtItsEdge)
{
    SetDlgItemTextA(m_dialog, 30, "A text far wider than its small static control");
    pump(m_dialog);
    const zendrik::window::Picture picture = zendrik::window::windowPicture(m_dialog);
    ASSERT_GT(picture.width, 0);
    RECT window{}, control{};
    GetWindowRect(m_dialog, &window);
    GetWindowRect(item(30), &control);
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    int inside = 0;
    for (int y = control.top; y < control.bottom; ++y) {
        for (int x = control.left; x < control.right; ++x)
            inside += zendrik::window::colourAt(picture, x - window.left, y - window.top) != face;
        // Right of the control, up to the next control, the dialog stays plain.
        for (int x = control.right; x < control.right + 20; ++x)
            EXPECT_EQ(zendrik::window::colourAt(picture, x - window.left, y - window.top), face) << x << "," << y;
    }
    EXPECT_GT(inside, 20) << "the text is drawn";
}

TEST(ControlText, PrefixesResolve)
{
    using zendrik::window::dialogs::mnemonicOf;
    using zendrik::window::dialogs::resolvePrefix;
    const struct {
        const char* text;
        const char* shown;
        int underlined;
        char mnemonic;
    } cases[] = {
        {"&Baud rate", "Baud rate", 0, 'B'},
        {"P&arity", "Parity", 1, 'A'},
        {"Pr&otokoll", "Protokoll", 2, 'O'},
        {"Save && exit", "Save & exit", -1, 0},
        {"a&&b&c", "a&bc", 3, 'C'},
        {"trailing&", "trailing", -1, 0},
        {"", "", -1, 0},
        {"\xDC" "bertragungsrate  (&Baud)", "\xDC" "bertragungsrate  (Baud)", 19, 'B'},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto resolved = resolvePrefix(c.text);
        EXPECT_EQ(resolved.shown, c.shown);
        EXPECT_EQ(resolved.underlined, c.underlined);
        EXPECT_EQ(mnemonicOf(c.text), c.mnemonic);
    }
}

}  // namespace
