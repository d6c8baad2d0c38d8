// The class library's dialogs: the template lookup by language, data exchange on real
// controls, OK and Cancel, AfxMessageBox, and the recording device context.
#include "classlib/classlib.h"
#include "classlib/controls.h"
#include "classlib/dc.h"
#include "classlib/dialog.h"

#include "dialog_driver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace dialogtest;

namespace {

constexpr DWORD kChild = WS_CHILD | WS_VISIBLE;
constexpr DWORD kRadio = kChild | BS_AUTORADIOBUTTON;

// Two radio groups (the second one runs on over a push button), a text, a list.
const DLGITEMTEMPLATE kItems[] = {
    {"BUTTON", 10, "A", kRadio | WS_GROUP, 0, 5, 5, 30, 10},
    {"BUTTON", 11, "B", kRadio, 0, 5, 17, 30, 10},
    {"BUTTON", 12, "C", kRadio, 0, 5, 29, 30, 10},
    {"BUTTON", 20, "X", kRadio | WS_GROUP, 0, 50, 5, 30, 10},
    {"BUTTON", IDOK, "OK", kChild | BS_DEFPUSHBUTTON | WS_TABSTOP, 0, 50, 17, 40, 14},
    {"BUTTON", 21, "Y", kRadio, 0, 50, 33, 30, 10},
    {"STATIC", 30, "", kChild | WS_GROUP, 0, 5, 45, 80, 8},
    {"LISTBOX", 40, "", kChild | WS_BORDER | LBS_NOTIFY | WS_TABSTOP, 0, 5, 55, 80, 30},
    {"BUTTON", IDCANCEL, "Cancel", kChild | BS_PUSHBUTTON | WS_TABSTOP, 0, 95, 17, 40, 14},
};
const DLGTEMPLATE kDialog{WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME, 0, 0, 0, 140, 90, "Exchange", "MS Sans Serif", 8,
                          kItems};
const DLGTEMPLATE kGermanOnly{WS_POPUP, 0, 0, 0, 10, 10, "de", "MS Sans Serif", 8, {}};
const DLGTEMPLATE kEnglishOnly{WS_POPUP, 0, 0, 0, 10, 10, "en", "MS Sans Serif", 8, {}};
const DLGTEMPLATE kFrenchOnly{WS_POPUP, 0, 0, 0, 10, 10, "fr", "MS Sans Serif", 8, {}};

constexpr UINT IDD_EXCHANGE = 500;

const bool g_templates = [] {
    AfxAddDialogTemplate(IDD_EXCHANGE, LANGID_ENGLISH, kDialog);
    AfxAddDialogTemplate(600, LANGID_GERMAN, kGermanOnly);
    AfxAddDialogTemplate(600, LANGID_ENGLISH, kEnglishOnly);
    AfxAddDialogTemplate(601, LANGID_GERMAN, kGermanOnly);
    AfxAddDialogTemplate(602, LANGID_ENGLISH, kEnglishOnly);
    AfxAddDialogTemplate(603, 1036, kFrenchOnly);
    AfxAddDialogTemplate(604, 1036, kFrenchOnly);
    AfxAddDialogTemplate(604, LANGID_GERMAN, kGermanOnly);
    return true;
}();

class ExchangeDlg : public CDialog {
public:
    ExchangeDlg() : CDialog(IDD_EXCHANGE) {}
    int m_letter = 1;
    int m_xy = 0;
    CString m_text = "initial";
    CButton m_ok;
    CListBox m_list;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        DDX_Radio(dx, 10, m_letter);
        DDX_Radio(dx, 20, m_xy);
        DDX_Text(dx, 30, m_text);
        DDX_Control(dx, IDOK, m_ok);
        DDX_Control(dx, 40, m_list);
    }
};

// Without the user's language or English, the lowest language number the module has wins.
TEST(DialogTemplates, TheUsersLanguageThenEnglishThenAnyLanguage)
{
    const struct {
        UINT id;
        const char* lang;
        const DLGTEMPLATE* expected;
    } cases[] = {
        {600, "de_DE.UTF-8", &kGermanOnly}, {600, "en_GB.UTF-8", &kEnglishOnly}, {600, "fr_FR", &kEnglishOnly},
        {601, "en_US", &kGermanOnly},       {602, "de_AT", &kEnglishOnly},       {603, "de_DE", &kFrenchOnly},
        {604, "en_US", &kGermanOnly},       {604, "fr_FR", &kGermanOnly},        {699, "de_DE", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.id) + " " + c.lang);
        testsupport::ScopedEnv all("LC_ALL", std::nullopt);
        testsupport::ScopedEnv messages("LC_MESSAGES", std::nullopt);
        testsupport::ScopedEnv lang("LANG", std::string(c.lang));
        EXPECT_EQ(AfxFindDialogTemplate(c.id), c.expected);
    }
}

