// The calling thread's last-error code with the detail of its failure, and the errno to
// Windows code mapping.
#include "platform/base.h"

#include <algorithm>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstring>

namespace {

thread_local DWORD t_lastError = ERROR_SUCCESS;

// Plain arrays: a thread_local std::string would need a guard on every SetLastError.
constexpr std::size_t kDetailCapacity = 512;
thread_local char t_detail[kDetailCapacity];
thread_local std::size_t t_detailLength = 0;
thread_local DWORD t_detailCode = ERROR_SUCCESS;

}  // namespace

extern "C" DWORD GetLastError()
{
    return t_lastError;
}

extern "C" void SetLastError(DWORD code)
{
    t_lastError = code;
    // A detail belongs to the failure that recorded it; the same code set again (a caller
    // restoring its saved error after a cleanup) keeps it.
    if (code != t_detailCode)
        t_detailLength = 0;
}

extern "C" DWORD zendrik_last_error_detail(LPSTR buffer, DWORD size)
{
    const std::size_t length = t_detailLength;
    if (buffer && size > 0) {
        const std::size_t copied = std::min<std::size_t>(length, size - 1);
        std::memcpy(buffer, t_detail, copied);
        buffer[copied] = '\0';
    }
    return static_cast<DWORD>(length);
}

namespace zendrik::base {

DWORD windowsErrorFromErrno(int error)
{
    switch (error) {
    case 0: return ERROR_SUCCESS;
    case ENOENT:
    case ENXIO:
    case ENODEV: return ERROR_FILE_NOT_FOUND;  // a COM port without a device is "not found"
    case ENOTDIR:
    case ELOOP: return ERROR_PATH_NOT_FOUND;
    case EMFILE:
    case ENFILE: return ERROR_TOO_MANY_OPEN_FILES;
    case EACCES:
    case EPERM:
    case EISDIR: return ERROR_ACCESS_DENIED;  // opening a folder as a file is refused so
    case EBADF: return ERROR_INVALID_HANDLE;
    case ENOMEM: return ERROR_NOT_ENOUGH_MEMORY;
    case ENOEXEC: return ERROR_BAD_EXE_FORMAT;
    case EROFS: return ERROR_WRITE_PROTECT;
    case ETXTBSY: return ERROR_SHARING_VIOLATION;
    case EAGAIN: return ERROR_LOCK_VIOLATION;
    case EBUSY: return ERROR_BUSY;
    case EEXIST: return ERROR_FILE_EXISTS;
    case EINVAL:
    case E2BIG:
    case ERANGE: return ERROR_INVALID_PARAMETER;
    case EPIPE: return ERROR_BROKEN_PIPE;
    case ENOSPC:
    case EDQUOT:
    case EFBIG: return ERROR_DISK_FULL;
    case ETIMEDOUT: return ERROR_TIMEOUT;
    case ENAMETOOLONG: return ERROR_FILENAME_EXCED_RANGE;
    case ENOTEMPTY: return ERROR_DIR_NOT_EMPTY;
    case ENOTTY:
    case ENOSYS: return ERROR_INVALID_FUNCTION;  // a comm call on something that is no port
    case ENOTSUP: return ERROR_NOT_SUPPORTED;
    case EINTR:
    case ECANCELED: return ERROR_OPERATION_ABORTED;
    case EFAULT: return ERROR_NOACCESS;
    case EOVERFLOW: return ERROR_INVALID_DATA;
    default: return ERROR_GEN_FAILURE;
    }
}

void setLastErrorFromErrno(int error)
{
    SetLastError(windowsErrorFromErrno(error));
}

void setLastErrorDetailUntraced(DWORD code, std::string_view detail)
{
    SetLastError(code);
    const std::size_t length = std::min(detail.size(), kDetailCapacity - 1);
    std::memcpy(t_detail, detail.data(), length);
    t_detail[length] = '\0';
    t_detailLength = length;
    t_detailCode = code;
}

void setLastErrorDetail(DWORD code, std::string_view detail)
{
    setLastErrorDetailUntraced(code, detail);
    if (tracing())
        trace("error", "%u: %s", static_cast<unsigned>(code), t_detail);
}

void setLastErrorDetailf(DWORD code, const char* format, ...)
{
    char text[kDetailCapacity];
    va_list arguments;
    va_start(arguments, format);
    const int length = std::vsnprintf(text, sizeof text, format, arguments);
    va_end(arguments);
    setLastErrorDetail(code, std::string_view(text, length < 0 ? 0 : std::min<std::size_t>(length, sizeof text - 1)));
}

std::string lastErrorDetail()
{
    return std::string(t_detail, t_detailLength);
}

std::string errnoText(int error)
{
    const char* text = strerrordesc_np(error);
    std::string result = text ? text : "error " + std::to_string(error);
    if (!result.empty() && result[0] >= 'A' && result[0] <= 'Z')
        result[0] = static_cast<char>(result[0] - 'A' + 'a');
    return result;
}

}  // namespace zendrik::base
