// CIniFile: single values from the CD's small INI-style files ("install.ini", "setup.ini"),
// read one byte at a time through the text-mode stream with the scanner's own matching rules
// (launcher/ini_scanner.h). Read-only.
//
// Errors: Open returns FALSE for a file that cannot be opened. A missing section or key is the
// caller's default. A read error of the medium throws CFileException* out of GetString,
// FindSection and FindKey: it is never taken for "not found".
#pragma once

#include "classlib/file.h"

class CIniFile : public CStdioFile {
    DECLARE_DYNAMIC(CIniFile)
public:
    CIniFile() = default;
    ~CIniFile() override;

    using CStdioFile::Open;
    // Read only, text mode; no exception object, nothing shown.
    BOOL Open(CString path);
    CString GetString(CString section, CString key, CString defaultValue);
    // From the start of the file, stops directly behind the first "[" + name.
    BOOL FindSection(CString section);
    // From the current position, stops directly behind the first name + "=".
    BOOL FindKey(CString key);
};
