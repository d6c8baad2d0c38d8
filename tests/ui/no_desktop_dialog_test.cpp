// Without a desktop the dialogs fail quietly: no desktop asked for, and DISPLAY names either
// nothing or a display that never answers. Each case runs in a child process, since the
// desktop is chosen once per process.
#include "msgbox_dlg.h"
#include "parameter_dlg.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <cstdlib>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Runs `body` in a child with its output going to a pipe; the child's exit code and output.
struct ChildResult {
    int exitCode = -1;
    std::string output;
};

ChildResult inChild(const std::function<int()>& body, std::chrono::seconds limit)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {};
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDOUT_FILENO);
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        _exit(body());
    }
    close(pipeFds[1]);
    ChildResult result;
    int status = 0;
    if (!testsupport::waitUntil([&] { return waitpid(pid, &status, WNOHANG) != 0; }, limit)) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        close(pipeFds[0]);
        return result;  // hung: exit code -1
    }
    char buffer[4096];
    ssize_t n = 0;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.output.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    result.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

// What a script's calls see: each failing step adds its bit to the exit code.
int openEverything(const std::string& display)
{
    unsetenv("ZENDRIK_DESKTOP");
    unsetenv("ZENDRIK_INSPECT");
    if (display.empty())
        unsetenv("DISPLAY");
    else
        setenv("DISPLAY", display.c_str(), 1);
    int failures = 0;
    CParameterDlg dialog(nullptr);
    if (dialog.DoModal() != -1)
        failures |= 1;
    CMsgBoxDlg box;
    if (box.Open("message", "Cancel", "caption") != FALSE)
        failures |= 2;
    box.SetText("harmless");
    if (box.TakeCancelPressed())
        failures |= 4;
    CExtMsgBoxDlg extBox;
    if (extBox.Open("one", "two", "Cancel", "OK", "caption") != FALSE || extBox.TakeDefPressed())
        failures |= 8;
    if (MessageBoxA(nullptr, "text", "caption", MB_OK) != 0)
        failures |= 16;
    return failures;
}

// A display whose socket takes the connection and then never says a word.
class SilentDisplay {
public:
    SilentDisplay()
    {
        mkdir("/tmp/.X11-unix", 01777);
        for (int number = 170; number < 200 && m_fd < 0; ++number) {
            const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
            if (access(path.c_str(), F_OK) == 0)
                continue;
            const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            std::snprintf(address.sun_path, sizeof address.sun_path, "%s", path.c_str());
            if (bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 && listen(fd, 8) == 0) {
                m_fd = fd;
                m_path = path;
                m_display = ":" + std::to_string(number);
            } else {
                close(fd);
            }
        }
    }
    ~SilentDisplay()
    {
        if (m_fd >= 0) {
            close(m_fd);
            unlink(m_path.c_str());
        }
    }
    const std::string& display() const { return m_display; }

private:
    int m_fd = -1;
    std::string m_path;
    std::string m_display;
};

TEST(NoDesktop, DialogsAndBoxesFailQuietly)
{
    SilentDisplay silent;
    ASSERT_FALSE(silent.display().empty());
    for (const std::string& display : {std::string(), std::string(":171717"), silent.display()}) {
        SCOPED_TRACE("DISPLAY=" + display);
        // The limit only stops a hang; the child normally ends at once.
        const ChildResult result = inChild([&] { return openEverything(display); }, std::chrono::seconds(30));
        EXPECT_EQ(result.exitCode, 0);
        EXPECT_EQ(result.output, "");
    }
}

}  // namespace
