// The setup program itself as a child process on a sample disc tree: looked at and worked
// through the window inspector on its headless desktop, its installers real children of it.
#include "inspector_client.h"
#include "test_support.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

using testsupport::ScopedCurrentDir;
using testsupport::ScopedEnv;
using testsupport::TempDir;
using testsupport::waitUntil;

namespace {

const char kCaption[] = "Orvella CD Setup";
constexpr int kSetupId = 1000;
constexpr int kProductsId = 1001;
constexpr int kInfoId = 1002;
constexpr int kExitId = 2;
constexpr int kBoxTextId = -1;  // 0xFFFF, which the inspector reports as a signed short
constexpr int kBoxIconId = 20;
constexpr int kOkId = 1;

// A child process and the inspector answer slower than a thread of the test.
constexpr std::chrono::seconds kLimit(10);

// The processes whose parent is `parent`, with their state letters (Z for a zombie).
std::vector<std::pair<pid_t, char>> childrenOf(pid_t parent)
{
    std::vector<std::pair<pid_t, char>> children;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream in(entry.path() / "stat");
        std::string stat;
        std::getline(in, stat);
        // pid (comm) state ppid ...; the name in brackets may hold blanks.
        const std::size_t close = stat.rfind(')');
        if (close == std::string::npos || close + 4 > stat.size())
            continue;
        char state = stat[close + 2];
        const pid_t ppid = std::atoi(stat.c_str() + close + 4);
        if (ppid == parent)
            children.emplace_back(std::stoi(name), state);
    }
    return children;
}

// A sample disc: three products of the three kinds, a folder without an installer, and the
// information text. The installers append "pid|parent pid" to a marks file.
class SetupProgram : public ::testing::Test {
protected:
    SetupProgram()
        : m_socket("/tmp/zendrik-setup-" + std::to_string(getpid()) + ".sock")
        , m_desktop("ZENDRIK_DESKTOP", std::string("headless"))
        , m_inspect("ZENDRIK_INSPECT", m_socket)
        , m_cwd(m_disc.path())
    {
        m_disc.write("Toolbox/install.ini",
                     "[Setup]\r\nProgramName=Orvella Toolbox\r\nProgramVersion=3.1\r\nProgram=Setup.exe\r\nButton=&Install\r\n");
        installer("Toolbox/Setup.exe");
        m_disc.write("Drivers/Disk1/setup.ini", "[Startup]\r\nAppName=Serial Port Drivers\r\n");
        installer("Drivers/Disk1/Setup.exe");
        installer("Manuals/install.exe");
        m_disc.mkdir("Extras");
        m_disc.write("info.txt",
                     "Welcome to the Orvella product disc.\r\n\r\nEach product installs on its own; start\r\n"
                     "as many of them as you need.\r\n");
    }
    ~SetupProgram() override { unlink(m_socket.c_str()); }

    void installer(const std::string& relative)
    {
        m_disc.write(relative, "#!/bin/sh\necho \"$$|$PPID\" >> '" + m_marks.file("marks") + "'\n");
        chmod(m_disc.file(relative).c_str(), 0755);
    }
    std::vector<std::string> marks() const
    {
        std::ifstream in(m_marks.file("marks"));
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);)
            lines.push_back(line);
        return lines;
    }

    // The program's top-level windows, once the dialog is there.
    std::vector<zendrik::inspect::Window> windows() const
    {
        std::vector<zendrik::inspect::Window> list;
        if (!zendrik::inspect::listWindows(m_socket, list, 2000))
            list.clear();
        return list;
    }
    const zendrik::inspect::Window* find(const std::vector<zendrik::inspect::Window>& list, const std::string& caption) const
    {
        for (const auto& window : list)
            if (window.window.text == caption && window.window.visible)
                return &window;
        return nullptr;
    }
    bool waitForWindow(const std::string& caption, zendrik::inspect::Window& found) const
    {
        return waitUntil([&] {
            const auto list = windows();
            const auto* window = find(list, caption);
            if (window)
                found = *window;
            return window != nullptr;
        }, kLimit);
    }
    void clickControl(const zendrik::inspect::Window& window, int id) const
    {
        const auto* control = window.control(id);
        ASSERT_NE(control, nullptr) << id;
        ASSERT_TRUE(zendrik::inspect::click(m_socket, control->hwnd));
    }

    TempDir m_disc;
    TempDir m_marks;
    std::string m_socket;
    ScopedEnv m_desktop;
    ScopedEnv m_inspect;
    ScopedCurrentDir m_cwd;
};

