#include "platform/base.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <thread>

namespace {

std::string messageOf(DWORD code, DWORD size = 400, DWORD language = 0)
{
    char buffer[400] = {};
    DWORD n = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                             language, buffer, size, nullptr);
    return std::string(buffer, n);
}

TEST(LastError, IsPerThread)
{
    SetLastError(ERROR_ACCESS_DENIED);
    DWORD seenByOther = 1;
    std::thread([&] { seenByOther = GetLastError(); SetLastError(ERROR_BUSY); }).join();
    EXPECT_EQ(seenByOther, ERROR_SUCCESS);
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
}

TEST(LastError, ErrnoMapsToClosestCode)
{
    const struct { int error; DWORD code; } rows[] = {
        { 0, ERROR_SUCCESS }, { ENOENT, ERROR_FILE_NOT_FOUND }, { ENOTDIR, ERROR_PATH_NOT_FOUND },
        { EACCES, ERROR_ACCESS_DENIED }, { EPERM, ERROR_ACCESS_DENIED }, { EISDIR, ERROR_ACCESS_DENIED },
        { EMFILE, ERROR_TOO_MANY_OPEN_FILES }, { EBADF, ERROR_INVALID_HANDLE }, { ENOMEM, ERROR_NOT_ENOUGH_MEMORY },
        { ENOEXEC, ERROR_BAD_EXE_FORMAT }, { EEXIST, ERROR_FILE_EXISTS }, { EINVAL, ERROR_INVALID_PARAMETER },
        { ENOSPC, ERROR_DISK_FULL }, { ENAMETOOLONG, ERROR_FILENAME_EXCED_RANGE }, { EBUSY, ERROR_BUSY },
        { ENOTTY, ERROR_INVALID_FUNCTION }, { ETIMEDOUT, ERROR_TIMEOUT }, { EIO, ERROR_GEN_FAILURE },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(std::strerror(row.error));
        EXPECT_EQ(zendrik::base::windowsErrorFromErrno(row.error), row.code);
        zendrik::base::setLastErrorFromErrno(row.error);
        EXPECT_EQ(GetLastError(), row.code);
    }
}

TEST(FormatMessage, GivesEnglishTextWithCrLf)
{
    const struct { DWORD code; const char* text; } rows[] = {
        { ERROR_SUCCESS, "The operation completed successfully.\r\n" },
        { ERROR_FILE_NOT_FOUND, "The system cannot find the file specified.\r\n" },
        { ERROR_PATH_NOT_FOUND, "The system cannot find the path specified.\r\n" },
        { ERROR_ACCESS_DENIED, "Access is denied.\r\n" },
        { ERROR_INVALID_HANDLE, "The handle is invalid.\r\n" },
        { ERROR_INVALID_PARAMETER, "The parameter is incorrect.\r\n" },
        { ERROR_TIMEOUT, "This operation returned because the timeout period expired.\r\n" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.code);
        SetLastError(12345);
        EXPECT_EQ(messageOf(row.code), row.text);
        EXPECT_EQ(GetLastError(), 12345u) << "success leaves the last error alone";
    }
}

TEST(FormatMessage, EveryDeclaredCodeHasATextWithoutInserts)
{
    const DWORD codes[] = {
        ERROR_SUCCESS, ERROR_INVALID_FUNCTION, ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
        ERROR_TOO_MANY_OPEN_FILES, ERROR_ACCESS_DENIED, ERROR_INVALID_HANDLE, ERROR_NOT_ENOUGH_MEMORY,
        ERROR_BAD_FORMAT, ERROR_INVALID_DATA, ERROR_OUTOFMEMORY, ERROR_NO_MORE_FILES, ERROR_WRITE_PROTECT,
        ERROR_NOT_READY, ERROR_BAD_COMMAND, ERROR_WRITE_FAULT, ERROR_READ_FAULT, ERROR_GEN_FAILURE,
        ERROR_SHARING_VIOLATION, ERROR_LOCK_VIOLATION, ERROR_HANDLE_EOF, ERROR_HANDLE_DISK_FULL,
        ERROR_NOT_SUPPORTED, ERROR_FILE_EXISTS, ERROR_INVALID_PARAMETER, ERROR_BROKEN_PIPE, ERROR_DISK_FULL,
        ERROR_SEM_TIMEOUT, ERROR_INSUFFICIENT_BUFFER, ERROR_INVALID_NAME, ERROR_MOD_NOT_FOUND,
        ERROR_PROC_NOT_FOUND, ERROR_DIR_NOT_EMPTY, ERROR_BUSY, ERROR_ALREADY_EXISTS, ERROR_BAD_EXE_FORMAT,
        ERROR_FILENAME_EXCED_RANGE, WAIT_TIMEOUT, ERROR_DIRECTORY, ERROR_OPERATION_ABORTED,
        ERROR_IO_INCOMPLETE, ERROR_IO_PENDING, ERROR_NOACCESS, ERROR_CANTOPEN, ERROR_CANTREAD,
        ERROR_CANTWRITE, ERROR_COUNTER_TIMEOUT, ERROR_DEVICE_NOT_CONNECTED, ERROR_INVALID_WINDOW_HANDLE,
        ERROR_CANNOT_FIND_WND_CLASS, ERROR_WINDOW_OF_OTHER_THREAD, ERROR_CLASS_ALREADY_EXISTS,
        ERROR_RESOURCE_DATA_NOT_FOUND, ERROR_RESOURCE_TYPE_NOT_FOUND, ERROR_RESOURCE_NAME_NOT_FOUND,
        ERROR_RESOURCE_LANG_NOT_FOUND, ERROR_TIMEOUT, ERROR_NO_UNICODE_TRANSLATION,
    };
    for (DWORD code : codes) {
        SCOPED_TRACE(code);
        std::string text = messageOf(code);
        ASSERT_GT(text.size(), 3u);
        EXPECT_EQ(text.substr(text.size() - 2), "\r\n");
        EXPECT_EQ(text.find('%'), std::string::npos);
        EXPECT_EQ(text.find('\r'), text.size() - 2);
    }
}

TEST(FormatMessage, RefusesWhatItCannotServe)
{
    const struct { const char* what; DWORD flags; DWORD code; DWORD language; DWORD size; DWORD error; } rows[] = {
        { "code without text", FORMAT_MESSAGE_FROM_SYSTEM, 4242, 0, 400, ERROR_MR_MID_NOT_FOUND },
        { "other language", FORMAT_MESSAGE_FROM_SYSTEM, ERROR_ACCESS_DENIED, 0x407, 400, ERROR_RESOURCE_LANG_NOT_FOUND },
        { "not from system", FORMAT_MESSAGE_IGNORE_INSERTS, ERROR_ACCESS_DENIED, 0, 400, ERROR_INVALID_PARAMETER },
        { "no room for NUL", FORMAT_MESSAGE_FROM_SYSTEM, ERROR_ACCESS_DENIED, 0, 19, ERROR_INSUFFICIENT_BUFFER },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.what);
        char buffer[400] = "untouched";
        SetLastError(0);
        EXPECT_EQ(FormatMessageA(row.flags, nullptr, row.code, row.language, buffer, row.size, nullptr), 0u);
        EXPECT_EQ(GetLastError(), row.error);
    }
    EXPECT_EQ(messageOf(ERROR_ACCESS_DENIED, 20), "Access is denied.\r\n") << "exactly enough room";
    EXPECT_EQ(messageOf(ERROR_ACCESS_DENIED, 400, 0x409), "Access is denied.\r\n");
}

}  // namespace
