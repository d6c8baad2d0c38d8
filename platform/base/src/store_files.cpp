// File operations under the atomic INI store.
#include "store_files.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrik::base::store {
namespace {

constexpr int kMaxLinkHops = 40;  // as the kernel's own limit
constexpr time_t kStaleTemporaryAge = 60;

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

// The six characters mkostemp puts in place of XXXXXX.
bool isTemporarySuffix(const char* suffix)
{
    if (std::strlen(suffix) != 6)
        return false;
    for (const char* c = suffix; *c; ++c) {
        const bool alnum = (*c >= 'a' && *c <= 'z') || (*c >= 'A' && *c <= 'Z') || (*c >= '0' && *c <= '9');
        if (!alnum)
            return false;
    }
    return true;
}

}  // namespace

Descriptor::~Descriptor()
{
    if (m_fd >= 0)
        close(m_fd);
}

std::string folderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string followLinks(std::string path)
{
    for (int hop = 0; hop < kMaxLinkHops; ++hop) {
        struct stat info {};
        if (lstat(path.c_str(), &info) != 0 || !S_ISLNK(info.st_mode))
            return path;
        std::string target(PATH_MAX, '\0');
        const ssize_t n = readlink(path.c_str(), target.data(), target.size());
        if (n <= 0 || static_cast<std::size_t>(n) >= target.size())
            return path;
        target.resize(static_cast<std::size_t>(n));
        path = target.front() == '/' ? target : folderOf(path) + "/" + target;
    }
    return path;  // a loop of links: opening it fails with ELOOP
}

int openForReading(const std::string& path)
{
    Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
    if (fd.get() < 0)
        return -1;
    struct stat info {};
    if (fstat(fd.get(), &info) != 0)
        return -1;
    if (!S_ISREG(info.st_mode)) {
        errno = EACCES;
        return -1;
    }
    return fd.release();
}

bool readAll(const std::string& path, std::string& bytes)
{
    bytes.clear();
    Descriptor fd(openForReading(path));
    if (fd.get() < 0)
        return errno == ENOENT;
    char buffer[65536];
    for (;;) {
        ssize_t n = read(fd.get(), buffer, sizeof buffer);
        if (n == 0)
            return true;
        if (n < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        bytes.append(buffer, static_cast<std::size_t>(n));
    }
}

bool mayReplace(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && !(info.st_mode & S_IWUSR)) {
        errno = EACCES;
        return false;
    }
    return true;
}

bool replaceFile(const std::string& path, const std::string& bytes)
{
    std::string temporary = path + ".tmp-XXXXXX";
    Descriptor fd(mkostemp(temporary.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return false;
    bool written = fchmod(fd.get(), 0600) == 0 && writeAll(fd.get(), bytes) && fsync(fd.get()) == 0;
    int saved = errno;
    if (close(fd.release()) != 0 && written) {
        written = false;
        saved = errno;
    }
    if (!written || rename(temporary.c_str(), path.c_str()) != 0) {
        if (written)
            saved = errno;
        unlink(temporary.c_str());
        errno = saved;
        return false;
    }
    Descriptor folder(open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() >= 0)
        fsync(folder.get());
    return true;
}

void removeStaleTemporaries(const std::string& path)
{
    const auto slash = path.find_last_of('/');
    const std::string prefix = (slash == std::string::npos ? path : path.substr(slash + 1)) + ".tmp-";
    DIR* folder = opendir(folderOf(path).c_str());
    if (!folder)
        return;
    const time_t now = time(nullptr);
    while (const dirent* entry = readdir(folder)) {
        if (std::strncmp(entry->d_name, prefix.c_str(), prefix.size()) != 0
            || !isTemporarySuffix(entry->d_name + prefix.size()))
            continue;
        struct stat info {};
        if (fstatat(dirfd(folder), entry->d_name, &info, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISREG(info.st_mode)
            || info.st_uid != geteuid() || now - info.st_mtime < kStaleTemporaryAge)
            continue;
        unlinkat(dirfd(folder), entry->d_name, 0);
    }
    closedir(folder);
}

StoreLock::StoreLock(const std::string& path)
{
    const std::string lockPath = path + ".lock";
    Descriptor fd(open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NOFOLLOW | O_NONBLOCK, 0600));
    if (fd.get() < 0) {
        if (errno == ELOOP)
            errno = EACCES;  // a planted link
        return;
    }
    struct stat info {};
    if (fstat(fd.get(), &info) != 0)
        return;
    if (!S_ISREG(info.st_mode)) {
        errno = EACCES;
        return;
    }
    if ((info.st_mode & 07777) != 0600)
        fchmod(fd.get(), 0600);
    while (flock(fd.get(), LOCK_EX) != 0) {
        if (errno != EINTR)
            return;
    }
    m_fd = fd.release();
}

StoreLock::~StoreLock()
{
    if (m_fd >= 0)
        close(m_fd);  // releases the lock
}

}  // namespace zendrik::base::store
