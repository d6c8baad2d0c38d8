// The opt-in trace: one line per event, to standard error or a file named by ZENDRIK_TRACE.
#include "platform/base/trace.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <string>
#include <unistd.h>

namespace zendrik::base {

std::atomic<int> g_traceLevel { kTraceOff };

namespace {

// The descriptor changes only at load and through setTraceTarget; the lock keeps a line
// from going to a descriptor that is being replaced.
std::mutex g_traceLock;
int g_traceFd = -1;

void closeTraceFile()
{
    if (g_traceFd > STDERR_FILENO)
        ::close(g_traceFd);
    g_traceFd = -1;
}

int openTraceFile(const std::string& path)
{
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
}

void writeLine(std::string& line)
{
    line.push_back('\n');
    std::lock_guard guard(g_traceLock);
    if (g_traceFd < 0)
        return;
    const int keep = errno;
    const char* data = line.data();
    std::size_t left = line.size();
    while (left > 0) {
        const ssize_t written = ::write(g_traceFd, data, left);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    errno = keep;
}

std::string linePrefix(const char* area)
{
    timespec now {};
    clock_gettime(CLOCK_REALTIME, &now);
    tm local {};
    localtime_r(&now.tv_sec, &local);
    char prefix[96];
    const int length = std::snprintf(prefix, sizeof prefix, "zendrik[%d] %02d:%02d:%02d.%03ld %s: ",
                                     static_cast<int>(::getpid()), local.tm_hour, local.tm_min,
                                     local.tm_sec, now.tv_nsec / 1000000, area);
    return std::string(prefix, length > 0 ? std::min<std::size_t>(length, sizeof prefix - 1) : 0);
}

bool enabledBy(const char* value)
{
    return value && *value && std::strcmp(value, "0") != 0;
}

// Read once, when the library is loaded: the trace costs nothing to ask about afterwards.
[[gnu::constructor]] void configureTraceFromEnvironment()
{
    const char* target = std::getenv("ZENDRIK_TRACE");
    if (!enabledBy(target))
        return;
    if (std::strcmp(target, "1") == 0 || std::strcmp(target, "stderr") == 0) {
        g_traceFd = STDERR_FILENO;
    } else {
        g_traceFd = openTraceFile(target);
        if (g_traceFd < 0) {
            const int error = errno;
            g_traceFd = STDERR_FILENO;
            std::string line = linePrefix("trace") + "cannot open " + target + " (" + std::strerror(error)
                + "), tracing to standard error";
            writeLine(line);
        }
    }
    g_traceLevel.store(enabledBy(std::getenv("ZENDRIK_TRACE_DATA")) ? kTraceData : kTraceEvents);
}

}  // namespace

void trace(const char* area, const char* format, ...)
{
    std::string line = linePrefix(area);
    char text[1024];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    if (length > 0)
        line.append(text, std::min<std::size_t>(length, sizeof text - 1));
    writeLine(line);
}

void traceBytes(const char* area, const char* what, const void* bytes, std::size_t count)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string line = linePrefix(area);
    line += what;
    line += ' ' + std::to_string(count) + (count == 1 ? " byte:" : " bytes:");
    const auto* data = static_cast<const unsigned char*>(bytes);
    for (std::size_t i = 0; i < count; ++i) {
        line += ' ';
        line += kDigits[data[i] >> 4];
        line += kDigits[data[i] & 0x0F];
    }
    writeLine(line);
}

bool setTraceTarget(const std::string& path, TraceLevel level)
{
    g_traceLevel.store(kTraceOff);
    std::lock_guard guard(g_traceLock);
    closeTraceFile();
    if (level == kTraceOff)
        return true;
    g_traceFd = path == "stderr" ? STDERR_FILENO : openTraceFile(path);
    if (g_traceFd < 0)
        return false;
    g_traceLevel.store(level);
    return true;
}

}  // namespace zendrik::base
