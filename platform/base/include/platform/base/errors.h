// Last-error codes and their texts, and the detail of the calling thread's last failure.
//
// Error contract: functions at the Win32 surface return BOOL (or a handle, a count) and set
// the calling thread's last-error code on failure; nothing throws.
#pragma once

#include "platform/base/export.h"

#include "platform/wintypes.h"

#include <string>
#include <string_view>

// Last-error codes (Windows numbering). FormatMessageA has an English text for each.
constexpr DWORD ERROR_SUCCESS = 0;
constexpr DWORD ERROR_INVALID_FUNCTION = 1;
constexpr DWORD ERROR_FILE_NOT_FOUND = 2;
constexpr DWORD ERROR_PATH_NOT_FOUND = 3;
constexpr DWORD ERROR_TOO_MANY_OPEN_FILES = 4;
constexpr DWORD ERROR_ACCESS_DENIED = 5;
constexpr DWORD ERROR_INVALID_HANDLE = 6;
constexpr DWORD ERROR_NOT_ENOUGH_MEMORY = 8;
constexpr DWORD ERROR_BAD_FORMAT = 11;
constexpr DWORD ERROR_INVALID_DATA = 13;
constexpr DWORD ERROR_OUTOFMEMORY = 14;
constexpr DWORD ERROR_NO_MORE_FILES = 18;
constexpr DWORD ERROR_NOT_READY = 21;
constexpr DWORD ERROR_BAD_COMMAND = 22;
constexpr DWORD ERROR_WRITE_FAULT = 29;
constexpr DWORD ERROR_READ_FAULT = 30;
constexpr DWORD ERROR_GEN_FAILURE = 31;
constexpr DWORD ERROR_WRITE_PROTECT = 19;
constexpr DWORD ERROR_SHARING_VIOLATION = 32;
constexpr DWORD ERROR_LOCK_VIOLATION = 33;
constexpr DWORD ERROR_HANDLE_EOF = 38;
constexpr DWORD ERROR_HANDLE_DISK_FULL = 39;
constexpr DWORD ERROR_NOT_SUPPORTED = 50;
constexpr DWORD ERROR_FILE_EXISTS = 80;
constexpr DWORD ERROR_INVALID_PARAMETER = 87;
constexpr DWORD ERROR_BROKEN_PIPE = 109;
constexpr DWORD ERROR_DISK_FULL = 112;
constexpr DWORD ERROR_SEM_TIMEOUT = 121;
constexpr DWORD ERROR_INSUFFICIENT_BUFFER = 122;
constexpr DWORD ERROR_INVALID_NAME = 123;
constexpr DWORD ERROR_MOD_NOT_FOUND = 126;
constexpr DWORD ERROR_PROC_NOT_FOUND = 127;
constexpr DWORD ERROR_DIR_NOT_EMPTY = 145;
constexpr DWORD ERROR_BUSY = 170;
constexpr DWORD ERROR_ALREADY_EXISTS = 183;
constexpr DWORD ERROR_BAD_EXE_FORMAT = 193;
constexpr DWORD ERROR_FILENAME_EXCED_RANGE = 206;
constexpr DWORD WAIT_TIMEOUT = 258;
constexpr DWORD ERROR_MR_MID_NOT_FOUND = 317;
constexpr DWORD ERROR_DIRECTORY = 267;
constexpr DWORD ERROR_OPERATION_ABORTED = 995;
constexpr DWORD ERROR_IO_INCOMPLETE = 996;
constexpr DWORD ERROR_IO_PENDING = 997;
constexpr DWORD ERROR_NOACCESS = 998;
constexpr DWORD ERROR_CANTOPEN = 1011;
constexpr DWORD ERROR_CANTREAD = 1012;
constexpr DWORD ERROR_CANTWRITE = 1013;
constexpr DWORD ERROR_COUNTER_TIMEOUT = 1121;
constexpr DWORD ERROR_DEVICE_NOT_CONNECTED = 1167;
constexpr DWORD ERROR_CONNECTION_REFUSED = 1225;
constexpr DWORD ERROR_NETWORK_UNREACHABLE = 1231;
constexpr DWORD ERROR_HOST_UNREACHABLE = 1232;
constexpr DWORD ERROR_INVALID_WINDOW_HANDLE = 1400;
constexpr DWORD ERROR_CANNOT_FIND_WND_CLASS = 1407;
constexpr DWORD ERROR_WINDOW_OF_OTHER_THREAD = 1408;
constexpr DWORD ERROR_CLASS_ALREADY_EXISTS = 1410;
constexpr DWORD ERROR_RESOURCE_DATA_NOT_FOUND = 1812;
constexpr DWORD ERROR_RESOURCE_TYPE_NOT_FOUND = 1813;
constexpr DWORD ERROR_RESOURCE_NAME_NOT_FOUND = 1814;
constexpr DWORD ERROR_RESOURCE_LANG_NOT_FOUND = 1815;
constexpr DWORD ERROR_TIMEOUT = 1460;
constexpr DWORD WSAHOST_NOT_FOUND = 11001;

