// The dialog manager on the headless desktop, driven by injected input: focus, the dialog
// keys, radio groups, the close box, modal loops and the end of a dialog, layout in pixels.
#include "dialog_driver.h"

#include <gtest/gtest.h>

#include <thread>
#include <vector>

using namespace dialogtest;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;

// A small dialog with two radio groups, a label with a mnemonic, and OK and Cancel. With
// `buttonsStartGroup` false the second radio group runs on over the two push buttons.
struct Sample {
    std::vector<DLGITEMTEMPLATE> items;
    DLGTEMPLATE dialog;

    explicit Sample(bool buttonsStartGroup, DWORD style = WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME)
    {
        const DWORD group = buttonsStartGroup ? WS_GROUP : 0;
        items = {
            {"BUTTON", -1, "&Speed", kChild | BS_GROUPBOX | WS_GROUP, 0, 5, 5, 90, 40},
            {"BUTTON", 100, "Slow", kRadio | WS_GROUP, 0, 10, 15, 40, 10},
            {"BUTTON", 101, "Fast", kRadio, 0, 10, 28, 40, 10},
            {"BUTTON", -1, "&Port", kChild | BS_GROUPBOX | WS_GROUP, 0, 5, 50, 90, 40},
            {"BUTTON", 200, "COM1", kRadio | WS_GROUP, 0, 10, 60, 40, 10},
            {"BUTTON", 201, "COM2", kRadio, 0, 10, 73, 40, 10},
            {"BUTTON", IDOK, "OK", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP | group, 0, 110, 10, 50, 14},
            {"BUTTON", IDCANCEL, "&Cancel", kChild | BS_PUSHBUTTON | WS_TABSTOP | group, 0, 110, 30, 50, 14},
            {"LISTBOX", 300, "", kChild | LBS_NOTIFY | WS_BORDER | WS_VSCROLL | WS_TABSTOP | LBS_NOINTEGRALHEIGHT, 0, 110, 50, 50, 40},
        };
        dialog = {style, 0, 0, 0, 170, 100, "Sample", "MS Sans Serif", 8, items};
    }
};

// What a dialog procedure saw: the WM_COMMAND ids and codes in order.
struct Log {
    std::vector<int> commands;
    std::vector<WORD> codes;
    bool endOnCommand = false;
};

