#include "classlib/file.h"

#include <cstring>
#include <string>

using zendrik::base::FileStream;

IMPLEMENT_DYNAMIC(CFile, CObject)

CFile::CFile() = default;

CFile::~CFile() = default;  // the stream closes itself; a destructor never reports

BOOL CFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error)
{
    return openStream(fileName, openFlags, FileStream::Translation::Binary, error);
}

BOOL CFile::openStream(LPCTSTR fileName, UINT openFlags, FileStream::Translation translation,
                       CFileException* error)
{
    Abort();
    FileStream::Options options;
    options.translation = translation;
    switch (openFlags & 0x3) {
    case modeWrite: options.access = FileStream::Access::Write; break;
    case modeReadWrite: options.access = FileStream::Access::ReadWrite; break;
    default: options.access = FileStream::Access::Read; break;
    }
    if (openFlags & modeCreate)
        options.creation = (openFlags & modeNoTruncate) ? FileStream::Creation::OpenAlways
                                                         : FileStream::Creation::CreateAlways;
    m_stream = fileName ? FileStream::open(fileName, options) : nullptr;
    if (!fileName)
        SetLastError(ERROR_INVALID_PARAMETER);
    if (!m_stream) {
        if (error) {
            DWORD code = GetLastError();
            error->m_cause = CFileException::OsErrorToException(static_cast<LONG>(code));
            error->m_lOsError = static_cast<LONG>(code);
            error->m_strFileName = fileName;
        }
        return FALSE;
    }
    m_strFileName = fileName;
    return TRUE;
}

void CFile::Close()
{
    Abort();
}

void CFile::Abort()
{
    m_stream.reset();
    m_strFileName.Empty();
}

FileStream& CFile::stream() const
{
    ZCL_EXPECTS(m_stream != nullptr);
    return *m_stream;
}

void CFile::throwLastError(int cause) const
{
    DWORD code = GetLastError();
    if (m_stream)
        m_stream->clearError();  // the next operation may try again
    AfxThrowFileException(cause < 0 ? CFileException::OsErrorToException(static_cast<LONG>(code)) : cause,
                          static_cast<LONG>(code), m_strFileName);
}

UINT CFile::Read(void* buffer, UINT count)
{
    FileStream& file = stream();
    if (count == 0)
        return 0;
    ZCL_EXPECTS(buffer != nullptr);
    std::ptrdiff_t done = file.read(buffer, count);
    if (done < 0)
        throwLastError(-1);
    return static_cast<UINT>(done);
}

LONG CFile::Seek(LONG offset, UINT from)
{
    FileStream& file = stream();
    FileStream::Origin origin = FileStream::Origin::Begin;
    switch (from) {
    case begin: origin = FileStream::Origin::Begin; break;
    case current: origin = FileStream::Origin::Current; break;
    case end: origin = FileStream::Origin::End; break;
    default:
        SetLastError(ERROR_INVALID_PARAMETER);
        throwLastError(CFileException::badSeek);
    }
    if (!file.seek(offset, origin))
        throwLastError(CFileException::badSeek);
    return static_cast<LONG>(file.tell());
}

DWORD CFile::GetPosition() const
{
    return static_cast<DWORD>(stream().tell());
}

DWORD CFile::GetLength() const
{
    std::int64_t length = stream().length();
    if (length < 0)
        throwLastError(-1);
    return static_cast<DWORD>(length);
}

CString CFile::GetFileName() const
{
    int cut = -1;
    for (int i = 0; i < m_strFileName.GetLength(); ++i)
        if (m_strFileName[i] == '\\' || m_strFileName[i] == '/')
            cut = i;
    return m_strFileName.Mid(cut + 1);
}

namespace {

std::time_t timeOf(const FILETIME& time)
{
    constexpr std::uint64_t kTicksFrom1601To1970 = 116444736000000000ull;
    std::uint64_t ticks = (static_cast<std::uint64_t>(time.dwHighDateTime) << 32) | time.dwLowDateTime;
    if (ticks < kTicksFrom1601To1970)
        return 0;
    return static_cast<std::time_t>((ticks - kTicksFrom1601To1970) / 10000000ull);
}

// The entry's POSIX path with its on-disk spelling, made absolute; empty when the current
// directory cannot be named.
std::string fullPathOf(LPCTSTR fileName)
{
    zendrik::base::ResolvedPath resolved = zendrik::base::resolvePath(fileName);
    if (resolved.path.starts_with('/'))
        return std::move(resolved.path);
    char cwd[MAX_PATH];
    DWORD length = GetCurrentDirectoryA(MAX_PATH, cwd);
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::string full(cwd, length);
    if (!full.ends_with('/'))
        full += '/';
    return full + resolved.path;
}

}  // namespace

BOOL PASCAL CFile::GetStatus(LPCTSTR fileName, CFileStatus& status)
{
    status = CFileStatus {};
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA(fileName, &data);
    if (search == INVALID_HANDLE_VALUE)
        return FALSE;
    FindClose(search);

    std::string full = fullPathOf(fileName);
    if (full.empty() || full.size() >= MAX_PATH) {
        SetLastError(ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    full.copy(status.m_szFullName, full.size());
    status.m_szFullName[full.size()] = '\0';
    status.m_attribute = static_cast<BYTE>(data.dwFileAttributes == FILE_ATTRIBUTE_NORMAL ? 0 : data.dwFileAttributes);
    status.m_size = static_cast<LONG>(data.nFileSizeLow);
    status.m_ctime = timeOf(data.ftCreationTime);
    status.m_atime = timeOf(data.ftLastAccessTime);
    status.m_mtime = timeOf(data.ftLastWriteTime);
    return TRUE;
}
