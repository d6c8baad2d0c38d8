// The launcher dialog run modally by CSetupApp::InitInstance on the headless desktop, on a
// real disc tree in the current directory, worked by a user thread with clicks and keys and
// read back through the window layer. Installers are small #! scripts that leave a mark.
#include "launcher/setup_app.h"
#include "launcher/setup_resource_ids.h"
#include "launcher/setup_resources.h"
#include "launcher/system_error.h"

#include "dialog_driver.h"
#include "read_faults.h"
#include "test_support.h"

#include "platform/base.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

using namespace dialogtest;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

namespace {

const char kCaption[] = "Orvella CD Setup";

std::string windowText(HWND hwnd)
{
    char text[4096] = {};
    GetWindowTextA(hwnd, text, sizeof text);
    return text;
}

std::vector<std::string> listItems(HWND dialog)
{
    HWND list = GetDlgItem(dialog, IDC_PRODUCTS);
    std::vector<std::string> items;
    const auto count = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
    for (int i = 0; i < count; ++i) {
        char text[512] = {};
        SendMessageA(list, LB_GETTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(text));
        items.emplace_back(text);
    }
    return items;
}

int selection(HWND dialog) { return static_cast<int>(SendDlgItemMessageA(dialog, IDC_PRODUCTS, LB_GETCURSEL, 0, 0)); }

// A click in the middle of one list entry, as a user picks it.
void clickEntry(HWND dialog, int index)
{
    HWND list = GetDlgItem(dialog, IDC_PRODUCTS);
    RECT item{};
    ASSERT_NE(SendMessageA(list, LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item)), LB_ERR);
    POINT p{(item.left + item.right) / 2, (item.top + item.bottom) / 2};
    ClientToScreen(list, &p);
    zendrik::window::injectClick(p.x, p.y);
}

// A disc tree as the current directory, installers that append "pid|cwd|argument count|$0"
// to a marks file, and the launcher's resources in this module.
class SetupDialog : public ::testing::Test {
protected:
    SetupDialog() : m_cwd(m_disc.path()) { zendrik::launcher::RegisterSetupResources(); }

    void installer(const std::string& relative)
    {
        m_disc.write(relative, "#!/bin/sh\nprintf '%s|%s|%s|%s\\n' \"$$\" \"$PWD\" \"$#\" \"$0\" >> '" + m_marks.file("marks") + "'\n");
        ASSERT_EQ(chmod(m_disc.file(relative).c_str(), 0755), 0);
    }

