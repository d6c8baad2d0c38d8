// The parameter dialog run modally on the headless desktop and worked by a user thread with
// clicks and keys; its texts read back through the inspector.
#include "parameter_dlg.h"
#include "resource_ids.h"
#include "dialog_templates.h"
#include "port_settings_fixture.h"
#include "ui_test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <sstream>

using namespace dialogtest;

namespace {

const char kGermanCaption[] = "Daten\xFC" "bertragung";
const char kEnglishCaption[] = "Data transfer";

using uitest::describe;
using uitest::record;

class Language {
public:
    explicit Language(const char* lang)
        : m_all("LC_ALL", std::nullopt), m_messages("LC_MESSAGES", std::nullopt), m_lang("LANG", std::string(lang))
    {
    }

private:
    testsupport::ScopedEnv m_all;
    testsupport::ScopedEnv m_messages;
    testsupport::ScopedEnv m_lang;
};

struct Outcome {
    INT_PTR result = 0;
    PortSettings stored;
    bool userDone = false;
};

// Shows the dialog for `in` as the automation object does and lets `user` act on it; on OK the
// record is taken back as the object takes it.
Outcome runDialog(const PortSettings& in, const char* caption, const std::function<void(HWND)>& user)
{
    Outcome run;
    run.stored = in;
    CParameterDlg dialog(nullptr);
    dialog.FromSettings(in);
    run.result = uitest::whileUserActs([&] { return dialog.DoModal(); },
                                       [&] {
                                           HWND window = waitForWindow(caption);
                                           if (!window)
                                               return;
                                           user(window);
                                           run.userDone = true;
                                       });
    if (run.result == IDOK)
        dialog.ToSettings(run.stored);
    return run;
}

void pressOk(HWND window) { click(window, IDOK); }

class ParameterDialog : public testing::Test {
protected:
    Language m_language{"en_US.UTF-8"};
};

TEST_F(ParameterDialog, OkWithoutAChangeReturnsTheNormalisedRecord)
{
    const std::pair<PortSettings, PortSettings> cases[] = {
        {record(2, 4800, 2, 7, 2, 1, 0, 4096), record(2, 4800, 2, 7, 2, 1, 0, 4096)},
        {record(0, 38400, 4, 5, 1, 2), record(0, 9600, 0, 8, 0, 2)},
        {record(4, 0, 3, 8, 0, 3), record(0, 9600, 0, 8, 0, 3)},
        {record(-1, 19200, 1, 6, 0, 9, 7, 9), record(0, 19200, 1, 8, 0, 0, 7, 9)},
    };
    for (const auto& [in, expected] : cases) {
        SCOPED_TRACE(describe(in));
        const Outcome run = runDialog(in, kEnglishCaption, pressOk);
        EXPECT_TRUE(run.userDone);
        EXPECT_EQ(run.result, IDOK);
        EXPECT_EQ(describe(run.stored), describe(expected));
    }
}

TEST_F(ParameterDialog, CancelEscapeAndTheCloseBoxLeaveTheRecordUntouched)
{
    const PortSettings in = record(1, 2400, 1, 7, 2, 3, 55, 66);
    const std::pair<const char*, std::function<void(HWND)>> ways[] = {
        {"Cancel", [](HWND w) { click(w, IDCANCEL); }},
        {"Escape", [](HWND) { key(VK_ESCAPE); }},
        {"close box", [](HWND w) { clickCloseBox(w); }},
    };
    for (const auto& way : ways) {  // clang 14 cannot capture a structured binding
        SCOPED_TRACE(way.first);
        const auto& dismiss = way.second;
        const Outcome run = runDialog(in, kEnglishCaption, [&](HWND w) {
            click(w, IDC_BAUD_110 + 7);  // 19200
            click(w, IDC_PORT_COM1 + 3);
            waitUntil([&] { return checked(w, IDC_PORT_COM1 + 3); });
            dismiss(w);
        });
        EXPECT_TRUE(run.userDone);
        EXPECT_EQ(run.result, IDCANCEL);
        EXPECT_EQ(describe(run.stored), describe(in));
    }
}

TEST_F(ParameterDialog, ChoicesByClickAndKeyboardAreStored)
{
    struct Case {
        const char* name;
        PortSettings in;
        std::function<void(HWND)> act;
        PortSettings expected;
    };
    const Case cases[] = {
        {"DTR / DSR is handshake code 3", record(0, 9600, 0, 8, 0, 0),
         [](HWND w) { click(w, IDC_HANDSHAKE_NONE + 2); }, record(0, 9600, 0, 8, 0, 3)},
        {"RTS / CTS is handshake code 2", record(0, 9600, 0, 8, 0, 3),
         [](HWND w) { click(w, IDC_HANDSHAKE_NONE + 3); }, record(0, 9600, 0, 8, 0, 2)},
        {"Even after mark parity", record(0, 9600, 3, 8, 0, 0), [](HWND w) { click(w, IDC_PARITY_NONE + 2); },
         record(0, 9600, 2, 8, 0, 0)},
        {"every group at once", record(0, 9600, 0, 8, 0, 0),
         [](HWND w) {
             for (int id : {IDC_BAUD_110, IDC_DATABITS_7, IDC_STOPBITS_1 + 1, IDC_PARITY_NONE + 1, IDC_PORT_COM1 + 2})
                 click(w, id);
         },
         record(2, 110, 1, 7, 2, 0)},
        {"Alt+L and an arrow in the length group", record(0, 9600, 0, 8, 0, 0),
         [](HWND) {
             altKey('L');
             key(VK_LEFT);
         },
         record(0, 9600, 0, 7, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome run = runDialog(c.in, kEnglishCaption, [&](HWND w) {
            c.act(w);
            key(VK_RETURN);  // OK is the default button
        });
        EXPECT_TRUE(run.userDone);
        EXPECT_EQ(run.result, IDOK);
        EXPECT_EQ(describe(run.stored), describe(c.expected));
    }
}

TEST_F(ParameterDialog, ShowsTheRecordAndStartsWithTheFocusOnOk)
{
    bool focusOnOk = false;
    bool parityButtonChecked = true;
    bool rtsCtsChecked = false;
    bool onlyNineSixHundred = false;
    runDialog(record(3, 38400, 3, 8, 1, 2), kEnglishCaption, [&](HWND w) {
        focusOnOk = waitUntil([&] { return (SendMessageA(GetDlgItem(w, IDOK), BM_GETSTATE, 0, 0) & BST_FOCUS) != 0; });
        parityButtonChecked = checked(w, IDC_PARITY_NONE) || checked(w, IDC_PARITY_NONE + 1) || checked(w, IDC_PARITY_NONE + 2);
        rtsCtsChecked = checked(w, IDC_HANDSHAKE_NONE + 3) && !checked(w, IDC_HANDSHAKE_NONE + 2);
        onlyNineSixHundred = checked(w, IDC_BAUD_110 + 6) && checked(w, IDC_PORT_COM1 + 3) && checked(w, IDC_STOPBITS_1);
        click(w, IDCANCEL);
    });
    EXPECT_TRUE(focusOnOk);
    EXPECT_FALSE(parityButtonChecked) << "parity 3 has no button";
    EXPECT_TRUE(rtsCtsChecked);
    EXPECT_TRUE(onlyNineSixHundred);
}

// German lets the port group run on over OK and Cancel: Up from OK reaches COM4 there.
TEST_F(ParameterDialog, UpFromOkEntersThePortGroupOnlyInGerman)
{
    for (const auto& [lang, caption, expectedPort] :
         {std::tuple{"de_DE.UTF-8", kGermanCaption, 3}, std::tuple{"en_US.UTF-8", kEnglishCaption, 0}}) {
        SCOPED_TRACE(lang);
        Language language(lang);
        const Outcome run = runDialog(record(0, 9600, 0, 8, 0, 0), caption, [](HWND) {
            key(VK_UP);
            key(VK_RETURN);
        });
        EXPECT_EQ(run.result, IDOK);
        EXPECT_EQ(run.stored.port, expectedPort);
    }
}

struct Expected {
    int id;
    const char* german;  // UTF-8, as the inspector reports it
    const char* english;
};

const Expected kTexts[] = {
    {-1, "Übertragungsrate  (&Baud)", "&Baud rate"},
    {16000, "110", "110"}, {16001, "300", "300"}, {16002, "600", "600"}, {16003, "1200", "1200"},
    {16004, "2400", "2400"}, {16005, "4800", "4800"}, {16006, "9600", "9600"}, {16007, "19200", "19200"},
    {-1, "&Datenbits", "&Length"}, {16008, "7", "7"}, {16009, "8", "8"},
    {-1, "&Stopbits", "&Stop bits"}, {16010, "1", "1"}, {16011, "2", "2"},
    {-1, "&Parität", "P&arity"}, {16012, "Keine", "None"}, {16013, "Ungerade", "Odd"}, {16014, "Gerade", "Even"},
    {-1, "Pr&otokoll", "&Handshake"}, {16015, "Kein", "None"}, {16016, "XON / XOFF", "XON / XOFF"},
    {16017, "DTR / DSR", "DTR / DSR"}, {16018, "RTS / CTS", "RTS / CTS"},
    {-1, "&Anschluss", "&Port"}, {16019, "COM1", "COM1"}, {16020, "COM2", "COM2"}, {16021, "COM3", "COM3"},
    {16022, "COM4", "COM4"},
    {IDOK, "OK", "OK"}, {IDCANCEL, "Abbrechen", "Cancel"},
};

struct LanguageCase {
    const char* lang;
    const char* caption;  // Windows-1252
    const char* captionUtf8;
    bool german;
    const DLGTEMPLATE* dialog;
};

const LanguageCase kLanguages[] = {
    {"de_DE.UTF-8", kGermanCaption, "Datenübertragung", true, &zendrik::server::kParameterDialogGerman},
    {"en_US.UTF-8", kEnglishCaption, "Data transfer", false, &zendrik::server::kParameterDialogEnglish},
};

// Every text, id and rectangle as the running dialog reports it through the inspector, and
// a picture of it for people to look at.
TEST_F(ParameterDialog, TextsAndLayoutInBothLanguages)
{
    const LONG units = GetDialogBaseUnits();
    const int baseX = LOWORD(static_cast<DWORD>(units));
    const int baseY = HIWORD(static_cast<DWORD>(units));
    for (const LanguageCase& language : kLanguages) {
        SCOPED_TRACE(language.lang);
        Language chosen(language.lang);
        std::vector<zendrik::inspect::Window> windows;
        RECT client{};
        runDialog(record(0, 9600, 0, 8, 0, 0), language.caption, [&](HWND w) {
            POINT origin{0, 0};
            ClientToScreen(w, &origin);
            client = {origin.x, origin.y, 0, 0};
            zendrik::inspect::listWindows(uitest::inspectorSocket(), windows);
            uitest::savePicture(w, language.german ? "parameter_dialog_german" : "parameter_dialog_english");
            click(w, IDCANCEL);
        });
        const zendrik::inspect::Window* dialog = nullptr;
        for (const auto& w : windows) {
            if (w.window.text == language.captionUtf8)
                dialog = &w;
        }
        ASSERT_NE(dialog, nullptr);
        ASSERT_EQ(dialog->controls.size(), std::size(kTexts));
        for (std::size_t i = 0; i < std::size(kTexts); ++i) {
            const auto& control = dialog->controls[i];
            const DLGITEMTEMPLATE& item = language.dialog->items[i];
            SCOPED_TRACE(control.text);
            EXPECT_EQ(control.id, kTexts[i].id);
            EXPECT_EQ(control.text, language.german ? kTexts[i].german : kTexts[i].english);
            EXPECT_EQ(control.className, "BUTTON");
            EXPECT_TRUE(control.visible);
            EXPECT_EQ(control.left - client.left, zendrik::window::mulDiv(item.x, baseX, 4));
            EXPECT_EQ(control.top - client.top, zendrik::window::mulDiv(item.y, baseY, 8));
            EXPECT_EQ(control.right - control.left, zendrik::window::mulDiv(item.cx, baseX, 4));
            EXPECT_EQ(control.bottom - control.top, zendrik::window::mulDiv(item.cy, baseY, 8));
        }
    }
}

// No text is wider than the room its control gives it: a radio button's text stands right of
// its 13-pixel circle, a group box's text between its frame corners, a push button's inside
// its edges.
TEST_F(ParameterDialog, NoTextIsWiderThanItsControl)
{
    const LONG units = GetDialogBaseUnits();
    const int baseX = LOWORD(static_cast<DWORD>(units));
    HDC dc = CreateCompatibleDC(nullptr);
    HFONT font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
    SelectObject(dc, font);
    for (const LanguageCase& language : kLanguages) {
        SCOPED_TRACE(language.lang);
        for (const DLGITEMTEMPLATE& item : language.dialog->items) {
            std::string shown;
            for (const char* p = item.text; *p; ++p) {
                if (*p != '&')
                    shown += *p;
            }
            SCOPED_TRACE(shown);
            SIZE extent{};
            GetTextExtentPoint32A(dc, shown.c_str(), static_cast<int>(shown.size()), &extent);
            const int width = zendrik::window::mulDiv(item.cx, baseX, 4);
            const DWORD type = item.style & BS_TYPEMASK;
            const int room = type == BS_AUTORADIOBUTTON ? width - 17 : type == BS_GROUPBOX ? width - 14 : width - 8;
            EXPECT_LE(extent.cx, room);
        }
    }
    DeleteObject(font);
    DeleteDC(dc);
}

}  // namespace
