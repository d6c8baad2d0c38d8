#include "echo_device.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace zendrik::exchange {

std::unique_ptr<EchoDevice> EchoDevice::start(const std::string& program, const std::string& port, std::string& error)
{
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return nullptr;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    std::vector<std::string> args { program, "--mode", "echo", "--map", port };
    std::vector<char*> argv;
    for (auto& arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(pipeEnds[1]);
    if (spawned != 0) {
        ::close(pipeEnds[0]);
        error = "cannot start " + program + ": " + std::strerror(spawned);
        return nullptr;
    }
    std::unique_ptr<EchoDevice> device(new EchoDevice(pid, pipeEnds[0]));
    if (!device->readDevicePath(error))
        return nullptr;
    return device;
}

bool EchoDevice::readDevicePath(std::string& error)
{
    std::string line;
    for (;;) {
        pollfd p { m_output, POLLIN, 0 };
        if (poll(&p, 1, 5000) <= 0) {
            error = "the virtual device did not start in time";
            return false;
        }
        char c = 0;
        const ssize_t n = ::read(m_output, &c, 1);
        if (n <= 0) {
            error = "the virtual device ended before it named its line";
            return false;
        }
        if (c == '\n')
            break;
        line += c;
    }
    m_devicePath = line;
    return true;
}

EchoDevice::~EchoDevice()
{
    ::kill(m_pid, SIGTERM);
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    ::close(m_output);
}

}  // namespace zendrik::exchange
