#include "classlib/file.h"

#include <cstring>
#include <string>

IMPLEMENT_DYNAMIC(CFileFind, CObject)

CFileFind::~CFileFind()
{
    Close();
}

void CFileFind::Close()
{
    if (m_hContext) {
        DWORD keep = GetLastError();  // a failed search's code outlives the clean-up
        FindClose(m_hContext);
        SetLastError(keep);
        m_hContext = nullptr;
    }
    m_hasFound = m_hasNext = false;
    m_strRoot.Empty();
}

namespace {

bool isSeparator(char c) { return c == '\\' || c == '/'; }

// The folder that a pattern searches, as a full path.
CString rootOf(const std::string& pattern)
{
    std::size_t cut = pattern.find_last_of("\\/");
    std::string folder = cut == std::string::npos ? std::string() : pattern.substr(0, cut == 0 ? 1 : cut);
    if (!folder.empty() && isSeparator(folder.front()))
        return CString(std::string_view(folder));
    char cwd[4096];
    DWORD length = GetCurrentDirectoryA(sizeof cwd, cwd);
    std::string root = length > 0 && length < sizeof cwd ? std::string(cwd, length) : std::string(".");
    if (!folder.empty())
        root += (isSeparator(root.back()) ? "" : "\\") + folder;
    return CString(std::string_view(root));
}

}  // namespace

BOOL CFileFind::FindFile(LPCTSTR name, DWORD)
{
    Close();
    std::string pattern = name ? name : "*.*";
    m_hContext = FindFirstFileA(pattern.c_str(), &m_next);
    if (m_hContext == INVALID_HANDLE_VALUE) {
        m_hContext = nullptr;
        return FALSE;
    }
    m_hasNext = true;
    m_strRoot = rootOf(pattern);
    return TRUE;
}

BOOL CFileFind::FindNextFile()
{
    ZCL_EXPECTS(m_hContext != nullptr);
    if (!m_hasNext)
        return FALSE;
    m_found = m_next;
    m_hasFound = true;
    m_hasNext = FindNextFileA(m_hContext, &m_next) != FALSE;
    return m_hasNext ? TRUE : FALSE;
}

const WIN32_FIND_DATAA& CFileFind::current() const
{
    ZCL_EXPECTS(m_hasFound);
    return m_found;
}

CString CFileFind::GetFileName() const
{
    return CString(current().cFileName);
}

CString CFileFind::GetRoot() const
{
    ZCL_EXPECTS(m_hasFound);
    return m_strRoot;
}

CString CFileFind::GetFilePath() const
{
    CString name = GetFileName();
    CString root = GetRoot();
    if (root.IsEmpty() || isSeparator(root[root.GetLength() - 1]))
        return root + name;
    return root + "\\" + name;
}

DWORD CFileFind::GetLength() const
{
    return current().nFileSizeLow;
}

BOOL CFileFind::IsDots() const
{
    const char* name = current().cFileName;
    return IsDirectory() && (std::strcmp(name, ".") == 0 || std::strcmp(name, "..") == 0);
}

BOOL CFileFind::MatchesMask(DWORD mask) const
{
    return (current().dwFileAttributes & mask) != 0;
}
