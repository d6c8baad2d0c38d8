// The atomic INI store every per-user store is written through.
#include "platform/base.h"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrik::base {
namespace {

std::mutex g_faultMutex;
testing::StoreWriteFault g_fault;

bool faultInjected(std::string_view path, std::string_view section, std::string_view key)
{
    testing::StoreWriteFault fault;
    {
        std::lock_guard lock(g_faultMutex);
        fault = g_fault;
    }
    return fault && fault(path, section, key);
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { if (m_fd >= 0) close(m_fd); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return m_fd; }
    int release() { int fd = m_fd; m_fd = -1; return fd; }
private:
    int m_fd;
};

std::string folderOf(const std::string& path)
{
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Reads the whole file: true with the bytes, true with nothing when it does not exist,
// false with errno when it exists and cannot be read.
bool readAll(const std::string& path, std::string& bytes)
{
    bytes.clear();
    Descriptor fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    if (fd.get() < 0)
        return errno == ENOENT;
    struct stat info {};
    if (fstat(fd.get(), &info) != 0)
        return false;
    if (!S_ISREG(info.st_mode)) {
        errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
        return false;
    }
    char buffer[8192];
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

// Replaces `path` by a file holding `bytes`: temporary sibling, fsync, rename, fsync folder.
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

// The exclusive lock on "<file>.lock", held while the object lives. The lock file is never
// renamed or removed, so every writer locks the same inode.
class StoreLock {
public:
    explicit StoreLock(const std::string& path)
    {
        std::string lockPath = path + ".lock";
        int fd = open(lockPath.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOCTTY, 0600);
        if (fd < 0)
            return;
        fchmod(fd, 0600);
        while (flock(fd, LOCK_EX) != 0) {
            if (errno != EINTR) {
                int saved = errno;
                close(fd);
                errno = saved;
                return;
            }
        }
        m_fd = fd;
    }
    ~StoreLock()
    {
        if (m_fd >= 0)
            close(m_fd);  // releases the lock
    }
    StoreLock(const StoreLock&) = delete;
    StoreLock& operator=(const StoreLock&) = delete;
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace

std::optional<IniDocument> IniStore::load() const
{
    std::string bytes;
    if (!readAll(m_path, bytes)) {
        setLastErrorFromErrno(errno);
        return std::nullopt;
    }
    return IniDocument::parse(bytes);
}

std::optional<std::string> IniStore::value(std::string_view section, std::string_view key) const
{
    auto document = load();
    return document ? document->value(section, key) : std::nullopt;
}

bool IniStore::update(const Edit& edit, std::string_view section, std::string_view key)
{
    if (faultInjected(m_path, section, key)) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    StoreLock lock(m_path);
    if (!lock.held()) {
        // The lock file sits next to the store, so "no such file" means a missing folder.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : windowsErrorFromErrno(errno));
        return false;
    }
    std::string before;
    if (!readAll(m_path, before)) {
        setLastErrorFromErrno(errno);  // never replace what could not be read
        return false;
    }
    IniDocument document = IniDocument::parse(before);
    if (!edit(document))
        return true;
    std::string after = document.text();
    if (after == before)
        return true;
    if (!replaceFile(m_path, after)) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool IniStore::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    if (!IniDocument::isStorableSection(section) || !IniDocument::isStorableKey(key)
        || !IniDocument::isStorableValue(value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return update([&](IniDocument& d) { return d.setValue(section, key, value); }, section, key);
}

bool IniStore::removeKey(std::string_view section, std::string_view key)
{
    return update([&](IniDocument& d) { d.removeKey(section, key); return true; }, section, key);
}

bool IniStore::removeSection(std::string_view section)
{
    return update([&](IniDocument& d) { d.removeSection(section); return true; }, section, {});
}

namespace testing {

void failProfileWrites(StoreWriteFault predicate)
{
    std::lock_guard lock(g_faultMutex);
    g_fault = std::move(predicate);
}

}  // namespace testing

}  // namespace zendrik::base
