// The window inspector end to end: a child process shows a message box and pumps; the test
// lists its windows through the socket, checks the box's controls, takes its picture and
// clicks its Cancel button with the command-line tool.
#include "inspector_client.h"
#include "test_support.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <spawn.h>
#include <string>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

pid_t spawn(const std::vector<std::string>& argv, const std::vector<std::string>& extraEnv, int outFd = -1)
{
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (entry.rfind("ZENDRIK_", 0) != 0)
            env.push_back(entry);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<char*> args, envp;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const auto& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (outFd >= 0)
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0].c_str(), &actions, nullptr, args.data(), envp.data()) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitExit(pid_t pid, std::chrono::seconds limit)
{
    int status = 0;
    if (!testsupport::waitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, limit)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

const zendrik::inspect::Window* findBox(const std::vector<zendrik::inspect::Window>& windows)
{
    for (const auto& w : windows) {
        if (w.window.text == "Inspected box")
            return &w;
    }
    return nullptr;
}

// How the inspected process pumps: PeekMessage rounds, or only a long wait on its queue.
class InspectedPump : public testing::TestWithParam<std::vector<std::string>> {};

INSTANTIATE_TEST_SUITE_P(Inspector, InspectedPump,
                         testing::Values(std::vector<std::string> { INSPECTED_PROGRAM },
                                         std::vector<std::string> { INSPECTED_PROGRAM, "--wait-only" }));

TEST_P(InspectedPump, ListsAMessageBoxOfAnotherProcessAndClicksItsCancelButton)
{
    testsupport::TempDir dir;
    const std::string socket = dir.file("inspect.sock");
    const std::string output = dir.file("child.out");
    FILE* out = std::fopen(output.c_str(), "w");
    ASSERT_NE(out, nullptr);
    const pid_t child = spawn(GetParam(), {"ZENDRIK_DESKTOP=headless", "ZENDRIK_INSPECT=" + socket}, fileno(out));
    std::fclose(out);
    ASSERT_GT(child, 0);

    std::vector<zendrik::inspect::Window> windows;
    const zendrik::inspect::Window* box = nullptr;
    testsupport::waitUntil([&] {
        box = zendrik::inspect::listWindows(socket, windows, 1000) ? findBox(windows) : nullptr;
        return box != nullptr;
    }, std::chrono::seconds(10));
    ASSERT_NE(box, nullptr);

    {
        // A client of the same user that connects and sends nothing holds nobody up: a
        // request made while it waits is answered while it is still connected.
        const int idle = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_un address {};
        address.sun_family = AF_UNIX;
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socket.c_str());
        ASSERT_EQ(connect(idle, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_TRUE(zendrik::inspect::listWindows(socket, windows, 5000));
        pollfd p { idle, POLLIN, 0 };
        EXPECT_EQ(poll(&p, 1, 0), 0) << "the silent client was waited for first";
        close(idle);
    }

    struct stat info {};
    ASSERT_EQ(stat(socket.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u) << "only its user may talk to the process";

    EXPECT_TRUE(box->window.visible);
    EXPECT_EQ(box->window.className, "#32770");
    ASSERT_EQ(box->controls.size(), 3u);
    const auto* cancel = box->control(2);
    const auto* message = box->control(1000);
    const auto* second = box->control(1001);
    ASSERT_TRUE(cancel && message && second);
    EXPECT_EQ(cancel->className, "BUTTON");
    EXPECT_EQ(cancel->text, "Stop");
    EXPECT_TRUE(cancel->enabled);
    EXPECT_EQ(message->className, "STATIC");
    EXPECT_EQ(message->text, "Waiting for the device");
    EXPECT_EQ(second->text, "");
    EXPECT_LT(cancel->left, cancel->right);

    const std::string picture = dir.file("box.png");
    EXPECT_TRUE(zendrik::inspect::savePicture(socket, box->window.hwnd, picture));
    struct stat pictureInfo {};
    EXPECT_EQ(stat(picture.c_str(), &pictureInfo), 0);
    EXPECT_GT(pictureInfo.st_size, 100);

    const pid_t tool = spawn({INSPECT_TOOL, socket, "click", cancel->hwnd}, {});
    EXPECT_EQ(waitExit(tool, std::chrono::seconds(30)), 0);

    // The box comes again; this time the space bar presses its focused Cancel button.
    const zendrik::inspect::Window* again = nullptr;
    testsupport::waitUntil([&] {
        again = zendrik::inspect::listWindows(socket, windows, 1000) ? findBox(windows) : nullptr;
        if (again && (!again->control(1000) || again->control(1000)->text != "Once more"))
            again = nullptr;
        return again != nullptr;
    }, std::chrono::seconds(10));
    ASSERT_NE(again, nullptr);
    EXPECT_TRUE(zendrik::inspect::pressKey(socket, again->window.hwnd, 0x20));

    EXPECT_EQ(waitExit(child, std::chrono::seconds(30)), 0) << "the box reported both Cancels";
    FILE* in = std::fopen(output.c_str(), "r");
    ASSERT_NE(in, nullptr);
    std::string text;
    char line[64] = {};
    while (std::fgets(line, sizeof line, in))
        text += line;
    std::fclose(in);
    EXPECT_EQ(text, "cancelled\ncancelled\n");
}

TEST(Inspector, ARequestToAProcessWithoutInspectionFindsNoSocket)
{
    testsupport::TempDir dir;
    EXPECT_FALSE(zendrik::inspect::request(dir.file("none.sock"), "list", 200).has_value());
}

TEST(Inspector, ParsesTheListReply)
{
    const std::string reply =
        "window hwnd=0x10 class=#32770 id=0 visible=1 enabled=1 rect=0,0,200,100 text=\"Box \\\"one\\\"\"\n"
        "control hwnd=0x11 parent=0x10 class=LISTBOX id=7 visible=1 enabled=0 rect=1,2,3,4 text=\"\" selection=1 "
        "items=2 item=\"a\\tb\" item=\"c\"\n"
        "end\n";
    std::vector<zendrik::inspect::Window> windows;
    ASSERT_TRUE(zendrik::inspect::parseList(reply, windows));
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].window.text, "Box \"one\"");
    ASSERT_EQ(windows[0].controls.size(), 1u);
    const auto& list = windows[0].controls[0];
    EXPECT_EQ(list.id, 7);
    EXPECT_FALSE(list.enabled);
    EXPECT_EQ(list.selection, 1);
    EXPECT_EQ(list.items, (std::vector<std::string>{"a\tb", "c"}));
    EXPECT_EQ(list.bottom, 4);
    // What the tool prints is quoted the same way, so it reads back whatever the text holds.
    const std::string awkward = "C:\\ \"x\"\r\n\tend";
    ASSERT_TRUE(zendrik::inspect::parseList("window hwnd=0x10 text=" + zendrik::inspect::quote(awkward) + "\nend\n", windows));
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(windows[0].window.text, awkward);
    EXPECT_EQ(zendrik::inspect::quote("a\nb"), "\"a\\nb\"");
    EXPECT_FALSE(zendrik::inspect::parseList("window hwnd=0x10 text=\"open\n", windows));
    EXPECT_FALSE(zendrik::inspect::parseList("control hwnd=0x1\nend\n", windows));
}

}  // namespace
