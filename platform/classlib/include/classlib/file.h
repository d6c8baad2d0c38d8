// The file classes: CFile (a binary file), CStdioFile (a buffered stream in text mode, with a
// line reader), CFileException, CFileStatus and CFileFind (the directory search).
//
// Paths have their Windows meaning (the base layer's path rules): backslash and slash both
// separate, and a name that does not exist with its exact spelling is found regardless of case.
//
// Errors: Open returns FALSE and fills the optional CFileException; Read, Seek, ReadString and
// GetPosition on an open file throw a heap CFileException* on a failure of the medium, and the
// end of the data is never such a failure. Using a closed file is a broken contract.
// One thread at a time per object.
#pragma once

#include "classlib/cobject.h"
#include "classlib/cstring.h"
#include "classlib/exception.h"
#include "platform/base.h"

#include <ctime>
#include <memory>

class CFileException : public CException {
    DECLARE_DYNAMIC(CFileException)
public:
    enum {
        none,
        generic,
        fileNotFound,
        badPath,
        tooManyOpenFiles,
        accessDenied,
        invalidFile,
        removeCurrentDir,
        directoryFull,
        badSeek,
        hardIO,
        sharingViolation,
        lockViolation,
        diskFull,
        endOfFile,
    };

    explicit CFileException(int cause = none, LONG osError = -1, LPCTSTR fileName = nullptr);

    // The standard error-box text for the cause, naming the file.
    BOOL GetErrorMessage(LPTSTR error, UINT maxError, UINT* helpContext = nullptr) override;

    // The cause that a last-error code stands for (generic for codes without one).
    static int PASCAL OsErrorToException(LONG osError);
    // Throws a file exception for a non-zero last-error code.
    static void PASCAL ThrowOsError(LONG osError, LPCTSTR fileName = nullptr);

    int m_cause;
    LONG m_lOsError;  // the last-error code, -1 when none applies
    CString m_strFileName;
};

[[noreturn]] void AfxThrowFileException(int cause, LONG osError = -1, LPCTSTR fileName = nullptr);

struct CFileStatus {
    std::time_t m_ctime = 0;  // seconds since 1970
    std::time_t m_mtime = 0;
    std::time_t m_atime = 0;
    LONG m_size = 0;
    BYTE m_attribute = 0;     // CFile::Attribute bits
    BYTE m_padding = 0;
    TCHAR m_szFullName[MAX_PATH] = {};
};

class CFile : public CObject {
    DECLARE_DYNAMIC(CFile)
public:
    enum OpenFlags : UINT {
        modeRead = 0x0000,
        modeWrite = 0x0001,
        modeReadWrite = 0x0002,
        shareCompat = 0x0000,
        shareExclusive = 0x0010,
        shareDenyWrite = 0x0020,
        shareDenyRead = 0x0030,
        shareDenyNone = 0x0040,
        modeNoInherit = 0x0080,
        modeCreate = 0x1000,
        modeNoTruncate = 0x2000,
        typeText = 0x4000,
        typeBinary = 0x8000,
    };
    enum Attribute { normal = 0x00, readOnly = 0x01, hidden = 0x02, system = 0x04, volume = 0x08,
                     directory = 0x10, archive = 0x20 };
    enum SeekPosition { begin = 0, current = 1, end = 2 };

    CFile();
    ~CFile() override;

    // Binary, unless a derived class says otherwise. Sharing flags are accepted and ignored.
    virtual BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr);
    virtual void Close();
    virtual void Abort();  // Close without any report

    // Bytes delivered; fewer than asked only at the end of the data.
    virtual UINT Read(void* buffer, UINT count);
    // The new position from the start of the file.
    virtual LONG Seek(LONG offset, UINT from);
    void SeekToBegin() { Seek(0, begin); }
    DWORD SeekToEnd() { return static_cast<DWORD>(Seek(0, end)); }
    virtual DWORD GetPosition() const;
    virtual DWORD GetLength() const;

    // The name given to Open, and its last component.
    virtual CString GetFilePath() const { return m_strFileName; }
    virtual CString GetFileName() const;

    // Succeeds when the directory search finds an entry of exactly this path; otherwise FALSE
    // with the search's last error (a path ending with a separator names nothing).
    static BOOL PASCAL GetStatus(LPCTSTR fileName, CFileStatus& status);

protected:
    BOOL openStream(LPCTSTR fileName, UINT openFlags, zendrik::base::FileStream::Translation translation,
                    CFileException* error);
    zendrik::base::FileStream& stream() const;
    [[noreturn]] void throwLastError(int cause) const;

    std::unique_ptr<zendrik::base::FileStream> m_stream;
    CString m_strFileName;
};

class CStdioFile : public CFile {
    DECLARE_DYNAMIC(CStdioFile)
public:
    CStdioFile() = default;
    ~CStdioFile() override = default;

    // Text mode unless typeBinary is given: CR LF reads as LF, 0x1A ends the data.
    BOOL Open(LPCTSTR fileName, UINT openFlags, CFileException* error = nullptr) override;

    // One line without its LF, however long. The line is taken in pieces of up to 128
    // characters, each measured up to its first NUL, so a NUL ends what is delivered of the
    // line and the rest of its piece is dropped. FALSE only when the data had ended before
    // anything was read.
    virtual BOOL ReadString(CString& string);
};

class CFileFind : public CObject {
    DECLARE_DYNAMIC(CFileFind)
public:
    CFileFind() = default;
    ~CFileFind() override;

    // Starts a search (null means "*.*"). FALSE, with the search's last error, when nothing
    // matches. The first entry becomes current only with the first FindNextFile.
    virtual BOOL FindFile(LPCTSTR name = nullptr, DWORD unused = 0);
    // Makes the next entry current; FALSE when that entry is the last one (it is still current).
    virtual BOOL FindNextFile();
    void Close();

    // The current entry: its name as the directory gives it, and the search folder plus a
    // backslash plus that name. The search folder of a pattern without one is the current
    // directory's full path.
    virtual CString GetFileName() const;
    virtual CString GetFilePath() const;
    virtual CString GetRoot() const;
    DWORD GetLength() const;
    BOOL IsDirectory() const { return MatchesMask(FILE_ATTRIBUTE_DIRECTORY); }
    BOOL IsHidden() const { return MatchesMask(FILE_ATTRIBUTE_HIDDEN); }
    BOOL IsReadOnly() const { return MatchesMask(FILE_ATTRIBUTE_READONLY); }
    BOOL IsDots() const;
    virtual BOOL MatchesMask(DWORD mask) const;

private:
    const WIN32_FIND_DATAA& current() const;

    HANDLE m_hContext = nullptr;
    WIN32_FIND_DATAA m_found {};
    WIN32_FIND_DATAA m_next {};
    bool m_hasFound = false;
    bool m_hasNext = false;
    CString m_strRoot;
};
