// Starting child programs and reaping them without a thread.
//
// A SIGCHLD handler waits only for the pids this layer started (kept in a lock-free table an
// async-signal-safe handler can read), then passes the signal on to a handler the host had.
// A host that ignores SIGCHLD has the kernel reap for it, so nothing is installed then. A
// child that ends before its pid is in the table is caught by the reaping pass each start
// makes after recording the pid.
#include "platform/base.h"

#include <array>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <mutex>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace zendrik::base {
namespace {

constexpr std::size_t kSlots = 256;
std::array<std::atomic<pid_t>, kSlots> g_children {};
struct sigaction g_previous {};
std::once_flag g_installOnce;

void reapRecorded()
{
    int saved = errno;
    for (auto& slot : g_children) {
        pid_t pid = slot.load();
        if (pid <= 0)
            continue;
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        if (r == pid || (r < 0 && errno == ECHILD))
            slot.compare_exchange_strong(pid, 0);
    }
    errno = saved;
}

void onChildSignal(int signal, siginfo_t* info, void* context)
{
    reapRecorded();
    if ((g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_sigaction)
        g_previous.sa_sigaction(signal, info, context);
    else if (!(g_previous.sa_flags & SA_SIGINFO) && g_previous.sa_handler != SIG_DFL
             && g_previous.sa_handler != SIG_IGN)
        g_previous.sa_handler(signal);
}

void installReaper()
{
    struct sigaction current {};
    sigaction(SIGCHLD, nullptr, &current);
    if (!(current.sa_flags & SA_SIGINFO) && current.sa_handler == SIG_IGN)
        return;
    g_previous = current;
    struct sigaction ours {};
    ours.sa_sigaction = onChildSignal;
    ours.sa_flags = SA_SIGINFO | SA_RESTART | SA_NOCLDSTOP;
    sigemptyset(&ours.sa_mask);
    sigaction(SIGCHLD, &ours, nullptr);
}

// false when kSlots started children still run: this layer does not reap such a child.
bool record(pid_t pid)
{
    for (auto& slot : g_children) {
        pid_t empty = 0;
        if (slot.compare_exchange_strong(empty, pid))
            return true;
    }
    return false;
}

int failWith(int error, DWORD code)
{
    errno = error;
    SetLastError(code);
    return -1;
}

}  // namespace

std::size_t reapFinishedChildren()
{
    reapRecorded();
    std::size_t running = 0;
    for (auto& slot : g_children)
        running += slot.load() > 0;
    return running;
}

std::intptr_t spawnProcess(SpawnMode mode, std::string_view windowsPath, const std::vector<std::string>& arguments)
{
    ResolvedPath resolved = resolvePath(windowsPath);
    if (windowsPath.empty() || resolved.trailingSeparator || !resolved.exists)
        return failWith(ENOENT, resolved.parentExists || windowsPath.empty() ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    struct stat info {};
    if (stat(resolved.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode))
        return failWith(EACCES, ERROR_ACCESS_DENIED);

    std::vector<char*> argv;
    for (const std::string& argument : arguments)
        argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);  // only the standard streams
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);

    if (mode == SpawnMode::NoWait)
        std::call_once(g_installOnce, installReaper);
    pid_t pid = -1;
    int error = posix_spawn(&pid, resolved.path.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (error != 0)
        return failWith(error, error == ENOEXEC ? ERROR_BAD_EXE_FORMAT : windowsErrorFromErrno(error));

    if (mode == SpawnMode::Wait) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0) {
            if (errno != EINTR)
                return failWith(errno, windowsErrorFromErrno(errno));
        }
        return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    }
    reapRecorded();
    record(pid);
    reapRecorded();  // the child may have ended before its pid was recorded
    return pid;
}

}  // namespace zendrik::base

extern "C" std::intptr_t _spawnl(int mode, const char* path, const char* arg0, ...)
{
    if (!path || (mode != _P_WAIT && mode != _P_NOWAIT)) {
        errno = EINVAL;
        SetLastError(ERROR_INVALID_PARAMETER);
        return -1;
    }
    std::vector<std::string> arguments;
    va_list list;
    va_start(list, arg0);
    for (const char* argument = arg0; argument; argument = va_arg(list, const char*))
        arguments.emplace_back(argument);
    va_end(list);
    using zendrik::base::SpawnMode;
    return zendrik::base::spawnProcess(mode == _P_WAIT ? SpawnMode::Wait : SpawnMode::NoWait, path, arguments);
}
