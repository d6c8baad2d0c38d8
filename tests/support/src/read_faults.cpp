// The test program's read(): a file is told by the path its descriptor names, so a fault
// hits the planned file whichever name opened it.
#include "read_faults.h"

#include "platform/base.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <dlfcn.h>
#include <map>
#include <mutex>
#include <unistd.h>

namespace testsupport {
namespace {

std::mutex g_mutex;
std::map<std::string, int> g_faults;
std::atomic<bool> g_planned{false};  // reads pay nothing more while no fault is planned

std::string openedPath(int fd)
{
    const std::string link = "/proc/self/fd/" + std::to_string(fd);
    char target[PATH_MAX];
    const ssize_t n = readlink(link.c_str(), target, sizeof target);
    return n > 0 ? std::string(target, static_cast<std::size_t>(n)) : std::string();
}

bool takeFault(int fd)
{
    if (!g_planned.load(std::memory_order_acquire))
        return false;
    const int saved = errno;
    const std::string path = openedPath(fd);
    errno = saved;
    std::lock_guard lock(g_mutex);
    auto it = g_faults.find(path);
    if (it == g_faults.end())
        return false;
    if (--it->second <= 0)
        g_faults.erase(it);
    g_planned.store(!g_faults.empty(), std::memory_order_release);
    return true;
}

}  // namespace

void failNextReads(const std::string& path, int count)
{
    std::lock_guard lock(g_mutex);
    g_faults[zendrik::base::resolvedPath(path)] += count;
    g_planned.store(true, std::memory_order_release);
}

void clearReadFaults()
{
    std::lock_guard lock(g_mutex);
    g_faults.clear();
    g_planned.store(false, std::memory_order_release);
}

}  // namespace testsupport

extern "C" ssize_t read(int fd, void* buffer, size_t count)
{
    using Read = ssize_t (*)(int, void*, size_t);
    static const auto real = reinterpret_cast<Read>(dlsym(RTLD_NEXT, "read"));
    if (testsupport::takeFault(fd)) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, count);
}
