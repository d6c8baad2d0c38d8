#include "relay_link.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace zendrik::portmon {

namespace {

std::string readLink(const std::string& path)
{
    char target[PATH_MAX];
    const ssize_t length = ::readlink(path.c_str(), target, sizeof target - 1);
    return length > 0 ? std::string(target, static_cast<std::size_t>(length)) : std::string();
}

// An abstract socket lives exactly as long as its holder: no file is left by a killed relay.
int claim(const std::string& path)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    char name[64];
    std::snprintf(name, sizeof name, "zendrik-portmon-relay-%016zx", std::hash<std::string> {}(path));
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name, std::strlen(name));
    const auto size = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + std::strlen(name));
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), size) != 0) {
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

}  // namespace

RelayLink::~RelayLink()
{
    withdraw();
}

bool RelayLink::publish(const std::string& path, const std::string& device, std::string& error)
{
    std::error_code ignored;
    const std::string full = std::filesystem::absolute(path, ignored).lexically_normal().string();
    m_claim = claim(full);
    if (m_claim < 0) {
        error = errno == EADDRINUSE ? path + " is the link of a running relay"
                                    : "cannot claim " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat info {};
    if (::lstat(path.c_str(), &info) == 0) {
        // Only what a relay leaves behind may go: a link into /dev/pts, whose relay is gone.
        if (!S_ISLNK(info.st_mode) || readLink(path).rfind("/dev/pts/", 0) != 0) {
            error = path + " exists and is no link a relay left; remove it or choose another path";
            return false;
        }
    } else if (errno != ENOENT) {
        error = "cannot use " + path + ": " + std::strerror(errno);
        return false;
    }
    // Made beside it and renamed over it, so the path never names nothing or half a link.
    const std::string fresh = path + ".new-" + std::to_string(::getpid());
    ::unlink(fresh.c_str());
    if (::symlink(device.c_str(), fresh.c_str()) != 0 || ::rename(fresh.c_str(), path.c_str()) != 0) {
        error = "cannot make the link " + path + ": " + std::strerror(errno);
        ::unlink(fresh.c_str());
        return false;
    }
    m_path = path;
    m_device = device;
    return true;
}

void RelayLink::withdraw()
{
    if (!m_path.empty() && readLink(m_path) == m_device)
        ::unlink(m_path.c_str());
    m_path.clear();
    if (m_claim >= 0)
        ::close(m_claim);
    m_claim = -1;
}

}  // namespace zendrik::portmon
