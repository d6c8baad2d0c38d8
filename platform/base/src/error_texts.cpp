// English message texts of the last-error codes the layer sets. The texts carry no inserts:
// where the platform's wording has one, the sentence names "the file" instead.
#include "platform/base.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace {

struct MessageText {
    DWORD code;
    const char* text;
};

// Sorted by code.
constexpr MessageText kTexts[] = {
    { ERROR_SUCCESS, "The operation completed successfully." },
    { ERROR_INVALID_FUNCTION, "Incorrect function." },
    { ERROR_FILE_NOT_FOUND, "The system cannot find the file specified." },
    { ERROR_PATH_NOT_FOUND, "The system cannot find the path specified." },
    { ERROR_TOO_MANY_OPEN_FILES, "The system cannot open the file." },
    { ERROR_ACCESS_DENIED, "Access is denied." },
    { ERROR_INVALID_HANDLE, "The handle is invalid." },
    { ERROR_NOT_ENOUGH_MEMORY, "Not enough memory resources are available to process this command." },
    { ERROR_BAD_FORMAT, "An attempt was made to load a program with an incorrect format." },
    { ERROR_INVALID_DATA, "The data is invalid." },
    { ERROR_OUTOFMEMORY, "Not enough memory resources are available to complete this operation." },
    { ERROR_NO_MORE_FILES, "There are no more files." },
    { ERROR_WRITE_PROTECT, "The media is write protected." },
    { ERROR_NOT_READY, "The device is not ready." },
    { ERROR_BAD_COMMAND, "The device does not recognize the command." },
    { ERROR_WRITE_FAULT, "The system cannot write to the specified device." },
    { ERROR_READ_FAULT, "The system cannot read from the specified device." },
    { ERROR_GEN_FAILURE, "A device attached to the system is not functioning." },
    { ERROR_SHARING_VIOLATION, "The process cannot access the file because it is being used by another process." },
    { ERROR_LOCK_VIOLATION, "The process cannot access the file because another process has locked a portion of the file." },
    { ERROR_HANDLE_EOF, "Reached the end of the file." },
    { ERROR_HANDLE_DISK_FULL, "The disk is full." },
    { ERROR_NOT_SUPPORTED, "The request is not supported." },
    { ERROR_FILE_EXISTS, "The file exists." },
    { ERROR_INVALID_PARAMETER, "The parameter is incorrect." },
    { ERROR_BROKEN_PIPE, "The pipe has been ended." },
    { ERROR_DISK_FULL, "There is not enough space on the disk." },
    { ERROR_SEM_TIMEOUT, "The semaphore timeout period has expired." },
    { ERROR_INSUFFICIENT_BUFFER, "The data area passed to a system call is too small." },
    { ERROR_INVALID_NAME, "The filename, directory name, or volume label syntax is incorrect." },
    { ERROR_MOD_NOT_FOUND, "The specified module could not be found." },
    { ERROR_PROC_NOT_FOUND, "The specified procedure could not be found." },
    { ERROR_DIR_NOT_EMPTY, "The directory is not empty." },
    { ERROR_BUSY, "The requested resource is in use." },
    { ERROR_ALREADY_EXISTS, "Cannot create a file when that file already exists." },
    { ERROR_BAD_EXE_FORMAT, "The file is not a valid application." },
    { ERROR_FILENAME_EXCED_RANGE, "The filename or extension is too long." },
    { WAIT_TIMEOUT, "The wait operation timed out." },
    { ERROR_DIRECTORY, "The directory name is invalid." },
    { ERROR_OPERATION_ABORTED, "The I/O operation has been aborted because of either a thread exit or an application request." },
    { ERROR_IO_INCOMPLETE, "Overlapped I/O event is not in a signaled state." },
    { ERROR_IO_PENDING, "Overlapped I/O operation is in progress." },
    { ERROR_NOACCESS, "Invalid access to memory location." },
    { ERROR_CANTOPEN, "The configuration registry key could not be opened." },
    { ERROR_CANTREAD, "The configuration registry key could not be read." },
    { ERROR_CANTWRITE, "The configuration registry key could not be written." },
    { ERROR_NO_UNICODE_TRANSLATION, "No mapping for the Unicode character exists in the target multi-byte code page." },
    { ERROR_COUNTER_TIMEOUT, "A serial I/O operation completed because the timeout period expired. (The IOCTL_SERIAL_XOFF_COUNTER did not reach zero.)" },
    { ERROR_DEVICE_NOT_CONNECTED, "The device is not connected." },
    { ERROR_CONNECTION_REFUSED, "The remote computer refused the network connection." },
    { ERROR_NETWORK_UNREACHABLE, "The network location cannot be reached." },
    { ERROR_HOST_UNREACHABLE, "The remote host cannot be reached." },
    { ERROR_INVALID_WINDOW_HANDLE, "Invalid window handle." },
    { ERROR_CANNOT_FIND_WND_CLASS, "Cannot find window class." },
    { ERROR_WINDOW_OF_OTHER_THREAD, "Invalid window; it belongs to other thread." },
    { ERROR_CLASS_ALREADY_EXISTS, "Class already exists." },
    { ERROR_TIMEOUT, "This operation returned because the timeout period expired." },
    { ERROR_RESOURCE_DATA_NOT_FOUND, "The specified image file did not contain a resource section." },
    { ERROR_RESOURCE_TYPE_NOT_FOUND, "The specified resource type cannot be found in the image file." },
    { ERROR_RESOURCE_NAME_NOT_FOUND, "The specified resource name cannot be found in the image file." },
    { ERROR_RESOURCE_LANG_NOT_FOUND, "The specified resource language ID cannot be found in the image file." },
    { WSAHOST_NOT_FOUND, "No such host is known." },
};

