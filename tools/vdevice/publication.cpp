#include "publication.h"

#include "error_text.h"
#include "platform/comm.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace zendrik::vdevice {

namespace {

bool writeAll(int fd, const std::string& bytes)
{
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<std::size_t>(n);
    }
    return true;
}

}  // namespace

Publication::~Publication()
{
    std::vector<std::string> ignored;
    withdraw(ignored);
}

bool Publication::writePathFile(const std::string& file, std::string& error)
{
    // Written beside the target and renamed over it, so a watcher never reads half a path.
    std::string temporary = file + ".tmp-XXXXXX";
    const int fd = mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + file + ": " + std::strerror(errno);
        return false;
    }
    const bool written = writeAll(fd, m_devicePath + "\n") && fsync(fd) == 0;
    const int savedErrno = errno;
    ::close(fd);
    if (!written || ::rename(temporary.c_str(), file.c_str()) != 0) {
        error = "cannot write " + file + ": " + std::strerror(written ? errno : savedErrno);
        ::unlink(temporary.c_str());
        return false;
    }
    m_pathFile = file;
    return true;
}

bool Publication::mapPort(int number, std::string& error)
{
    // The earlier entry is remembered for the stop; a writer that slips in between the read
    // and the change only costs another round.
    for (int attempt = 0; attempt < 5; ++attempt) {
        const auto previous = comm::portMapEntry(number);
        if (comm::replacePortMapEntry(number, previous, m_devicePath)) {
            m_mappedPort = number;
            m_previousEntry = previous;
            return true;
        }
        if (GetLastError() != ERROR_INVALID_DATA)
            break;
    }
    error = "cannot map COM" + std::to_string(number) + ": " + tools::lastErrorText();
    return false;
}

void Publication::withdraw(std::vector<std::string>& notes)
{
    if (m_pathFile) {
        if (::unlink(m_pathFile->c_str()) != 0 && errno != ENOENT)
            notes.push_back("cannot remove " + *m_pathFile + ": " + std::strerror(errno));
        m_pathFile.reset();
    }
    if (m_mappedPort != 0) {
        const std::string port = "COM" + std::to_string(m_mappedPort);
        if (!comm::replacePortMapEntry(m_mappedPort, m_devicePath, m_previousEntry)) {
            if (GetLastError() == ERROR_INVALID_DATA)
                notes.push_back(port + " was mapped elsewhere meanwhile; left as it is");
            else
                notes.push_back("cannot unmap " + port + ": " + tools::lastErrorText());
        }
        m_mappedPort = 0;
    }
}

}  // namespace zendrik::vdevice
