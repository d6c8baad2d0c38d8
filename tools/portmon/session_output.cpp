#include "session_output.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace zendrik::portmon {

namespace {

int openFile(const std::string& path, int flags, std::string& error)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | flags, 0666);
    if (fd < 0)
        error = "cannot write " + path + ": " + std::strerror(errno);
    return fd;
}

}  // namespace

std::string localDateTime()
{
    const std::time_t seconds = std::time(nullptr);
    std::tm local {};
    localtime_r(&seconds, &local);
    char text[32] = {};
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

SessionOutput::SessionOutput(TimeStyle time, ByteStyle bytes)
    : m_timeline(time, bytes), m_start(std::chrono::steady_clock::now())
{
}

SessionOutput::~SessionOutput()
{
    if (m_log >= 0)
        ::close(m_log);
    if (m_record >= 0)
        ::close(m_record);
}

bool SessionOutput::openLog(const std::string& path, const std::string& ports, std::string& error)
{
    m_log = openFile(path, O_APPEND, error);
    return m_log >= 0 && writeTo(m_log, "# zendrik-portmon " + ports + ", started " + localDateTime() + "\n");
}

bool SessionOutput::openRecord(const std::string& path, const std::string& port, std::string& error)
{
    m_record = openFile(path, O_TRUNC, error);
    return m_record >= 0
        && writeTo(m_record, std::string(tools::kRecordHeader) + "\n# " + port + ", recorded by zendrik-portmon on "
                       + localDateTime() + "\n# seconds since the start, > to the device, < from the device\n");
}

Timestamp SessionOutput::now() const
{
    const auto since = std::chrono::steady_clock::now() - m_start;
    const auto wall = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(wall);
    std::tm local {};
    localtime_r(&seconds, &local);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(wall.time_since_epoch()).count() % 1000;
    return Timestamp { std::chrono::duration_cast<std::chrono::milliseconds>(since).count(),
                       ((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms };
}

bool SessionOutput::writeTo(int fd, std::string_view text)
{
    while (!text.empty()) {
        const ssize_t n = ::write(fd, text.data(), text.size());
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (!m_failed && fd != STDOUT_FILENO) {
                const std::string message = std::string("zendrik-portmon: cannot write the log or record: ")
                    + std::strerror(errno) + "\n";
                (void)!::write(STDERR_FILENO, message.data(), message.size());
                m_failed = true;
            }
            return false;
        }
        text.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

// The files first: whatever the terminal has shown is already in them when the program is
// killed right after.
void SessionOutput::emit(const std::string& text)
{
    if (text.empty())
        return;
    if (m_log >= 0)
        writeTo(m_log, text);
    writeTo(STDOUT_FILENO, text);
}

void SessionOutput::traffic(std::string_view port, Direction direction, std::string_view bytes)
{
    const Timestamp time = now();
    if (m_record >= 0)
        writeTo(m_record, tools::formatRecordLine(time.sinceStartMs,
                                                  direction == Direction::Sent ? tools::Flow::ToDevice
                                                                               : tools::Flow::FromDevice,
                                                  bytes));
    emit(m_timeline.traffic(time, port, direction, bytes));
}

void SessionOutput::note(std::string_view port, std::string_view text)
{
    emit(m_timeline.note(now(), port, text));
}

void SessionOutput::finish()
{
    emit(m_timeline.finish());
}

}  // namespace zendrik::portmon
