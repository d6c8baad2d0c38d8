// What ZENDRIK_TRACE=1 says about windows: in one line which desktop a process got and why,
// and each modal loop's start and end. The trace and the desktop are set once per process,
// so each case is a child process.
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <vector>

namespace {

struct Case {
    const char* name;
    std::vector<std::string> environment;  // for env(1), after DISPLAY, ZENDRIK_DESKTOP and the scale's variables are removed
    const char* kind;
    std::string line;  // what the one trace line says after "window: "
};

testsupport::ProgramResult runChild(const std::vector<std::string>& environment, const char* what = "desktop")
{
    std::vector<std::string> arguments { "-u", "DISPLAY", "-u", "ZENDRIK_DESKTOP", "-u", "ZENDRIK_TRACE_DATA", "-u", "ZENDRIK_SCALE",
                                         "-u", "GDK_SCALE", "-u", "QT_SCALE_FACTOR", "ZENDRIK_TRACE=1" };
    arguments.insert(arguments.end(), environment.begin(), environment.end());
    arguments.push_back(TRACE_CHILD);
    arguments.push_back(what);
    return testsupport::runProgram("/usr/bin/env", arguments);
}

void expectOneLine(const Case& c)
{
    SCOPED_TRACE(c.name);
    const testsupport::ProgramResult result = runChild(c.environment);
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, std::string(c.kind) + "\n");
    ASSERT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), 1) << result.err;
    EXPECT_NE(result.err.find(" window: " + c.line + "\n"), std::string::npos) << result.err;
}

TEST(WindowTrace, DesktopChoiceSaysWhyInOneLine)
{
#if ZENDRIK_TEST_HAVE_X11
    const std::string missing = "cannot be reached (No such file or directory)";
#else
    const std::string missing = "X11 support was not built (no XCB development packages)";
#endif
    const std::string noSocket = std::filesystem::temp_directory_path() / ("zendrik-no-x-" + std::to_string(getpid()));
    const Case cases[] = {
        { "no DISPLAY", {}, "none", "no desktop: DISPLAY is not set" },
        { "unknown ZENDRIK_DESKTOP", { "ZENDRIK_DESKTOP=x12" }, "none",
          "no desktop: DISPLAY is not set (ZENDRIK_DESKTOP=x12 is neither headless nor none, ignored)" },
        { "forced off", { "ZENDRIK_DESKTOP=none" }, "none", "no desktop: ZENDRIK_DESKTOP=none" },
        { "headless asked", { "ZENDRIK_DESKTOP=Headless", "DISPLAY=:99" }, "headless", "desktop: headless (ZENDRIK_DESKTOP=Headless)" },
        { "DISPLAY without a number", { "DISPLAY=nowhere" }, "none",
#if ZENDRIK_TEST_HAVE_X11
          "no desktop: DISPLAY=nowhere is not of the form [host]:number" },
#else
          "no desktop: DISPLAY=nowhere " + missing },
#endif
        { "no server at the socket", { "DISPLAY=" + noSocket + ":0" }, "none", "no desktop: DISPLAY=" + noSocket + ":0 " + missing },
    };
    for (const Case& c : cases)
        expectOneLine(c);
}

// A server that takes the connection but never answers: the choice gives up after 2 s.
TEST(WindowTrace, DesktopChoiceGivesUpOnASilentDisplay)
{
    const std::string path = std::filesystem::temp_directory_path() / ("zendrik-silent-x-" + std::to_string(getpid()));
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    unlink(path.c_str());
    ASSERT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(listener, 4), 0);  // the backlog completes the connect; nobody accepts
#if ZENDRIK_TEST_HAVE_X11
    const std::string why = "did not answer within 2000 ms";
#else
    const std::string why = "X11 support was not built (no XCB development packages)";
#endif
    expectOneLine({ "silent display", { "DISPLAY=" + path + ":0" }, "none", "no desktop: DISPLAY=" + path + ":0 " + why });
    close(listener);
    unlink(path.c_str());
}

// The scale's own line follows the desktop's when a source is set; the headless desktop takes
// only ZENDRIK_SCALE.
TEST(WindowTrace, ScaleSaysWhichSourceWonOrWasIgnored)
{
    struct ScaleCase {
        const char* name;
        std::vector<std::string> environment;
        const char* printed;
        std::string line;  // empty: no scale line
    };
    const ScaleCase cases[] = {
        { "factor", { "ZENDRIK_DESKTOP=headless", "ZENDRIK_SCALE=1.5" }, "144 27\n", "scale 150% from ZENDRIK_SCALE=1.5" },
        { "not a factor", { "ZENDRIK_DESKTOP=headless", "ZENDRIK_SCALE=big" }, "96 18\n",
          "scale 100% (no source set); ignored, not a scale: ZENDRIK_SCALE=big" },
        { "toolkit variables are the X server's", { "ZENDRIK_DESKTOP=headless", "GDK_SCALE=2", "QT_SCALE_FACTOR=2" }, "96 18\n", "" },
    };
    for (const ScaleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const testsupport::ProgramResult result = runChild(c.environment, "scale");
        ASSERT_EQ(result.status, 0) << result.err;
        EXPECT_EQ(result.out, c.printed);
        EXPECT_EQ(std::count(result.err.begin(), result.err.end(), '\n'), c.line.empty() ? 1 : 2) << result.err;
        if (!c.line.empty()) {
            EXPECT_NE(result.err.find(" window: " + c.line + "\n"), std::string::npos) << result.err;
        }
    }
}

// The lines about modal loops, in order, with the handles left out.
TEST(WindowTrace, ModalLoopsStartAndEndWithTheirResult)
{
    const testsupport::ProgramResult result = runChild({ "ZENDRIK_DESKTOP=headless" }, "modal");
    ASSERT_EQ(result.status, 0) << result.err;
    EXPECT_EQ(result.out, "42 0\n");
    std::vector<std::string> modal;
    std::istringstream lines(result.err);
    for (std::string line; std::getline(lines, line);) {
        if (const auto at = line.find(" window: modal dialog 0x"); at != std::string::npos) {
            const std::string tail = line.substr(at + std::strlen(" window: modal dialog 0x"));
            modal.push_back(tail.substr(tail.find_first_not_of("0123456789abcdef")));
        }
    }
    const std::vector<std::string> expected {
        " \"Traced\" starts (owner (nil))", " ends: result 42",
        " \"Traced\" starts (owner (nil))", ": WM_QUIT (3) ends its loop", " ends: result 0",
    };
    EXPECT_EQ(modal, expected) << result.err;
}

}  // namespace