INT_PTR CALLBACK recordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        return TRUE;
    }
    auto* log = reinterpret_cast<Log*>(GetWindowLongPtrA(dialog, DWLP_USER));
    if (!log)
        return FALSE;
    if (message == WM_COMMAND) {
        log->commands.push_back(LOWORD(wParam));
        log->codes.push_back(HIWORD(wParam));
        if (log->endOnCommand && (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL))
            EndDialog(dialog, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

class DialogManager : public testing::Test {
protected:
    void TearDown() override
    {
        if (m_dialog && IsWindow(m_dialog))
            DestroyWindow(m_dialog);
        pump();
    }

    HWND open(const DLGTEMPLATE& dialog)
    {
        m_dialog = CreateDialogIndirectParamA(nullptr, &dialog, nullptr, recordingProc, reinterpret_cast<LPARAM>(&m_log));
        pump(m_dialog);
        return m_dialog;
    }

    HWND item(int id) const { return GetDlgItem(m_dialog, id); }

    HWND m_dialog = nullptr;
    Log m_log;
};

TEST_F(DialogManager, FocusStartsOnTheFirstTabStopAndTabWalksTheTabStops)
{
    Sample sample(true);
    ASSERT_TRUE(open(sample.dialog));
    EXPECT_EQ(GetFocus(), item(IDOK));
    const std::pair<bool, int> steps[] = {{false, IDCANCEL}, {false, 300}, {false, IDOK}, {true, 300}, {true, IDCANCEL}};
    for (const auto& [shift, expected] : steps) {
        SCOPED_TRACE(expected);
        shift ? shiftKey(VK_TAB) : key(VK_TAB);
        pump(m_dialog);
        EXPECT_EQ(GetFocus(), item(expected));
    }
}

TEST_F(DialogManager, EnterEscapeAndTheCloseBoxBecomeCommands)
{
    struct Case {
        const char* name;
        int focus;  // control that has the focus first (0: leave it)
        std::function<void(HWND)> act;
        int command;
    };
    const Case cases[] = {
        {"Enter on the default button", IDOK, [](HWND) { key(VK_RETURN); }, IDOK},
        {"Enter on a focused push button", IDCANCEL, [](HWND) { key(VK_RETURN); }, IDCANCEL},
        {"Enter on a radio button", 101, [](HWND) { key(VK_RETURN); }, IDOK},
        {"Escape", 101, [](HWND) { key(VK_ESCAPE); }, IDCANCEL},
        {"Close box", 0, [](HWND d) { ASSERT_TRUE(clickCloseBox(d)); }, IDCANCEL},
        {"Space on a push button", IDCANCEL, [](HWND) { key(VK_SPACE); }, IDCANCEL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Sample sample(true);
        Log log;
        HWND dialog = CreateDialogIndirectParamA(nullptr, &sample.dialog, nullptr, recordingProc, reinterpret_cast<LPARAM>(&log));
        ASSERT_TRUE(dialog);
        pump(dialog);
        if (c.focus)
            SendMessageA(dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(GetDlgItem(dialog, c.focus)), TRUE);
        c.act(dialog);
        pump(dialog);
        EXPECT_EQ(log.commands, std::vector<int>{c.command});
        EXPECT_EQ(log.codes, std::vector<WORD>{BN_CLICKED});
        DestroyWindow(dialog);
        pump();
    }
}

// The close box sends its Cancel: the command has been handled before WM_CLOSE returns,
// with nothing left in the queue for a later dispatch.
TEST_F(DialogManager, TheCloseBoxSendsCancelWhileWmCloseIsHandled)
{
    Sample sample(true);
    ASSERT_TRUE(open(sample.dialog));
    SendMessageA(m_dialog, WM_CLOSE, 0, 0);
    EXPECT_EQ(m_log.commands, std::vector<int>{IDCANCEL});
    pump(m_dialog);
    EXPECT_EQ(m_log.commands, std::vector<int>{IDCANCEL});
}

TEST_F(DialogManager, ArrowsMoveWithinTheGroupAsItsGroupStylesBoundIt)
{
    for (bool buttonsStartGroup : {true, false}) {
        SCOPED_TRACE(buttonsStartGroup ? "push buttons start a group" : "group runs on over the push buttons");
        Sample sample(buttonsStartGroup);
        Log log;
        HWND dialog = CreateDialogIndirectParamA(nullptr, &sample.dialog, nullptr, recordingProc, reinterpret_cast<LPARAM>(&log));
        ASSERT_TRUE(dialog);
        pump(dialog);
        ASSERT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
        key(VK_UP);
        pump(dialog);
        if (buttonsStartGroup) {
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
            EXPECT_FALSE(checked(dialog, 201));
        } else {
            // Up from OK reaches the last radio button of the group and checks it.
            EXPECT_EQ(GetFocus(), GetDlgItem(dialog, 201));
            EXPECT_TRUE(checked(dialog, 201));
        }
        DestroyWindow(dialog);
        pump();
    }
}

TEST_F(DialogManager, ArrowsCheckRadioButtonsAndStopAtTheirGroup)
{
    Sample sample(true);
    ASSERT_TRUE(open(sample.dialog));
    CheckRadioButton(m_dialog, 100, 101, 100);
    CheckRadioButton(m_dialog, 200, 201, 200);
    SendMessageA(m_dialog, WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(item(100)), TRUE);
    key(VK_DOWN);
    pump(m_dialog);
    EXPECT_EQ(GetFocus(), item(101));
    EXPECT_FALSE(checked(m_dialog, 100));
    EXPECT_TRUE(checked(m_dialog, 101));
    key(VK_DOWN);  // wraps within the group, never into the port group
    pump(m_dialog);
    EXPECT_EQ(GetFocus(), item(100));
    EXPECT_TRUE(checked(m_dialog, 100));
    EXPECT_TRUE(checked(m_dialog, 200));
    EXPECT_FALSE(checked(m_dialog, 201));
}

TEST_F(DialogManager, MnemonicsMoveToTheLabelledGroupOrPressTheButton)
{
    Sample sample(true);
    ASSERT_TRUE(open(sample.dialog));
    CheckRadioButton(m_dialog, 200, 201, 201);
    altKey('P');
    pump(m_dialog);
    EXPECT_EQ(GetFocus(), item(201)) << "the checked button of the labelled group";
    EXPECT_TRUE(m_log.commands.empty());
    altKey('C');
    pump(m_dialog);
    EXPECT_EQ(m_log.commands, std::vector<int>{IDCANCEL});
}

TEST_F(DialogManager, ClicksCheckOneAutomaticRadioButtonPerGroup)
{
    Sample sample(true);
    ASSERT_TRUE(open(sample.dialog));
    CheckRadioButton(m_dialog, 200, 201, 200);
    click(item(100));
    pump(m_dialog);
    click(item(101));
    pump(m_dialog);
    EXPECT_FALSE(checked(m_dialog, 100));
    EXPECT_TRUE(checked(m_dialog, 101));
    EXPECT_TRUE(checked(m_dialog, 200)) << "another group is untouched";
    EXPECT_EQ(m_log.commands, (std::vector<int>{100, 101}));
}

TEST_F(DialogManager, WithoutDialogKeysInTheLoopEscapeAndEnterDoNothing)
{
    Sample sample(true);
    ASSERT_TRUE(open(sample.dialog));
    key(VK_ESCAPE);
    key(VK_RETURN);
    pump();  // a plain loop, as a script's
    EXPECT_TRUE(m_log.commands.empty());
    EXPECT_TRUE(IsWindowVisible(m_dialog));
}

TEST_F(DialogManager, ControlsStandAtTheirTemplateRectanglesTimesTheBaseUnits)
{
    Sample sample(true);
    ASSERT_TRUE(open(sample.dialog));
    const LONG units = GetDialogBaseUnits();
    const int cx = LOWORD(static_cast<DWORD>(units));
    const int cy = HIWORD(static_cast<DWORD>(units));
    EXPECT_GE(cx, 5);
    EXPECT_GE(cy, 12);
    HWND control = GetWindow(m_dialog, GW_CHILD);
    for (const DLGITEMTEMPLATE& t : sample.items) {
        SCOPED_TRACE(t.text);
        ASSERT_TRUE(control);
        RECT r{};
        GetWindowRect(control, &r);
        POINT origin{0, 0};
        ClientToScreen(m_dialog, &origin);
        EXPECT_EQ(r.left - origin.x, zendrik::window::mulDiv(t.x, cx, 4));
        EXPECT_EQ(r.top - origin.y, zendrik::window::mulDiv(t.y, cy, 8));
        EXPECT_EQ(r.right - r.left, zendrik::window::mulDiv(t.cx, cx, 4));
        EXPECT_EQ(r.bottom - r.top, zendrik::window::mulDiv(t.cy, cy, 8));
        control = GetWindow(control, GW_HWNDNEXT);
    }
    RECT client{};
    GetClientRect(m_dialog, &client);
    EXPECT_EQ(client.right, zendrik::window::mulDiv(170, cx, 4));
    EXPECT_EQ(client.bottom, zendrik::window::mulDiv(100, cy, 8));
    RECT frame{};
    GetWindowRect(m_dialog, &frame);
    EXPECT_EQ(frame.left, 0);
    EXPECT_EQ(frame.top, 0);
}

TEST_F(DialogManager, CentreStyleCentresOnTheScreen)
{
    Sample sample(true, WS_POPUP | WS_VISIBLE | WS_CAPTION | DS_MODALFRAME | DS_CENTER);
    ASSERT_TRUE(open(sample.dialog));
    RECT r{};
    GetWindowRect(m_dialog, &r);
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
}

TEST_F(DialogManager, EndDialogHidesAModelessDialogAndKeepsItsWindow)
{
    Sample sample(true);
    ASSERT_TRUE(open(sample.dialog));
    EXPECT_TRUE(EndDialog(m_dialog, IDCANCEL));
    pump(m_dialog);
    EXPECT_TRUE(IsWindow(m_dialog));
    EXPECT_FALSE(IsWindowVisible(m_dialog));
}

// A modal loop and a modeless box on one thread: the box's Cancel hides the box and leaves
// the modal dialog running; OK then ends the modal dialog with its own result.
TEST_F(DialogManager, EndingABoxDoesNotEndAModalDialogOnTheSameThread)
{
    Sample boxTemplate(true, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME);
    boxTemplate.dialog.caption = "Box";
    boxTemplate.dialog.x = 200;
    Log boxLog;
    boxLog.endOnCommand = true;
    HWND box = CreateDialogIndirectParamA(nullptr, &boxTemplate.dialog, nullptr, recordingProc, reinterpret_cast<LPARAM>(&boxLog));
    ASSERT_TRUE(box);
    pump(box);

    Sample modalTemplate(true);
    modalTemplate.dialog.caption = "Modal";
    Log modalLog;
    modalLog.endOnCommand = true;
    bool modalStillShownAfterBoxCancel = false;
    std::thread user([&] {
        HWND modal = waitForWindow("Modal");
        if (!modal)
            return;
        click(GetDlgItem(box, IDCANCEL));
        waitUntil([&] { return !IsWindowVisible(box); });
        // Answered once the modal loop is back for its next message after the Cancel (or at
        // once with 0 when that Cancel ended it and the dialog is gone).
        SendMessageA(modal, WM_NULL, 0, 0);
        modalStillShownAfterBoxCancel = IsWindowVisible(modal) != FALSE;
        click(GetDlgItem(modal, IDOK));
    });
    const INT_PTR result = DialogBoxIndirectParamA(nullptr, &modalTemplate.dialog, nullptr, recordingProc,
                                                   reinterpret_cast<LPARAM>(&modalLog));
    user.join();
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(modalStillShownAfterBoxCancel);
    EXPECT_EQ(boxLog.commands, std::vector<int>{IDCANCEL});
    EXPECT_TRUE(IsWindow(box));
    EXPECT_FALSE(IsWindowVisible(box));
    DestroyWindow(box);
}

TEST_F(DialogManager, AModalDialogEndedInItsInitialisationReturnsAtOnce)
{
    Sample sample(true);
    const INT_PTR result = DialogBoxIndirectParamA(
        nullptr, &sample.dialog, nullptr,
        [](HWND dialog, UINT message, WPARAM, LPARAM) -> INT_PTR {
            if (message == WM_INITDIALOG)
                EndDialog(dialog, 42);
            return message == WM_INITDIALOG;
        },
        0);
    EXPECT_EQ(result, 42);
}

TEST_F(DialogManager, DialogItemHelpers)
{
    Sample sample(true);
    ASSERT_TRUE(open(sample.dialog));
    EXPECT_TRUE(SetDlgItemTextA(m_dialog, IDCANCEL, "Abbrechen"));
    char text[32] = {};
    EXPECT_EQ(GetDlgItemTextA(m_dialog, IDCANCEL, text, sizeof text), 9u);
    EXPECT_STREQ(text, "Abbrechen");
    EXPECT_EQ(GetDlgItemTextA(m_dialog, 999, text, sizeof text), 0u);
    EXPECT_STREQ(text, "");
    EXPECT_TRUE(CheckDlgButton(m_dialog, 101, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, 101), BST_CHECKED);
    EXPECT_TRUE(CheckRadioButton(m_dialog, 100, 101, 100));
    EXPECT_EQ(IsDlgButtonChecked(m_dialog, 101), BST_UNCHECKED);
    EXPECT_EQ(SendDlgItemMessageA(m_dialog, 100, BM_GETCHECK, 0, 0), static_cast<LRESULT>(BST_CHECKED));
    EXPECT_EQ(SendMessageA(m_dialog, DM_GETDEFID, 0, 0), MAKELRESULT(IDOK, DC_HASDEFID));
    EXPECT_TRUE(SetDlgItemInt(m_dialog, IDCANCEL, static_cast<UINT>(-12), TRUE));
    BOOL translated = FALSE;
    EXPECT_EQ(static_cast<int>(GetDlgItemInt(m_dialog, IDCANCEL, &translated, TRUE)), -12);
    EXPECT_TRUE(translated);
}

}  // namespace
