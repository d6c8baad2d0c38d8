#include "test_support.h"
#include "wait_until.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <poll.h>
#include <pty.h>
#include <csignal>
#include <spawn.h>
#include <stdexcept>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace testsupport {

namespace fs = std::filesystem;

TempDir::TempDir()
{
    const char* base = std::getenv("TMPDIR");
    std::string templ = std::string(base && *base ? base : "/tmp") + "/zendrik-test-XXXXXX";
    std::vector<char> buffer(templ.begin(), templ.end());
    buffer.push_back('\0');
    if (!mkdtemp(buffer.data()))
        throw std::runtime_error("mkdtemp failed");
    m_path = buffer.data();
}

TempDir::~TempDir()
{
    std::error_code ignored;
    fs::remove_all(m_path, ignored);
}

void TempDir::write(const std::string& relative, const std::string& bytes) const
{
    fs::path target = fs::path(m_path) / relative;
    fs::create_directories(target.parent_path());
    std::ofstream out(target, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + target.string());
}

void TempDir::mkdir(const std::string& relative) const
{
    fs::create_directories(fs::path(m_path) / relative);
}

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

ScopedEnv::ScopedEnv(const char* name, const std::optional<std::string>& value)
    : m_name(name)
{
    if (const char* old = std::getenv(name))
        m_old = old;
    if (value)
        setenv(name, value->c_str(), 1);
    else
        unsetenv(name);
}

ScopedEnv::~ScopedEnv()
{
    if (m_old)
        setenv(m_name.c_str(), m_old->c_str(), 1);
    else
        unsetenv(m_name.c_str());
}

ConfigHome::ConfigHome()
    : m_env("XDG_CONFIG_HOME", m_dir.path())
{
}

std::string ConfigHome::zendrikDir() const
{
    std::string dir = m_dir.path() + "/zendrik";
    fs::create_directories(dir);
    return dir;
}

static void makeRaw(int fd)
{
    termios tio {};
    if (tcgetattr(fd, &tio) == 0) {
        cfmakeraw(&tio);
        tcsetattr(fd, TCSANOW, &tio);
    }
}

PtyPair::PtyPair()
{
    int device = -1;
    char name[256] = {};
    if (openpty(&m_controller, &device, name, nullptr, nullptr) != 0)
        throw std::runtime_error("openpty failed");
    makeRaw(m_controller);
    makeRaw(device);
    fcntl(m_controller, F_SETFD, FD_CLOEXEC);
    fcntl(device, F_SETFD, FD_CLOEXEC);
    m_keepOpen = device;
    m_devicePath = name;
}

PtyPair::~PtyPair()
{
    if (m_keepOpen >= 0)
        close(m_keepOpen);
    if (m_controller >= 0)
        close(m_controller);
}

void PtyPair::hangUp()
{
    if (m_controller >= 0)
        close(m_controller);
    m_controller = -1;
}

int PtyPair::unread() const
{
    int queued = 0;
    return m_controller >= 0 && ioctl(m_controller, FIONREAD, &queued) == 0 ? queued : 0;
}

void PtyPair::send(const std::string& bytes) const
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(m_controller, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN)
                continue;
            throw std::runtime_error("write to pty failed");
        }
        done += static_cast<std::size_t>(n);
    }
}

std::string PtyPair::receive(std::size_t count, std::chrono::milliseconds timeout) const
{
    std::string result;
    auto deadline = std::chrono::steady_clock::now() + timeout;
    while (result.size() < count) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd p { m_controller, POLLIN, 0 };
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            break;
        char buffer[4096];
        ssize_t n = ::read(m_controller, buffer, std::min(sizeof buffer, count - result.size()));
        if (n <= 0)
            break;
        result.append(buffer, static_cast<std::size_t>(n));
    }
    return result;
}

std::string PtyPair::drain(std::chrono::milliseconds quiet) const
{
    std::string result;
    for (;;) {
        pollfd p { m_controller, POLLIN, 0 };
        if (poll(&p, 1, static_cast<int>(quiet.count())) <= 0)
            return result;
        char buffer[4096];
        ssize_t n = ::read(m_controller, buffer, sizeof buffer);
        if (n <= 0)
            return result;
        result.append(buffer, static_cast<std::size_t>(n));
    }
}