extern "C" {
ZBASE_API DWORD GetLastError();
ZBASE_API void SetLastError(DWORD code);
}

// The detail of the calling thread's last failure in the system's own words ("/dev/ttyUSB0:
// permission denied; the device belongs to group dialout"), or "" when the failure that set
// the current code recorded none. Stores at most size - 1 characters and a NUL; returns the
// detail's full length. A detail lasts until the last-error code changes.
extern "C" ZBASE_API DWORD zendrik_last_error_detail(LPSTR buffer, DWORD size);
// FormatMessageA's text of a code without CR LF, "" for a code without one; unlike
// FormatMessageA it never changes the last error, so a host can read code, detail and text
// in any order. Same buffer rule and result as above.
extern "C" ZBASE_API DWORD zendrik_error_text(DWORD code, LPSTR buffer, DWORD size);

namespace zendrik::base {

// Sets the last-error code together with its detail (and traces the failure).
ZBASE_API void setLastErrorDetail(DWORD code, std::string_view detail);
ZBASE_API void setLastErrorDetailf(DWORD code, const char* format, ...) __attribute__((format(printf, 2, 3)));
// The same without the trace line, for a failure that repeats one already traced (a device
// that went away fails every later call for the same reason).
ZBASE_API void setLastErrorDetailUntraced(DWORD code, std::string_view detail);
ZBASE_API std::string lastErrorDetail();
// The C library's English description of an errno value, lower case ("permission denied"),
// whatever locale the host set; for details.
ZBASE_API std::string errnoText(int error);

// Sets the last error from an errno value with the closest Windows code.
ZBASE_API void setLastErrorFromErrno(int error);
ZBASE_API DWORD windowsErrorFromErrno(int error);

}  // namespace zendrik::base

constexpr DWORD FORMAT_MESSAGE_IGNORE_INSERTS = 0x00000200;
constexpr DWORD FORMAT_MESSAGE_FROM_STRING = 0x00000400;
constexpr DWORD FORMAT_MESSAGE_FROM_SYSTEM = 0x00001000;

// The English text of a last-error code, ending with CR LF as the platform's texts do; 0 and
// ERROR_MR_MID_NOT_FOUND (317) in the last error when the code has no text. Only
// FORMAT_MESSAGE_FROM_SYSTEM is served (ERROR_INVALID_PARAMETER otherwise); language 0 or any
// English language id; a buffer too small for text and NUL gives 0 and
// ERROR_INSUFFICIENT_BUFFER. Returns the characters stored without the NUL.
extern "C" ZBASE_API DWORD FormatMessageA(DWORD flags, LPCVOID source, DWORD messageId, DWORD languageId,
                                LPSTR buffer, DWORD size, void* arguments);
