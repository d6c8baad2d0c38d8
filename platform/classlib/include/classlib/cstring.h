// CString: the class library's 8-bit string with value semantics. Text is ANSI (Windows-1252);
// case folding and comparisons without regard to case are ASCII only, so a host's locale never
// changes a result.
#pragma once

#include "classlib/types.h"

#include <compare>
#include <cstdarg>
#include <string>
#include <string_view>

class CString {
public:
    CString() = default;
    CString(const CString&) = default;
    CString(CString&&) noexcept = default;
    CString(LPCTSTR text);  // null gives the empty string
    CString(LPCTSTR text, int length);
    CString(TCHAR ch, int repeat = 1);
    explicit CString(std::string_view text) : m_text(text) {}
    ~CString() = default;

    CString& operator=(const CString&) = default;
    CString& operator=(CString&&) noexcept = default;
    CString& operator=(LPCTSTR text);
    CString& operator=(TCHAR ch);

    int GetLength() const { return static_cast<int>(m_text.size()); }
    BOOL IsEmpty() const { return m_text.empty(); }
    void Empty() { m_text.clear(); }
    operator LPCTSTR() const { return m_text.c_str(); }
    LPCTSTR GetString() const { return m_text.c_str(); }
    std::string_view view() const { return m_text; }

    TCHAR GetAt(int index) const;
    TCHAR operator[](int index) const { return GetAt(index); }
    void SetAt(int index, TCHAR ch);

    CString& operator+=(const CString& text);
    CString& operator+=(LPCTSTR text);
    CString& operator+=(TCHAR ch);
    friend CString operator+(const CString& a, const CString& b);
    friend CString operator+(const CString& a, LPCTSTR b);
    friend CString operator+(LPCTSTR a, const CString& b);
    friend CString operator+(const CString& a, TCHAR b);
    friend CString operator+(TCHAR a, const CString& b);

    // Byte-wise comparison (<0, 0, >0); CompareNoCase folds A-Z onto a-z only.
    int Compare(LPCTSTR text) const;
    int CompareNoCase(LPCTSTR text) const;
    int Collate(LPCTSTR text) const { return Compare(text); }

    CString Left(int count) const;
    CString Mid(int first) const;
    CString Mid(int first, int count) const;
    CString Right(int count) const;
    CString SpanIncluding(LPCTSTR charSet) const;
    CString SpanExcluding(LPCTSTR charSet) const;

    // Zero-based index of the first match at or after `start`, or -1.
    int Find(TCHAR ch, int start = 0) const;
    int Find(LPCTSTR text, int start = 0) const;
    int ReverseFind(TCHAR ch) const;
    int FindOneOf(LPCTSTR charSet) const;

    void MakeUpper();
    void MakeLower();
    void MakeReverse();
    CString& TrimLeft();
    CString& TrimRight();
    CString& Trim();
    CString& TrimLeft(TCHAR ch);
    CString& TrimRight(TCHAR ch);
    CString& TrimLeft(LPCTSTR charSet);
    CString& TrimRight(LPCTSTR charSet);
    int Replace(TCHAR oldChar, TCHAR newChar);
    int Replace(LPCTSTR oldText, LPCTSTR newText);
    int Remove(TCHAR ch);
    int Insert(int index, TCHAR ch);
    int Insert(int index, LPCTSTR text);
    int Delete(int index, int count = 1);

    // printf-style. Numbers are formatted independently of the host's locale (a '.' decimal
    // point always); %s takes a NUL-terminated 8-bit text (pass a CString as (LPCTSTR)).
    void Format(LPCTSTR format, ...) __attribute__((format(printf, 2, 3)));
    void FormatV(LPCTSTR format, va_list args) __attribute__((format(printf, 2, 0)));
    void AppendFormat(LPCTSTR format, ...) __attribute__((format(printf, 2, 3)));

    // Loads the text of string resource `id` from the module's resource table (see
    // classlib/resources.h). FALSE, and the string unchanged, when the module has no such id.
    BOOL LoadString(UINT id);

    // A writable buffer of at least minLength + 1 characters holding the current text. Until
    // ReleaseBuffer the length is unspecified; ReleaseBuffer(-1) takes the length up to the
    // first NUL, ReleaseBuffer(n) takes n characters.
    LPTSTR GetBuffer(int minLength = 0);
    LPTSTR GetBufferSetLength(int length);
    void ReleaseBuffer(int newLength = -1);
    void FreeExtra() { m_text.shrink_to_fit(); }

private:
    std::string m_text;
};

bool operator==(const CString& a, const CString& b);
bool operator==(const CString& a, LPCTSTR b);
std::strong_ordering operator<=>(const CString& a, const CString& b);
std::strong_ordering operator<=>(const CString& a, LPCTSTR b);

namespace zendrik::classlib {
// The printf-style formatter behind CString::Format, for other parts of the library.
std::string formatPrintf(const char* format, va_list args);
// ASCII-only case folding, the rule for every name comparison of the library.
constexpr char asciiLower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }
constexpr char asciiUpper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }
int compareNoCase(std::string_view a, std::string_view b);
}  // namespace zendrik::classlib
