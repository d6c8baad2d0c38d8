// Files read and written with the C run time's text mode.
#pragma once

#include "platform/base/export.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace zendrik::base {

// A buffered file stream with the C run time's text mode: CR LF reads as LF, a lone CR is
// kept, a byte 0x1A ends the data (and every later read) until the next seek; writing turns
// LF into CR LF. Binary mode passes bytes unchanged. A read error is not the end of the data:
// read() returns -1 with the last error set. A folder does not open as a file
// (ERROR_ACCESS_DENIED). Descriptors are close-on-exec. One thread at a time.
class ZBASE_API FileStream {
public:
    enum class Access { Read, Write, ReadWrite };
    enum class Creation { OpenExisting, CreateAlways, OpenAlways };
    enum class Translation { Text, Binary };
    enum class Origin { Begin, Current, End };
    struct Options {
        Access access = Access::Read;
        Creation creation = Creation::OpenExisting;
        Translation translation = Translation::Text;
        std::size_t bufferSize = 4096;
    };

    // Null with the last error set (ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND,
    // ERROR_ACCESS_DENIED, ERROR_INVALID_NAME for a file named with a trailing separator).
    static std::unique_ptr<FileStream> open(std::string_view windowsPath, const Options& options);
    ~FileStream();
    FileStream(const FileStream&) = delete;
    FileStream& operator=(const FileStream&) = delete;

    // Bytes delivered (0 only at the end of the data), or -1 on a read error.
    std::ptrdiff_t read(void* buffer, std::size_t size);
    // One delivered byte, -1 at the end of the data, -2 on a read error.
    int get();
    // A line up to and including LF (LF kept); false at the end of the data with nothing read
    // or on a read error (error() tells which).
    bool readLine(std::string& line);
    bool write(const void* data, std::size_t size);
    bool flush();
    // The file position of the next byte; seeking clears the end state of 0x1A.
    std::int64_t tell() const;
    bool seek(std::int64_t offset, Origin origin);
    std::int64_t length() const;
    bool error() const { return m_error; }
    void clearError() { m_error = false; }
    const std::string& path() const { return m_path; }
    int fd() const { return m_fd; }

private:
    FileStream(int fd, std::string path, const Options& options);
    enum class Fill { Data, End, Error };
    Fill fill();
    int rawPeek();
    int m_fd;
    std::string m_path;
    Options m_options;
    std::vector<char> m_buffer;
    std::size_t m_begin = 0;
    std::size_t m_end = 0;
    std::int64_t m_bufferOffset = 0;  // file offset of m_buffer[0]
    bool m_ctrlZ = false;
    bool m_error = false;
    bool m_pendingError = false;
};

}  // namespace zendrik::base