static_assert(std::is_sorted(std::begin(kTexts), std::end(kTexts),
                             [](const MessageText& a, const MessageText& b) { return a.code < b.code; }));

const char* textOf(DWORD code)
{
    auto it = std::lower_bound(std::begin(kTexts), std::end(kTexts), code,
                               [](const MessageText& entry, DWORD c) { return entry.code < c; });
    return it != std::end(kTexts) && it->code == code ? it->text : nullptr;
}

bool isServedLanguage(DWORD languageId)
{
    constexpr DWORD kPrimaryMask = 0x3FF;
    constexpr DWORD kNeutral = 0x00;
    constexpr DWORD kEnglish = 0x09;
    DWORD primary = languageId & kPrimaryMask;
    return languageId <= 0xFFFF && (primary == kNeutral || primary == kEnglish);
}

}  // namespace

DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId, LPSTR buffer,
                     DWORD size, void* arguments)
{
    if (!(flags & FORMAT_MESSAGE_FROM_SYSTEM) || (flags & FORMAT_MESSAGE_FROM_STRING) || !buffer) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    if (!isServedLanguage(languageId)) {
        SetLastError(ERROR_RESOURCE_LANG_NOT_FOUND);
        return 0;
    }
    const char* text = textOf(messageId);
    if (!text) {
        SetLastError(ERROR_MR_MID_NOT_FOUND);
        return 0;
    }
    std::size_t length = std::strlen(text);
    if (length + 3 > size) {  // CR LF and NUL
        SetLastError(ERROR_INSUFFICIENT_BUFFER);
        return 0;
    }
    std::memcpy(buffer, text, length);
    buffer[length] = '\r';
    buffer[length + 1] = '\n';
    buffer[length + 2] = '\0';
    return static_cast<DWORD>(length + 2);
}

extern "C" DWORD zendrik_error_text(DWORD code, LPSTR buffer, DWORD size)
{
    const char* text = textOf(code);
    const std::size_t length = text ? std::strlen(text) : 0;
    if (buffer && size > 0) {
        const std::size_t copied = std::min<std::size_t>(length, size - 1);
        std::memcpy(buffer, text ? text : "", copied);
        buffer[copied] = '\0';
    }
    return static_cast<DWORD>(length);
}
