// What zendrik-ports test says when a device does not open: each cause on a real node (a
// pseudo-terminal, a regular file, /dev/null), the permission case in a child that drops its
// privileges, and the holder found through /proc.
#include "port_diagnosis.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>

using namespace zendrik::ports;

namespace {

// The diagnosis as a process without root and outside the device's group sees it.
PortDiagnosis diagnoseAsStranger(const std::string& device)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return {PortProblem::Other, "no pipe"};
    const pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        const PortDiagnosis diagnosis = diagnosePort(device);
        const std::string report = std::to_string(static_cast<int>(diagnosis.problem)) + " " + diagnosis.text;
        const bool written = write(pipeFds[1], report.data(), report.size()) == static_cast<ssize_t>(report.size());
        _exit(written ? 0 : 4);
    }
    close(pipeFds[1]);
    std::string report;
    char buffer[512];
    for (ssize_t got; (got = read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<std::size_t>(got));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0 || report.find(' ') == std::string::npos)
        return {PortProblem::Other, "child failed"};
    const auto space = report.find(' ');
    return {static_cast<PortProblem>(std::stoi(report.substr(0, space))), report.substr(space + 1)};
}

TEST(PortDiagnosis, TellsTheCausesApart)
{
    testsupport::TempDir dir;
    const std::string plainFile = dir.path() + "/not-a-device";
    std::ofstream(plainFile) << "x";
    testsupport::PtyPair pty;
    const struct {
        std::string device;
        PortProblem problem;
        const char* text;
    } rows[] = {
        {pty.devicePath(), PortProblem::None, ""},
        {dir.path() + "/ttyUSB7", PortProblem::NoSuchDevice, "no such device"},
        {plainFile + "/below", PortProblem::NoSuchDevice, "no such device"},
        {plainFile, PortProblem::NotSerial, "not a serial device (not a character device)"},
        {"/dev/null", PortProblem::NotSerial, "not a serial device (no terminal settings)"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.device);
        const PortDiagnosis diagnosis = diagnosePort(row.device);
        EXPECT_EQ(diagnosis.problem, row.problem);
        EXPECT_NE(diagnosis.text.find(row.text), std::string::npos) << diagnosis.text;
    }
}

TEST(PortDiagnosis, NamesTheProcessThatHoldsTheDevice)
{
    testsupport::PtyPair pty;
    // A child holds the device the way the library does; the diagnosis names it.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t holder = fork();
    if (holder == 0) {
        const int fd = open(pty.devicePath().c_str(), O_RDWR | O_NOCTTY);
        const bool locked = fd >= 0 && flock(fd, LOCK_EX | LOCK_NB) == 0;
        const char answer = locked ? 'y' : 'n';
        if (write(ready[1], &answer, 1) != 1)
            _exit(1);
        pause();
        _exit(0);
    }
    close(ready[1]);
    char answer = 0;
    ASSERT_EQ(read(ready[0], &answer, 1), 1);
    close(ready[0]);
    EXPECT_EQ(answer, 'y');

    const PortDiagnosis diagnosis = diagnosePort(pty.devicePath());
    EXPECT_EQ(diagnosis.problem, PortProblem::Busy);
    EXPECT_NE(diagnosis.text.find("busy: held by process " + std::to_string(holder) + " ("), std::string::npos)
        << diagnosis.text;
    const auto holders = deviceHolders(pty.devicePath());
    ASSERT_EQ(holders.size(), 1u);
    EXPECT_EQ(holders[0].pid, holder);
    kill(holder, SIGKILL);
    waitpid(holder, nullptr, 0);
    EXPECT_EQ(diagnosePort(pty.devicePath()).problem, PortProblem::None);
}

TEST(PortDiagnosis, NamesTheGroupToJoin)
{
    testsupport::PtyPair pty;
    const group* dialout = getgrnam("dialout");
    const gid_t gid = dialout ? dialout->gr_gid : getegid();
    const std::string name = dialout ? "dialout" : getgrgid(gid)->gr_name;
    if (geteuid() == 0) {
        // Root passes every permission: the child drops to nobody, outside the group.
        ASSERT_EQ(chown(pty.devicePath().c_str(), 0, gid), 0);
        ASSERT_EQ(chmod(pty.devicePath().c_str(), 0660), 0);
    } else {
        // Without root the device is this user's own: closing it to everyone is the one way.
        ASSERT_EQ(chmod(pty.devicePath().c_str(), 0), 0);
    }
    const PortDiagnosis diagnosis = diagnoseAsStranger(pty.devicePath());
    EXPECT_EQ(diagnosis.problem, PortProblem::PermissionDenied) << diagnosis.text;
    if (geteuid() == 0) {
        EXPECT_EQ(diagnosis.text, "permission denied: the device belongs to group \"" + name
                                      + "\"; join it with \"sudo usermod -aG " + name + " $USER\" and log in again");
    } else {
        EXPECT_NE(diagnosis.text.find("open neither to you nor to its group"), std::string::npos) << diagnosis.text;
    }
}

}  // namespace
