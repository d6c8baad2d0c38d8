// The port monitor program as users run it: a child process on a pseudo-terminal, fed on
// its standard input, with the monitor's picture written from the headless desktop.
#include "test_support.h"

#include "platform/window.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char** environ;

namespace {

struct Child {
    pid_t pid = -1;
    int input = -1;   // the child's standard input
    int output = -1;  // its standard output
};

Child start(const std::vector<std::string>& arguments)
{
    int in[2];
    int out[2];
    Child child;
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0)
        return child;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], STDIN_FILENO);
    posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    if (posix_spawn(&child.pid, argv[0], &actions, nullptr, argv.data(), environ) != 0)
        child.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(in[0]);
    close(out[1]);
    child.input = in[1];
    child.output = out[0];
    return child;
}

std::string readAll(int fd)
{
    std::string text;
    char buffer[256];
    for (ssize_t got; (got = read(fd, buffer, sizeof buffer)) > 0;)
        text.append(buffer, static_cast<std::size_t>(got));
    return text;
}

int finish(Child& child, std::string& output)
{
    output = readAll(child.output);
    close(child.output);
    int status = 0;
    waitpid(child.pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(PortMonitorProgram, SendsInputShowsTrafficAndWritesThePicture)
{
    testsupport::ConfigHome home;
    testsupport::PtyPair pty;
    testsupport::TempDir dir;
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM2", pty.devicePath().c_str(), "ports.ini"));
    const std::string png = dir.file("monitor.png");
    Child child = start({ZENDRIK_PORTMON, "--port", "2", "--headless", "--png", png, "--linger", "500"});
    ASSERT_GT(child.pid, 0);
    ASSERT_EQ(write(child.input, "hello\n", 6), 6);
    EXPECT_EQ(pty.receive(6), "hello\n");
    pty.send("world");
    close(child.input);
    std::string output;
    EXPECT_EQ(finish(child, output), 0);
    EXPECT_EQ(output, "world");

    zendrik::window::Picture picture;
    ASSERT_TRUE(zendrik::window::loadPng(png, picture));
    int sent = 0;
    int received = 0;
    for (int y = 0; y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            const COLORREF colour = zendrik::window::colourAt(picture, x, y);
            sent += colour == RGB(0, 0, 160);
            received += colour == RGB(176, 0, 0);
        }
    }
    EXPECT_GT(sent, 0);
    EXPECT_GT(received, 0);
}

TEST(PortMonitorProgram, RefusesWhatItCannotDo)
{
    testsupport::ConfigHome home;
    ASSERT_TRUE(WritePrivateProfileStringA("Ports", "COM3", "/dev/zendrik-no-such-device", "ports.ini"));
    struct Case {
        std::vector<std::string> arguments;
        int status;
    };
    const std::vector<Case> cases = {
        {{"--port", "3"}, 1},
        {{"--port", "5"}, 2},
        {{"--linger"}, 2},
        {{"--colour"}, 2},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = {ZENDRIK_PORTMON, "--headless"};
        arguments.insert(arguments.end(), c.arguments.begin(), c.arguments.end());
        SCOPED_TRACE(arguments.back());
        Child child = start(arguments);
        ASSERT_GT(child.pid, 0);
        close(child.input);
        std::string output;
        EXPECT_EQ(finish(child, output), c.status);
    }
}

}  // namespace