TEST_F(SetupProgram, ShowsTheDiscAndStartsEachInstallerAsAChildItReaps)
{
    testsupport::ChildProcess setup(SETUP_PROGRAM, {});
    zendrik::inspect::Window dialog;
    ASSERT_TRUE(waitForWindow(kCaption, dialog)) << setup.errors();

    std::vector<std::string> expected;
    for (const std::string& name : testsupport::directoryOrder(m_disc.path())) {
        if (name == "Toolbox")
            expected.push_back("Orvella Toolbox 3.1");
        else if (name == "Drivers")
            expected.push_back("Serial Port Drivers");
        else if (name == "Manuals")
            expected.push_back("Manuals");
    }
    const auto* list = dialog.control(kProductsId);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->items, expected);
    EXPECT_EQ(list->selection, 0);
    EXPECT_EQ(dialog.control(kSetupId)->text, "&Setup");
    EXPECT_EQ(dialog.control(kInfoId)->text,
              "Welcome to the Orvella product disc.\r\n\r\nEach product installs on its own; start\r\n"
              "as many of them as you need.\r\n");
    const std::string picture = testsupport::artifactDirectory() + "/setup_launcher.png";
    EXPECT_TRUE(zendrik::inspect::savePicture(m_socket, dialog.window.hwnd, picture));

    // Two presses, two processes; each ends at once and leaves no zombie behind.
    clickControl(dialog, kSetupId);
    clickControl(dialog, kSetupId);
    ASSERT_TRUE(waitUntil([&] { return marks().size() == 2; }, kLimit));
    const std::vector<std::string> lines = marks();
    EXPECT_NE(lines[0], lines[1]);
    for (const std::string& line : lines)
        EXPECT_EQ(line.substr(line.find('|') + 1), std::to_string(setup.pid())) << "a child of the launcher";
    EXPECT_TRUE(waitUntil([&] { return childrenOf(setup.pid()).empty(); }, kLimit))
        << "still there: " << childrenOf(setup.pid()).size() << ", the first in state " << childrenOf(setup.pid())[0].second;

    clickControl(dialog, kExitId);
    EXPECT_EQ(setup.wait(), std::optional<int>(0));
    EXPECT_EQ(setup.errors(), "");
}

TEST_F(SetupProgram, AnInstallerRemovedMeanwhileGivesTheErrorBoxTitledSetupAndTheDialogStaysOpen)
{
    testsupport::ChildProcess setup(SETUP_PROGRAM, {});
    zendrik::inspect::Window dialog;
    ASSERT_TRUE(waitForWindow(kCaption, dialog)) << setup.errors();
    const std::string first = testsupport::directoryOrder(m_disc.path()).front();
    const std::string installerOf = first == "Toolbox" ? "Toolbox/Setup.exe" : first == "Drivers" ? "Drivers/Disk1/Setup.exe" : "Manuals/install.exe";
    ASSERT_TRUE(std::filesystem::remove(m_disc.file(installerOf))) << installerOf;

    clickControl(dialog, kSetupId);
    zendrik::inspect::Window box;
    ASSERT_TRUE(waitForWindow("setup", box));
    ASSERT_NE(box.control(kBoxTextId), nullptr);
    EXPECT_EQ(box.control(kBoxTextId)->text, "The system cannot find the file specified.\r\n");
    ASSERT_NE(box.control(kBoxIconId), nullptr);
    EXPECT_EQ(box.control(kBoxIconId)->text, "#32513") << "the error icon";
    EXPECT_TRUE(zendrik::inspect::savePicture(m_socket, box.window.hwnd, testsupport::artifactDirectory() + "/setup_error_box.png"));
    clickControl(box, kOkId);

    ASSERT_TRUE(waitUntil([&] {
        const auto list = windows();
        return !list.empty() && !find(list, "setup") && find(list, kCaption);
    }, kLimit));
    ASSERT_TRUE(waitForWindow(kCaption, dialog));
    EXPECT_EQ(dialog.control(kProductsId)->items.size(), 3u) << "the list is never refreshed";
    EXPECT_EQ(dialog.control(kProductsId)->selection, 0);
    EXPECT_TRUE(marks().empty());

    clickControl(dialog, kExitId);
    EXPECT_EQ(setup.wait(), std::optional<int>(0));
}

TEST_F(SetupProgram, WithoutADesktopEndsAtOnceWithOneLineOnStandardError)
{
    ScopedEnv none("ZENDRIK_DESKTOP", std::string("none"));
    const testsupport::ProgramResult result = testsupport::runProgram(SETUP_PROGRAM, {});
    EXPECT_EQ(result.status, 0);
    EXPECT_EQ(result.out, "");
    EXPECT_EQ(result.err, "setup: no display is available\n");
    EXPECT_TRUE(marks().empty());
}

TEST(SetupVersion, CarriesTheProductsVersionResource)
{
    const testsupport::ProgramResult result = testsupport::runProgram(VERSION_TOOL, {SETUP_PROGRAM});
    ASSERT_EQ(result.status, 0) << result.err;
    for (const char* line : {"FILEVERSION=0.0.0.2", "PRODUCTVERSION=0.0.0.2", "FILETYPE=0x00000001",
                             "FileDescription=Orvella CD Setup", "ProductName=Orvella CD Setup", "FileVersion=0, 0, 0, 2",
                             "InternalName=Setup", "OriginalFilename=Setup.EXE", "CompanyName=Orvella Software GmbH"})
        EXPECT_NE(result.out.find(std::string(line) + "\n"), std::string::npos) << line << "\n" << result.out;
}

}  // namespace
