// The script message boxes on the headless desktop: opened by their owner's calls, clicked
// and closed by a user through injected input, and pumped by a plain message loop as a
// script's ControlToWindows does (no dialog keys).
#include "msgbox_dlg.h"
#include "parameter_dlg.h"
#include "resource_ids.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <string>

using namespace dialogtest;

namespace {

std::string itemText(CDialog& box, int id)
{
    char text[256] = {};
    GetDlgItemTextA(box.GetSafeHwnd(), id, text, sizeof text);
    return text;
}

std::string caption(CDialog& box)
{
    char text[256] = {};
    GetWindowTextA(box.GetSafeHwnd(), text, sizeof text);
    return text;
}

bool shown(CDialog& box) { return box.GetSafeHwnd() && IsWindowVisible(box.GetSafeHwnd()); }

// The user clicks a control of the box; the script's loop dispatches what arrives.
void userClicks(CDialog& box, int id)
{
    click(GetDlgItem(box.GetSafeHwnd(), id));
    pump();
}

void userClosesWithTheCloseBox(CDialog& box)
{
    ASSERT_TRUE(clickCloseBox(box.GetSafeHwnd()));
    pump();
}

TEST(MsgBox, OpenShowsTheTextsAndAnEmptySecondLine)
{
    CMsgBoxDlg box;
    ASSERT_TRUE(box.Open("Waiting for the device", "Stop", "Script"));
    pump();
    EXPECT_TRUE(shown(box));
    EXPECT_EQ(itemText(box, IDC_MSGBOX_MESSAGE), "Waiting for the device");
    EXPECT_EQ(itemText(box, IDC_MSGBOX_TEXT), "");
    EXPECT_EQ(itemText(box, IDCANCEL), "Stop");
    EXPECT_EQ(caption(box), "Script");
    EXPECT_EQ(GetFocus(), GetDlgItem(box.GetSafeHwnd(), IDCANCEL)) << "the first tab stop";
    RECT r{};
    GetWindowRect(box.GetSafeHwnd(), &r);
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    box.SetText("Line two, at once");
    pump();
    EXPECT_EQ(itemText(box, IDC_MSGBOX_TEXT), "Line two, at once");
    uitest::savePicture(box.GetSafeHwnd(), "message_box");
    box.DestroyWindow();
}

// Cancel and the close box both hide the box, keep its window and report the press once.
TEST(MsgBox, CancelHidesTheBoxAndIsReportedOnce)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel button");
        CMsgBoxDlg box;
        ASSERT_TRUE(box.Open("Message", "Cancel", "Box"));
        pump();
        EXPECT_FALSE(box.TakeCancelPressed());
        if (closeBox)
            userClosesWithTheCloseBox(box);
        else
            userClicks(box, IDCANCEL);
        EXPECT_TRUE(box.TakeCancelPressed());
        EXPECT_FALSE(box.TakeCancelPressed());
        EXPECT_TRUE(IsWindow(box.GetSafeHwnd()));
        EXPECT_FALSE(IsWindowVisible(box.GetSafeHwnd()));
        box.SetText("hidden but changed");  // sets the text of the invisible window
        EXPECT_EQ(itemText(box, IDC_MSGBOX_TEXT), "hidden but changed");
        box.DestroyWindow();
        EXPECT_EQ(box.GetSafeHwnd(), nullptr);
    }
}

TEST(MsgBox, AnUnreadCancelIsForgottenByTheNextOpenAndTheSecondLineIsEmptyAgain)
{
    CMsgBoxDlg box;
    ASSERT_TRUE(box.Open("Message", "Cancel", "Box"));
    box.SetText("second line");
    pump();
    userClicks(box, IDCANCEL);
    box.DestroyWindow();
    ASSERT_TRUE(box.Open("Message", "Cancel", "Box"));
    pump();
    EXPECT_FALSE(box.TakeCancelPressed());
    EXPECT_EQ(itemText(box, IDC_MSGBOX_TEXT), "");
    box.SetText("");  // and SetText without a window does nothing
    box.DestroyWindow();
    box.SetText("no window");
    EXPECT_EQ(box.GetSafeHwnd(), nullptr);
}

TEST(MsgBox, EscapeAndEnterDoNothingInAScriptsLoop)
{
    CMsgBoxDlg box;
    ASSERT_TRUE(box.Open("Message", "Cancel", "Box"));
    pump();
    key(VK_ESCAPE);
    key(VK_RETURN);
    pump();
    EXPECT_FALSE(box.TakeCancelPressed());
    EXPECT_TRUE(shown(box));
}

TEST(MsgBox, DestroyingTheOwnerRemovesAShownOrHiddenWindow)
{
    for (bool hidden : {false, true}) {
        HWND window = nullptr;
        {
            CMsgBoxDlg box;
            ASSERT_TRUE(box.Open("Message", "Cancel", "Box"));
            pump();
            if (hidden)
                userClicks(box, IDCANCEL);
            window = box.GetSafeHwnd();
            EXPECT_TRUE(IsWindow(window));
        }
        EXPECT_FALSE(IsWindow(window));
    }
}

