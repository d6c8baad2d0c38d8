// Buffered file streams with the C run time's text mode.
#include "platform/base.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace zendrik::base {
namespace {

constexpr char kCtrlZ = 0x1A;

int openFlags(const FileStream::Options& options)
{
    int flags = O_CLOEXEC | O_NOCTTY;
    switch (options.access) {
    case FileStream::Access::Read: flags |= O_RDONLY; break;
    case FileStream::Access::Write: flags |= O_WRONLY; break;
    case FileStream::Access::ReadWrite: flags |= O_RDWR; break;
    }
    switch (options.creation) {
    case FileStream::Creation::OpenExisting: break;
    case FileStream::Creation::CreateAlways: flags |= O_CREAT | O_TRUNC; break;
    case FileStream::Creation::OpenAlways: flags |= O_CREAT; break;
    }
    return flags;
}

}  // namespace

std::unique_ptr<FileStream> FileStream::open(std::string_view windowsPath, const Options& options)
{
    ResolvedPath resolved = resolvePath(windowsPath);
    if (resolved.trailingSeparator) {
        struct stat info {};
        bool folder = resolved.exists && stat(resolved.path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        SetLastError(folder ? ERROR_ACCESS_DENIED : ERROR_INVALID_NAME);
        return nullptr;
    }
    if (!resolved.exists && !resolved.parentExists) {
        SetLastError(ERROR_PATH_NOT_FOUND);
        return nullptr;
    }
    int fd = ::open(resolved.path.c_str(), openFlags(options), 0666);
    if (fd < 0) {
        setLastErrorFromErrno(errno);
        return nullptr;
    }
    struct stat info {};
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        SetLastError(ERROR_ACCESS_DENIED);  // a folder is not a file
        return nullptr;
    }
    return std::unique_ptr<FileStream>(new FileStream(fd, resolvedPath(resolved.path), options));
}

FileStream::FileStream(int fd, std::string path, const Options& options)
    : m_fd(fd)
    , m_path(std::move(path))
    , m_options(options)
    , m_buffer(std::max<std::size_t>(options.bufferSize, 1))
{
}

FileStream::~FileStream()
{
    close(m_fd);
}

FileStream::Fill FileStream::fill()
{
    if (m_pendingError)
        return Fill::Error;
    m_bufferOffset += static_cast<std::int64_t>(m_end);
    m_begin = m_end = 0;
    for (;;) {
        ssize_t n = ::read(m_fd, m_buffer.data(), m_buffer.size());
        if (n > 0) {
            m_end = static_cast<std::size_t>(n);
            return Fill::Data;
        }
        if (n == 0)
            return Fill::End;
        if (errno != EINTR) {
            SetLastError(errno == EIO ? ERROR_READ_FAULT : windowsErrorFromErrno(errno));
            return Fill::Error;
        }
    }
}

// The next raw byte without taking it: 0..255, -1 at the end of the file, -2 on an error.
int FileStream::rawPeek()
{
    if (m_begin == m_end) {
        Fill result = fill();
        if (result != Fill::Data)
            return result == Fill::End ? -1 : -2;
    }
    return static_cast<unsigned char>(m_buffer[m_begin]);
}

int FileStream::get()
{
    if (m_ctrlZ)
        return -1;
    int byte = rawPeek();
    if (byte < 0) {
        if (byte == -2)
            m_error = true;
        return byte;
    }
    if (m_options.translation == Translation::Binary) {
        ++m_begin;
        return byte;
    }
    if (byte == kCtrlZ) {
        m_ctrlZ = true;  // stays at the 0x1A, so every later read ends here too
        return -1;
    }
    ++m_begin;
    if (byte != '\r')
        return byte;
    // A CR that ends a buffer fill looks at the next fill before it decides.
    int next = rawPeek();
    if (next == '\n') {
        ++m_begin;
        return '\n';
    }
    if (next == -2) {
        m_pendingError = true;  // this CR is delivered; the next read reports the failure
        m_error = false;
    }
    return '\r';
}

std::ptrdiff_t FileStream::read(void* buffer, std::size_t size)
{
    auto* out = static_cast<unsigned char*>(buffer);
    std::size_t done = 0;
    while (done < size) {
        int byte = get();
        if (byte == -2) {
            if (done == 0)
                return -1;
            m_pendingError = true;  // report it on the next call, after the bytes before it
            m_error = false;
            break;
        }
        if (byte < 0)
            break;
        out[done++] = static_cast<unsigned char>(byte);
    }
    return static_cast<std::ptrdiff_t>(done);
}

bool FileStream::readLine(std::string& line)
{
    line.clear();
    for (;;) {
        int byte = get();
        if (byte == -2)
            return false;
        if (byte < 0)
            return !line.empty();
        line.push_back(static_cast<char>(byte));
        if (byte == '\n')
            return true;
    }
}

bool FileStream::write(const void* data, std::size_t size)
{
    if (m_begin != m_end && !seek(0, Origin::Current))  // drop read-ahead before writing
        return false;
    const char* in = static_cast<const char*>(data);
    std::string translated;
    if (m_options.translation == Translation::Text) {
        translated.reserve(size + size / 8);
        for (std::size_t i = 0; i < size; ++i) {
            if (in[i] == '\n')
                translated.push_back('\r');
            translated.push_back(in[i]);
        }
        in = translated.data();
        size = translated.size();
    }
    std::size_t done = 0;
    while (done < size) {
        ssize_t n = ::write(m_fd, in + done, size - done);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            setLastErrorFromErrno(errno);
            m_error = true;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    m_bufferOffset += static_cast<std::int64_t>(done);
    return true;
}

bool FileStream::flush()
{
    return true;  // writes are not buffered
}

std::int64_t FileStream::tell() const
{
    return m_bufferOffset + static_cast<std::int64_t>(m_begin);
}

bool FileStream::seek(std::int64_t offset, Origin origin)
{
    std::int64_t target = offset;
    if (origin == Origin::Current)
        target += tell();
    else if (origin == Origin::End)
        target += length();
    if (target < 0 || lseek(m_fd, target, SEEK_SET) < 0) {
        SetLastError(target < 0 ? ERROR_INVALID_PARAMETER : windowsErrorFromErrno(errno));
        return false;
    }
    m_bufferOffset = target;
    m_begin = m_end = 0;
    m_ctrlZ = false;
    m_pendingError = false;
    return true;
}

std::int64_t FileStream::length() const
{
    struct stat info {};
    return fstat(m_fd, &info) == 0 ? static_cast<std::int64_t>(info.st_size) : -1;
}

}  // namespace zendrik::base