    std::vector<std::string> marks() const
    {
        std::ifstream in(m_marks.file("marks"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }
    bool waitForMarks(std::size_t count) const
    {
        return waitUntil([&] { return marks().size() >= count; });
    }

    // Runs the program's dialog while `user` acts on it; the user's last act is Exit.
    void run(const std::function<void(HWND)>& user)
    {
        CSetupApp app;
        bool userDone = false;
        std::thread thread([&] {
            HWND dialog = waitForWindow(kCaption);
            if (dialog) {
                user(dialog);
                click(dialog, IDCANCEL);
            }
            userDone = dialog != nullptr;
        });
        EXPECT_FALSE(app.InitInstance());
        thread.join();
        EXPECT_TRUE(userDone) << "the dialog never showed";
        EXPECT_EQ(FindWindowA(nullptr, kCaption), nullptr);
    }

    TempDir m_disc;
    TempDir m_marks;
    ScopedCurrentDir m_cwd;
};

TEST_F(SetupDialog, ListsProductsInDirectoryOrderAndKeepsTheTemplateCaptionUntilTheUserSelects)
{
    // Enough folders that the directory's order is not the sorted one.
    for (const char* name : {"Kilo", "Alpha", "Zulu", "Mike", "Bravo"})
        installer(std::string(name) + "/Setup.exe");
    m_disc.write("Alpha/install.ini", "[Setup]\r\nProgramName=Alpha Tools\r\nProgramVersion=2.0\r\nProgram=Setup.exe\r\nButton=&Install Alpha\r\n");
    m_disc.write("Zulu/setup.ini", "[Startup]\nAppName=Zulu Suite\n");
    m_disc.write("Mike/install.ini", "[Setup]\nProgram=Setup.exe\nButton=Go &Mike\n");
    m_disc.mkdir("NoInstaller");
    installer("Setup.exe");  // a plain file, never listed
    std::vector<std::string> expected;
    for (const std::string& name : testsupport::directoryOrder(m_disc.path())) {
        if (name == "Alpha")
            expected.push_back("Alpha Tools 2.0");
        else if (name == "Zulu")
            expected.push_back("Zulu Suite");
        else if (name != "NoInstaller" && name != "Setup.exe")
            expected.push_back(name);
    }

    run([&](HWND dialog) {
        EXPECT_EQ(listItems(dialog), expected);
        EXPECT_EQ(selection(dialog), 0);
        EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_SETUP)), "&Setup") << "a selection made by the program notifies nobody";

        // The user's picks: each product's own caption, or "&Setup" when it has none.
        for (std::size_t i = expected.size(); i-- > 0;) {
            SCOPED_TRACE(expected[i]);
            const std::string folder = expected[i] == "Alpha Tools 2.0" ? "Alpha" : expected[i] == "Zulu Suite" ? "Zulu" : expected[i];
            const std::string caption = folder == "Alpha" ? "&Install Alpha" : folder == "Mike" ? "Go &Mike" : "&Setup";
            clickEntry(dialog, static_cast<int>(i));
            EXPECT_TRUE(waitUntil([&] { return selection(dialog) == static_cast<int>(i); }));
            EXPECT_TRUE(waitUntil([&] { return windowText(GetDlgItem(dialog, IDC_SETUP)) == caption; }))
                << windowText(GetDlgItem(dialog, IDC_SETUP));
        }
    });
}

TEST_F(SetupDialog, ShowsTheInformationTextLineByLine)
{
    struct Case {
        const char* name;
        const char* file;  // null: no info.txt
        const char* shown;
    };
    const Case cases[] = {
        {"three lines", "First line\r\nSecond line\nThird line", "First line\r\nSecond line\r\nThird line\r\n"},
        {"empty", "", ""},
        {"cut by Ctrl-Z", "Shown\r\n\x1AHidden\r\n", "Shown\r\n"},
        {"missing", nullptr, "\r\n\r\n\r\nSelect the program you want to install\r\n\r\nand press Setup."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::remove("info.txt");
        if (c.file)
            m_disc.write("info.txt", c.file);
        run([&](HWND dialog) {
            HWND info = GetDlgItem(dialog, IDC_INFO);
            EXPECT_EQ(windowText(info), c.shown);
            const std::string shown = c.shown;
            std::size_t lines = 1;
            for (std::size_t at = shown.find("\r\n"); at != std::string::npos; at = shown.find("\r\n", at + 2))
                ++lines;
            EXPECT_EQ(SendMessageA(info, EM_GETLINECOUNT, 0, 0), static_cast<LRESULT>(lines));
        });
    }
}

TEST_F(SetupDialog, SetupEnterAndDoubleClickEachStartTheSelectedInstallerAsANewProcess)
{
    installer("Plain/Setup.exe");
    m_disc.write("Nested/install.ini", "[Setup]\nProgram=inst\\go.exe\n");
    installer("Nested/inst/go.exe");
    installer("Nested/Setup.exe");  // never the candidate once install.ini names a program
    const std::vector<std::string> order = testsupport::directoryOrder(m_disc.path());
    const int nested = order[0] == "Nested" ? 0 : 1;

    run([&](HWND dialog) {
        // Enter acts on the default button, Setup, and the first entry is selected at start.
        key(VK_RETURN);
        ASSERT_TRUE(waitForMarks(1));
        clickEntry(dialog, nested);
        ASSERT_TRUE(waitUntil([&] { return selection(dialog) == nested; }));
        click(dialog, IDC_SETUP);
        click(dialog, IDC_SETUP);
        ASSERT_TRUE(waitForMarks(3));
        clickEntry(dialog, 1 - nested);
        clickEntry(dialog, 1 - nested);  // a double click
        ASSERT_TRUE(waitForMarks(4));
        EXPECT_TRUE(IsWindowVisible(dialog));
    });

    const std::vector<std::string> lines = marks();
    ASSERT_EQ(lines.size(), 4u);
    const std::string plain = m_disc.path() + "/Plain/Setup.exe";
    const std::string go = m_disc.path() + "/Nested/inst/go.exe";
    std::vector<std::string> pids;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        SCOPED_TRACE(lines[i]);
        std::vector<std::string> fields;
        std::stringstream split(lines[i]);
        for (std::string field; std::getline(split, field, '|');)
            fields.push_back(field);
        ASSERT_EQ(fields.size(), 4u);
        pids.push_back(fields[0]);
        EXPECT_EQ(fields[1], m_disc.path()) << "the launcher's directory, not the product's";
        EXPECT_EQ(fields[2], "0") << "the path is the only argument";
        const bool firstIsNested = nested == 0;
        const bool expectNested = i == 0 ? firstIsNested : i < 3 ? true : !firstIsNested;
        EXPECT_EQ(fields[3], expectNested ? go : plain);
    }
    std::sort(pids.begin(), pids.end());
    EXPECT_EQ(std::unique(pids.begin(), pids.end()), pids.end()) << "every start makes a new process";
}