class DialogExchange : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(m_dialog.Create(IDD_EXCHANGE));
        pump(m_dialog.GetSafeHwnd());
    }
    void TearDown() override
    {
        m_dialog.DestroyWindow();
        pump();
    }
    HWND item(int id) { return GetDlgItem(m_dialog.GetSafeHwnd(), id); }
    ExchangeDlg m_dialog;
};

// The window is created hidden and OnInitDialog has written the members into the controls.
TEST_F(DialogExchange, CreationWritesTheMembersAndAttachesControls)
{
    EXPECT_FALSE(IsWindowVisible(m_dialog.GetSafeHwnd()));
    EXPECT_TRUE(checked(m_dialog.GetSafeHwnd(), 11));
    EXPECT_TRUE(checked(m_dialog.GetSafeHwnd(), 20));
    char text[32] = {};
    GetDlgItemTextA(m_dialog.GetSafeHwnd(), 30, text, sizeof text);
    EXPECT_STREQ(text, "initial");
    EXPECT_EQ(m_dialog.m_ok.GetSafeHwnd(), item(IDOK));
    EXPECT_EQ(m_dialog.m_list.GetSafeHwnd(), item(40));
    EXPECT_EQ(m_dialog.m_list.GetCurSel(), LB_ERR);
    EXPECT_EQ(m_dialog.m_list.AddString("entry"), 0);
    m_dialog.m_list.SetItemData(0, 42);
    EXPECT_EQ(m_dialog.m_list.GetItemData(0), 42u);
    CString entry;
    m_dialog.m_list.GetText(0, entry);
    EXPECT_STREQ(entry, "entry");
}

// Positions count radio buttons only, up to the next group; a value without a button clears
// the whole group, which then reads back as -1.
TEST_F(DialogExchange, RadioGroupsReadAndWritePositions)
{
    const struct {
        int letter, xy;
        bool a, b, c, x, y;
        int readLetter, readXy;
    } cases[] = {
        {0, 1, true, false, false, false, true, 0, 1},
        {2, 0, false, false, true, true, false, 2, 0},
        {3, 2, false, false, false, false, false, -1, -1},
        {-1, -1, false, false, false, false, false, -1, -1},
    };
    HWND d = m_dialog.GetSafeHwnd();
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.letter) + "/" + std::to_string(c.xy));
        m_dialog.m_letter = c.letter;
        m_dialog.m_xy = c.xy;
        EXPECT_TRUE(m_dialog.UpdateData(FALSE));
        EXPECT_EQ(checked(d, 10), c.a);
        EXPECT_EQ(checked(d, 11), c.b);
        EXPECT_EQ(checked(d, 12), c.c);
        EXPECT_EQ(checked(d, 20), c.x);
        EXPECT_EQ(checked(d, 21), c.y);
        m_dialog.m_letter = m_dialog.m_xy = 99;
        EXPECT_TRUE(m_dialog.UpdateData(TRUE));
        EXPECT_EQ(m_dialog.m_letter, c.readLetter);
        EXPECT_EQ(m_dialog.m_xy, c.readXy);
    }
}

TEST_F(DialogExchange, TextAndClickedChoicesReadBack)
{
    HWND d = m_dialog.GetSafeHwnd();
    ShowWindow(d, SW_SHOW);
    pump(d);
    click(item(12));
    click(item(21));
    pump(d);
    SetDlgItemTextA(d, 30, "changed");
    EXPECT_TRUE(m_dialog.UpdateData(TRUE));
    EXPECT_EQ(m_dialog.m_letter, 2);
    EXPECT_EQ(m_dialog.m_xy, 1);
    EXPECT_STREQ(m_dialog.m_text, "changed");
}