bool waitForQueued(const std::string& devicePath, int count, std::chrono::milliseconds timeout)
{
    int fd = ::open(devicePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    const bool reached = waitUntil([&] {
        int queued = 0;
        return ioctl(fd, FIONREAD, &queued) == 0 && queued >= count;
    }, [] { usleep(1000); }, timeout);
    close(fd);
    return reached;
}

char threadState(pid_t thread)
{
    // "tid (name) S ...": the name may hold blanks and parentheses, the state follows the last ')'.
    const std::string stat = readFile("/proc/self/task/" + std::to_string(thread) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '\0';
}

int openDescriptorCount()
{
    int count = 0;
    DIR* dir = opendir("/proc/self/fd");
    if (!dir)
        return -1;
    while (dirent* entry = readdir(dir)) {
        if (entry->d_name[0] != '.')
            ++count;
    }
    closedir(dir);
    return count - 1;  // the descriptor of the listing itself
}

ScopedCurrentDir::ScopedCurrentDir(const std::string& path)
    : m_old(fs::current_path().string())
{
    fs::current_path(path);
}

ScopedCurrentDir::~ScopedCurrentDir()
{
    std::error_code ignored;
    fs::current_path(m_old, ignored);
}

std::vector<std::string> directoryOrder(const std::string& path)
{
    std::vector<std::string> names;
    DIR* dir = opendir(path.c_str());
    if (!dir)
        throw std::runtime_error("cannot list " + path);
    while (dirent* entry = readdir(dir)) {
        std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    closedir(dir);
    return names;
}

std::string artifactDirectory()
{
    fs::path dir;
    if (const char* named = std::getenv("ZENDRIK_ARTIFACTS"); named && *named)
        dir = named;
    else
        dir = fs::read_symlink("/proc/self/exe").parent_path().parent_path() / "artifacts";
    std::error_code ignored;
    fs::create_directories(dir, ignored);
    return dir.string();
}

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& arguments)
{
    int out[2];
    int err[2];
    if (pipe2(out, O_CLOEXEC | O_NONBLOCK) != 0)
        throw std::runtime_error("pipe failed");
    if (pipe2(err, O_CLOEXEC | O_NONBLOCK) != 0) {
        close(out[0]);
        close(out[1]);
        throw std::runtime_error("pipe failed");
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_adddup2(&actions, err[1], 2);
    // The child starts with default signal handling and nothing blocked, whatever the test did.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigset_t all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    std::vector<char*> argv;
    argv.push_back(const_cast<char*>(program.c_str()));
    for (const auto& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    const int result = posix_spawn(&m_pid, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(out[1]);
    close(err[1]);
    m_outPipe = out[0];
    m_errPipe = err[0];
    if (result != 0) {
        close(m_outPipe);
        close(m_errPipe);
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(result));
    }
}

ChildProcess::~ChildProcess()
{
    if (!m_status) {
        kill(m_pid, SIGKILL);
        waitpid(m_pid, nullptr, 0);
    }
    close(m_outPipe);
    close(m_errPipe);
}

// Takes in whatever the pipes hold, waiting up to `timeoutMs` for the first bytes.
void ChildProcess::collect(int timeoutMs)
{
    pollfd pipes[2] = { { m_outPipe, POLLIN, 0 }, { m_errPipe, POLLIN, 0 } };
    if (poll(pipes, 2, timeoutMs) <= 0)
        return;
    std::string* sinks[2] = { &m_out, &m_err };
    for (int i = 0; i < 2; ++i) {
        char buffer[4096];
        ssize_t n;
        while ((n = ::read(pipes[i].fd, buffer, sizeof buffer)) > 0)
            sinks[i]->append(buffer, static_cast<std::size_t>(n));
    }
}

std::optional<std::string> ChildProcess::readLine(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        const auto end = m_out.find('\n');
        if (end != std::string::npos) {
            std::string line = m_out.substr(0, end);
            m_out.erase(0, end + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return std::nullopt;
        pollfd p { m_outPipe, POLLIN, 0 };
        if (poll(&p, 1, static_cast<int>(left.count())) <= 0)
            continue;
        char buffer[4096];
        const ssize_t n = ::read(m_outPipe, buffer, sizeof buffer);
        if (n == 0)
            return std::nullopt;  // the child closed its output
        if (n > 0)
            m_out.append(buffer, static_cast<std::size_t>(n));
    }
}

void ChildProcess::signal(int number) const
{
    if (!m_status)
        kill(m_pid, number);
}

std::optional<int> ChildProcess::wait(std::chrono::milliseconds timeout)
{
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!m_status) {
        int status = 0;
        const pid_t done = waitpid(m_pid, &status, WNOHANG);
        if (done == m_pid) {
            m_status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        collect(5);
    }
    // The pipes are at their end once the child is gone (unless it left a grandchild holding them).
    collect(0);
    return m_status;
}

ProgramResult runProgram(const std::string& program, const std::vector<std::string>& arguments,
                         std::chrono::milliseconds timeout)
{
    ChildProcess child(program, arguments);
    ProgramResult result;
    if (auto status = child.wait(timeout))
        result.status = *status;
    result.out = child.output();
    result.err = child.errors();
    return result;
}

}  // namespace testsupport