TEST_F(SetupDialog, NamesWithBlanksQuotesAndShellCharactersAreStartedAsTheyAre)
{
    const std::string odd = "it's a \"test\" $(touch pwned); `touch pwned2` | & > out";
    installer(odd + "/Setup.exe");
    run([&](HWND) {
        key(VK_RETURN);
        ASSERT_TRUE(waitForMarks(1));
    });
    const std::vector<std::string> lines = marks();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find(m_disc.path() + "/" + odd + "/Setup.exe"), std::string::npos) << lines[0];
    for (const char* planted : {"pwned", "pwned2", "out"})
        EXPECT_FALSE(std::ifstream(m_disc.file(planted)).good()) << planted;
}

TEST_F(SetupDialog, AFailedStartShowsThePlatformsTextAndTheDialogStaysOpen)
{
    installer("Alpha/Setup.exe");
    installer("Beta/Setup.exe");
    run([&](HWND dialog) {
        const std::vector<std::string> before = listItems(dialog);
        const std::string first = before.at(0);
        ASSERT_EQ(std::remove(m_disc.file(first + "/Setup.exe").c_str()), 0);
        click(dialog, IDC_SETUP);
        HWND box = waitForWindow(AfxGetAppName());
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(windowText(GetDlgItem(box, 0xFFFF)), "The system cannot find the file specified.\r\n");
        EXPECT_EQ(windowText(GetDlgItem(box, 20)), "#32513") << "the error icon";
        key(VK_RETURN);
        EXPECT_TRUE(waitUntil([&] { return !IsWindow(box); }));
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(listItems(dialog), before);
        EXPECT_EQ(selection(dialog), 0);
        // The other product still starts.
        clickEntry(dialog, 1);
        click(dialog, IDC_SETUP);
        EXPECT_TRUE(waitForMarks(1));
    });
}

TEST_F(SetupDialog, AReadErrorWhileTheListIsBuiltLeavesTheRestUndoneAndTheDialogOpen)
{
    for (const char* name : {"One", "Two", "Three"}) {
        m_disc.write(std::string(name) + "/install.ini", "[Setup]\nProgram=Setup.exe\n");
        installer(std::string(name) + "/Setup.exe");
    }
    m_disc.write("info.txt", "Never shown\n");
    const std::vector<std::string> order = testsupport::directoryOrder(m_disc.path());
    testsupport::failNextReads(m_disc.path() + "/" + order[1] + "/install.ini");

    CSetupApp app;
    std::thread thread([&] {
        // Whatever fails below, the dialog is closed so that InitInstance returns.
        struct CloseAtEnd {
            ~CloseAtEnd()
            {
                if (HWND box = FindWindowA(nullptr, AfxGetAppName())) {
                    key(VK_RETURN);
                    waitUntil([&] { return !IsWindow(box); });
                }
                if (HWND dialog = waitForWindow(kCaption))
                    click(dialog, IDCANCEL);
            }
        } closeAtEnd;
        // The class library's box comes first, from the dialog's start.
        HWND box = waitForWindow(AfxGetAppName());
        ASSERT_NE(box, nullptr);
        EXPECT_NE(windowText(GetDlgItem(box, 0xFFFF)).find("hardware I/O error"), std::string::npos)
            << windowText(GetDlgItem(box, 0xFFFF));
        key(VK_RETURN);
        HWND dialog = waitForWindow(kCaption);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(listItems(dialog), std::vector<std::string>{order[0]});
        EXPECT_EQ(windowText(GetDlgItem(dialog, IDC_INFO)), "");
        EXPECT_EQ(selection(dialog), LB_ERR);
        click(dialog, IDC_SETUP);  // no selection: nothing starts
        clickEntry(dialog, 0);
        click(dialog, IDC_SETUP);
        EXPECT_TRUE(waitForMarks(1));
    });
    EXPECT_FALSE(app.InitInstance());
    thread.join();
    testsupport::clearReadFaults();
    EXPECT_EQ(marks().size(), 1u);
}