// Modal runs: OK reads the controls back, Cancel and the close box leave the members alone.
TEST(DialogModal, OkReadsBackAndCancelDoesNot)
{
    const struct {
        const char* name;
        std::function<void(HWND)> finish;
        INT_PTR result;
        int letter;
    } cases[] = {
        {"OK", [](HWND d) { click(d, IDOK); }, IDOK, 0},
        {"Enter", [](HWND) { key(VK_RETURN); }, IDOK, 0},
        {"Cancel", [](HWND d) { click(d, IDCANCEL); }, IDCANCEL, 1},
        {"Escape", [](HWND) { key(VK_ESCAPE); }, IDCANCEL, 1},
        {"close box", [](HWND d) { clickCloseBox(d); }, IDCANCEL, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExchangeDlg dialog;
        std::thread user([&] {
            HWND d = waitForWindow("Exchange");
            if (!d)
                return;
            click(d, 10);
            waitUntil([&] { return checked(d, 10); });
            c.finish(d);
        });
        const INT_PTR result = dialog.DoModal();
        user.join();
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(dialog.m_letter, c.letter);
        EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
    }
}

TEST(DialogModal, WithoutATemplateDoModalFailsAndCreateToo)
{
    CDialog missing(777);
    EXPECT_EQ(missing.DoModal(), -1);
    EXPECT_FALSE(missing.Create(777));
    EXPECT_EQ(missing.GetSafeHwnd(), nullptr);
}

TEST(MessageBox, ShowsTheTextWithAnIconAndOkUnderTheApplicationsName)
{
    CWinApp app("Dialog Test");
    std::vector<std::string> classes;
    std::string text;
    const int result = [&] {
        std::thread user([&] {
            HWND box = waitForWindow("Dialog Test");
            if (!box)
                return;
            for (HWND c = GetWindow(box, GW_CHILD); c; c = GetWindow(c, GW_HWNDNEXT)) {
                char name[16] = {};
                GetClassNameA(c, name, sizeof name);
                classes.push_back(name + std::string(":") + std::to_string(GetWindowLongA(c, GWL_STYLE) & SS_TYPEMASK));
            }
            char buffer[64] = {};
            GetWindowTextA(GetWindow(box, GW_CHILD), buffer, sizeof buffer);
            text = buffer;
            zendrik::window::savePng(zendrik::window::windowPicture(box),
                                     testsupport::artifactDirectory() + "/afx_message_box.png");
            click(box, IDOK);
        });
        const int r = AfxMessageBox("The file could not be found.", MB_ICONERROR);
        user.join();
        return r;
    }();
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(text, "The file could not be found.");
    ASSERT_EQ(classes.size(), 3u);
    EXPECT_EQ(classes[1], "STATIC:" + std::to_string(SS_ICON));
    EXPECT_EQ(classes[2].substr(0, 6), "BUTTON");
}

// A window that paints itself red through CPaintDC; CClientDC draws a blue square on top.
class PaintedWnd : public CWnd {
public:
    void OnPaint()
    {
        CPaintDC dc(this);
        RECT client{};
        GetClientRect(&client);
        dc.FillSolidRect(&client, RGB(255, 0, 0));
    }

protected:
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(PaintedWnd, CWnd)
    ON_WM_PAINT()
END_MESSAGE_MAP()

TEST(DeviceContexts, PaintAndClientContextsDrawIntoTheWindow)
{
    PaintedWnd wnd;
    ASSERT_TRUE(wnd.CreateEx(0, nullptr, "Painted", WS_POPUP | WS_VISIBLE, 10, 10, 40, 30, nullptr, nullptr));
    pump();
    {
        CClientDC dc(&wnd);
        dc.FillSolidRect(0, 0, 5, 5, RGB(0, 0, 255));
    }
    const zendrik::window::Picture picture = zendrik::window::windowPicture(wnd.GetSafeHwnd());
    ASSERT_EQ(picture.width, 40);
    EXPECT_EQ(zendrik::window::colourAt(picture, 20, 20), RGB(255, 0, 0));
    EXPECT_EQ(zendrik::window::colourAt(picture, 2, 2), RGB(0, 0, 255));
    wnd.DestroyWindow();
}

TEST(RecordingDC, KeepsColoursRunsAndFillsInOrder)
{
    CRecordingDC dc;
    const RECT area{0, 0, 100, 20};
    dc.FillSolidRect(&area, RGB(0xC0, 0xC0, 0xC0));
    dc.SetTextColor(RGB(255, 0, 0));
    dc.TextOut(1, 0, CString("red"));
    const SIZE extent = dc.GetTextExtent("red", 3);
    dc.SetTextColor(RGB(0, 0, 255));
    dc.TextOut(1 + extent.cx, 0, "blue", 4);
    const auto runs = dc.callsOf(CRecordingDC::Kind::Text);
    ASSERT_EQ(runs.size(), 2u);
    EXPECT_EQ(runs[0].text, "red");
    EXPECT_EQ(runs[0].colour, RGB(255, 0, 0));
    EXPECT_EQ(runs[1].text, "blue");
    EXPECT_EQ(runs[1].x, 1 + extent.cx);
    EXPECT_EQ(runs[1].colour, RGB(0, 0, 255));
    EXPECT_GT(extent.cx, 0);
    const auto fills = dc.callsOf(CRecordingDC::Kind::Fill);
    ASSERT_EQ(fills.size(), 1u);
    EXPECT_EQ(fills[0].colour, RGB(0xC0, 0xC0, 0xC0));
    EXPECT_EQ(fills[0].rect.right, 100);
    EXPECT_EQ(dc.calls.front().kind, CRecordingDC::Kind::Fill);
    dc.fixedCharWidth = 7;
    dc.fixedCharHeight = 13;
    EXPECT_EQ(dc.GetTextExtent("abc", 3).cx, 21);
}

}  // namespace