TEST(ExtMsgBox, OpenShowsTheTextsCentredAndFocusesTheDefaultButton)
{
    CExtMsgBoxDlg box;
    ASSERT_TRUE(box.Open("First line", "Second line", "Cancel", "Retry", "Two buttons"));
    pump();
    EXPECT_TRUE(shown(box));
    EXPECT_EQ(itemText(box, IDC_EXTMSGBOX_TEXT1), "First line");
    EXPECT_EQ(itemText(box, IDC_EXTMSGBOX_TEXT2), "Second line");
    EXPECT_EQ(itemText(box, IDCANCEL), "Cancel");
    EXPECT_EQ(itemText(box, IDC_EXTMSGBOX_DEFBUTTON), "Retry");
    EXPECT_EQ(caption(box), "Two buttons");
    EXPECT_EQ(GetFocus(), GetDlgItem(box.GetSafeHwnd(), IDC_EXTMSGBOX_DEFBUTTON));
    // The template stands at 0, 0 without a centring style; the class library centres it.
    RECT r{};
    GetWindowRect(box.GetSafeHwnd(), &r);
    EXPECT_NEAR((r.left + r.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
    EXPECT_NEAR((r.top + r.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);
    uitest::savePicture(box.GetSafeHwnd(), "two_button_box");
    box.DestroyWindow();
}

TEST(ExtMsgBox, DefaultClicksLatchOnceAndTheBoxStays)
{
    CExtMsgBoxDlg box;
    ASSERT_TRUE(box.Open("a", "b", "Cancel", "Go", "Box"));
    pump();
    for (int i = 0; i < 3; ++i)
        userClicks(box, IDC_EXTMSGBOX_DEFBUTTON);
    EXPECT_TRUE(box.TakeDefPressed());
    EXPECT_FALSE(box.TakeDefPressed());
    EXPECT_FALSE(box.TakeCancelPressed());
    EXPECT_TRUE(shown(box));
    box.DestroyWindow();
}

TEST(ExtMsgBox, AnUnreadDefaultClickSurvivesCloseAndReopen)
{
    CExtMsgBoxDlg box;
    ASSERT_TRUE(box.Open("a", "b", "Cancel", "Go", "Box"));
    pump();
    userClicks(box, IDC_EXTMSGBOX_DEFBUTTON);
    box.DestroyWindow();
    ASSERT_TRUE(box.Open("a", "b", "Cancel", "Go", "Box"));
    pump();
    EXPECT_TRUE(box.TakeDefPressed());
    box.DestroyWindow();
}

TEST(ExtMsgBox, EmptyTextsLeaveBlanksAndCancelStillWorks)
{
    for (bool closeBox : {false, true}) {
        SCOPED_TRACE(closeBox ? "close box" : "Cancel button");
        CExtMsgBoxDlg box;
        ASSERT_TRUE(box.Open("Only the first", "", "", "Go", "Box"));
        pump();
        EXPECT_EQ(itemText(box, IDC_EXTMSGBOX_TEXT2), "");
        EXPECT_EQ(itemText(box, IDCANCEL), "");
        if (closeBox)
            userClosesWithTheCloseBox(box);
        else
            userClicks(box, IDCANCEL);
        EXPECT_TRUE(box.TakeCancelPressed());
        EXPECT_FALSE(box.TakeCancelPressed());
        EXPECT_FALSE(box.TakeDefPressed());
        EXPECT_TRUE(IsWindow(box.GetSafeHwnd()));
        EXPECT_FALSE(IsWindowVisible(box.GetSafeHwnd()));
        box.DestroyWindow();
    }
}

// A script shows a box and then runs the parameter dialog on the same thread: the box's Cancel
// hides the box, and the dialog goes on until its own OK.
TEST(MsgBox, ItsCancelDoesNotEndAModalDialogOnTheSameThread)
{
    testsupport::ScopedEnv lang("LANG", std::string("en_US.UTF-8"));
    testsupport::ScopedEnv all("LC_ALL", std::nullopt);
    CMsgBoxDlg box;
    ASSERT_TRUE(box.Open("Message", "Cancel", "Box"));
    pump();
    CParameterDlg dialog(nullptr);
    bool dialogStayed = false;
    const INT_PTR result = uitest::whileUserActs([&] { return dialog.DoModal(); },
                                                 [&] {
                                                     HWND modal = waitForWindow("Data transfer");
                                                     if (!modal)
                                                         return;
                                                     // Both are centred and the dialog covers the box: the
                                                     // user moves the dialog aside first.
                                                     SetWindowPos(modal, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
                                                     waitUntil([&] {
                                                         RECT r{};
                                                         GetWindowRect(modal, &r);
                                                         return r.left == 0 && r.top == 0;
                                                     });
                                                     click(GetDlgItem(box.GetSafeHwnd(), IDCANCEL));
                                                     waitUntil([&] { return !IsWindowVisible(box.GetSafeHwnd()); });
                                                     // Answered when the dialog's loop is back for
                                                     // its next message after the Cancel, or with
                                                     // 0 once that Cancel ended it.
                                                     SendMessageA(modal, WM_NULL, 0, 0);
                                                     dialogStayed = IsWindowVisible(modal) != FALSE;
                                                     click(GetDlgItem(modal, IDOK));
                                                 });
    EXPECT_TRUE(dialogStayed);
    EXPECT_EQ(result, IDOK);
    EXPECT_TRUE(box.TakeCancelPressed());
    box.DestroyWindow();
}

}  // namespace