TEST_F(SetupDialog, AnEmptyDiscListsNothingAndSetupDoesNothing)
{
    m_disc.mkdir("Docs");
    run([&](HWND dialog) {
        EXPECT_TRUE(listItems(dialog).empty());
        EXPECT_EQ(selection(dialog), LB_ERR);
        key(VK_RETURN);
        doubleClick(GetDlgItem(dialog, IDC_PRODUCTS));
        click(dialog, IDC_SETUP);
        pump();
        EXPECT_TRUE(IsWindowVisible(dialog));
        EXPECT_EQ(FindWindowA(nullptr, AfxGetAppName()), nullptr);
    });
    EXPECT_TRUE(marks().empty());
}

TEST_F(SetupDialog, ExitEscapeAndTheCloseBoxEachEndIt)
{
    installer("Plain/Setup.exe");
    const std::function<void(HWND)> ways[] = {
        [](HWND dialog) { click(dialog, IDCANCEL); },
        [](HWND) { key(VK_ESCAPE); },
        [](HWND dialog) { EXPECT_TRUE(clickCloseBox(dialog)); },
    };
    for (const auto& leave : ways) {
        CSetupApp app;
        std::thread user([&] {
            HWND dialog = waitForWindow(kCaption);
            if (!dialog)
                return;
            leave(dialog);
            if (!waitUntil([&] { return !IsWindow(dialog); })) {
                ADD_FAILURE() << "the dialog stayed open";
                click(dialog, IDCANCEL);
            }
        });
        EXPECT_FALSE(app.InitInstance());
        user.join();
        EXPECT_EQ(FindWindowA(nullptr, kCaption), nullptr);
    }
    EXPECT_TRUE(marks().empty());
}

TEST(SetupApp, RoutesTheHelpCommandToTheDefaultHandler)
{
    CSetupApp app;
    EXPECT_TRUE(app.OnCmdMsg(ID_HELP, 0, nullptr, nullptr));
    EXPECT_FALSE(app.OnCmdMsg(ID_HELP + 1, 0, nullptr, nullptr));
}

// The report of a code: nothing for 0, the platform's text otherwise, a word of its own for
// a code that has no text.
TEST(ShowSystemError, ReportsTheCodesText)
{
    struct Case {
        DWORD code;
        const char* text;  // null: no box at all
    };
    const Case cases[] = {
        {0, nullptr},
        {ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n"},
        {ERROR_ACCESS_DENIED, "Access is denied.\r\n"},
        {0x2BADF00D, "Unknown error 732819469."},
    };
    CSetupApp app;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        std::string shown;
        bool seen = false;
        std::thread user([&] {
            HWND box = waitForWindow(AfxGetAppName(), std::chrono::milliseconds(c.text ? 5000 : 300));
            seen = box != nullptr;
            if (box) {
                shown = windowText(GetDlgItem(box, 0xFFFF));
                key(VK_RETURN);
            }
        });
        SetLastError(c.code);
        ShowLastError();
        user.join();
        EXPECT_EQ(seen, c.text != nullptr);
        if (c.text) {
            EXPECT_EQ(shown, c.text);
        }
    }
}

}  // namespace
