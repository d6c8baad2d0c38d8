#include "classlib/cstring.h"

#include "classlib/resources.h"

#include <algorithm>
#include <cstring>

namespace {

std::string_view viewOf(LPCTSTR text) { return text ? std::string_view(text) : std::string_view(); }

bool inSet(char c, LPCTSTR charSet) { return charSet && c != '\0' && std::strchr(charSet, c); }

int clampCount(int value, int limit) { return std::clamp(value, 0, limit); }

}  // namespace

namespace zendrik::classlib {

int compareNoCase(std::string_view a, std::string_view b)
{
    const std::size_t n = std::min(a.size(), b.size());
    for (std::size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(asciiLower(a[i]));
        const auto cb = static_cast<unsigned char>(asciiLower(b[i]));
        if (ca != cb)
            return ca < cb ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

}  // namespace zendrik::classlib

CString::CString(LPCTSTR text) : m_text(viewOf(text)) {}

CString::CString(LPCTSTR text, int length)
{
    if (text && length > 0)
        m_text.assign(text, static_cast<std::size_t>(length));
}

CString::CString(TCHAR ch, int repeat)
{
    if (repeat > 0)
        m_text.assign(static_cast<std::size_t>(repeat), ch);
}

CString& CString::operator=(LPCTSTR text)
{
      m_text = viewOf(text);  // std::string::assign copes with a text inside its own buffer
    return *this;
}

CString& CString::operator=(TCHAR ch)
{
    m_text.assign(1, ch);
    return *this;
}

TCHAR CString::GetAt(int index) const
{
    ZCL_EXPECTS(index >= 0 && index < GetLength());
    return m_text[static_cast<std::size_t>(index)];
}

void CString::SetAt(int index, TCHAR ch)
{
    ZCL_EXPECTS(index >= 0 && index < GetLength());
    m_text[static_cast<std::size_t>(index)] = ch;
}

CString& CString::operator+=(const CString& text)
{
    m_text += text.m_text;
    return *this;
}

CString& CString::operator+=(LPCTSTR text)
{
    m_text += viewOf(text);
    return *this;
}

CString& CString::operator+=(TCHAR ch)
{
    m_text += ch;
    return *this;
}

CString operator+(const CString& a, const CString& b) { return CString(a) += b; }
CString operator+(const CString& a, LPCTSTR b) { return CString(a) += b; }
CString operator+(LPCTSTR a, const CString& b) { return CString(a) += b; }
CString operator+(const CString& a, TCHAR b) { return CString(a) += b; }
CString operator+(TCHAR a, const CString& b) { return CString(a) += b; }

int CString::Compare(LPCTSTR text) const
{
    const int result = m_text.compare(viewOf(text));
    return result < 0 ? -1 : (result > 0 ? 1 : 0);
}

int CString::CompareNoCase(LPCTSTR text) const { return zendrik::classlib::compareNoCase(m_text, viewOf(text)); }

bool operator==(const CString& a, const CString& b) { return a.view() == b.view(); }
bool operator==(const CString& a, LPCTSTR b) { return a.view() == viewOf(b); }
std::strong_ordering operator<=>(const CString& a, const CString& b) { return a.view() <=> b.view(); }
std::strong_ordering operator<=>(const CString& a, LPCTSTR b) { return a.view() <=> viewOf(b); }

CString CString::Left(int count) const { return CString(m_text.substr(0, static_cast<std::size_t>(clampCount(count, GetLength())))); }

CString CString::Mid(int first) const { return Mid(first, GetLength()); }

CString CString::Mid(int first, int count) const
{
    first = clampCount(first, GetLength());
    count = clampCount(count, GetLength() - first);
    return CString(m_text.substr(static_cast<std::size_t>(first), static_cast<std::size_t>(count)));
}

CString CString::Right(int count) const
{
    count = clampCount(count, GetLength());
    return CString(m_text.substr(m_text.size() - static_cast<std::size_t>(count)));
}

CString CString::SpanIncluding(LPCTSTR charSet) const
{
    int n = 0;
    while (n < GetLength() && inSet(m_text[static_cast<std::size_t>(n)], charSet))
        ++n;
    return Left(n);
}

CString CString::SpanExcluding(LPCTSTR charSet) const
{
    int n = 0;
    while (n < GetLength() && !inSet(m_text[static_cast<std::size_t>(n)], charSet))
        ++n;
    return Left(n);
}

int CString::Find(TCHAR ch, int start) const
{
    if (start < 0 || start >= GetLength())
        return -1;
    const auto at = m_text.find(ch, static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::Find(LPCTSTR text, int start) const
{
    if (start < 0 || start > GetLength())
        return -1;
    const auto at = m_text.find(viewOf(text), static_cast<std::size_t>(start));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::ReverseFind(TCHAR ch) const
{
    const auto at = m_text.rfind(ch);
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

int CString::FindOneOf(LPCTSTR charSet) const
{
    const auto at = m_text.find_first_of(viewOf(charSet));
    return at == std::string::npos ? -1 : static_cast<int>(at);
}

void CString::MakeUpper()
{
    for (char& c : m_text)
        c = zendrik::classlib::asciiUpper(c);
}

void CString::MakeLower()
{
    for (char& c : m_text)
        c = zendrik::classlib::asciiLower(c);
}

void CString::MakeReverse() { std::reverse(m_text.begin(), m_text.end()); }

namespace {
// Blanks as the class library trims them: space, tab, CR, LF, VT, FF (ASCII only).
constexpr const char* kWhitespace = " \t\r\n\v\f";
}  // namespace

CString& CString::TrimLeft() { return TrimLeft(kWhitespace); }
CString& CString::TrimRight() { return TrimRight(kWhitespace); }
CString& CString::Trim() { return TrimRight().TrimLeft(); }

CString& CString::TrimLeft(TCHAR ch)
{
    const char set[2] = {ch, '\0'};
    return TrimLeft(set);
}

CString& CString::TrimRight(TCHAR ch)
{
    const char set[2] = {ch, '\0'};
    return TrimRight(set);
}

CString& CString::TrimLeft(LPCTSTR charSet)
{
    std::size_t n = 0;
    while (n < m_text.size() && inSet(m_text[n], charSet))
        ++n;
    m_text.erase(0, n);
    return *this;
}

CString& CString::TrimRight(LPCTSTR charSet)
{
    std::size_t n = m_text.size();
    while (n > 0 && inSet(m_text[n - 1], charSet))
        --n;
    m_text.resize(n);
    return *this;
}

int CString::Replace(TCHAR oldChar, TCHAR newChar)
{
    int count = 0;
    for (char& c : m_text) {
        if (c == oldChar) {
            c = newChar;
            ++count;
        }
    }
    return count;
}

int CString::Replace(LPCTSTR oldText, LPCTSTR newText)
{
    const std::string_view from = viewOf(oldText);
    if (from.empty())
        return 0;
    const std::string_view to = viewOf(newText);
    std::string result;
    int count = 0;
    std::size_t pos = 0;
    for (std::size_t at; (at = m_text.find(from, pos)) != std::string::npos; pos = at + from.size()) {
        result.append(m_text, pos, at - pos);
        result += to;
        ++count;
    }
    result.append(m_text, pos);
    m_text = std::move(result);
    return count;
}

int CString::Remove(TCHAR ch)
{
    const auto before = m_text.size();
    std::erase(m_text, ch);
    return static_cast<int>(before - m_text.size());
}

int CString::Insert(int index, TCHAR ch)
{
    index = clampCount(index, GetLength());
    m_text.insert(static_cast<std::size_t>(index), 1, ch);
    return GetLength();
}

int CString::Insert(int index, LPCTSTR text)
{
    index = clampCount(index, GetLength());
    const std::string inserted(viewOf(text));  // a copy: `text` may point into this string
    m_text.insert(static_cast<std::size_t>(index), inserted);
    return GetLength();
}

int CString::Delete(int index, int count)
{
    index = clampCount(index, GetLength());
    count = clampCount(count, GetLength() - index);
    m_text.erase(static_cast<std::size_t>(index), static_cast<std::size_t>(count));
    return GetLength();
}

void CString::Format(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    FormatV(format, args);
    va_end(args);
}

void CString::FormatV(LPCTSTR format, va_list args) { m_text = zendrik::classlib::formatPrintf(format, args); }

void CString::AppendFormat(LPCTSTR format, ...)
{
    va_list args;
    va_start(args, format);
    m_text += zendrik::classlib::formatPrintf(format, args);
    va_end(args);
}

BOOL CString::LoadString(UINT id)
{
    const std::string* text = zendrik::classlib::moduleResources().findString(id);
    if (!text)
        return FALSE;
    m_text = *text;
    return TRUE;
}

LPTSTR CString::GetBuffer(int minLength)
{
    if (minLength > GetLength())
        m_text.resize(static_cast<std::size_t>(minLength));
    return m_text.data();
}

LPTSTR CString::GetBufferSetLength(int length)
{
    m_text.resize(static_cast<std::size_t>(std::max(length, 0)));
    return m_text.data();
}

void CString::ReleaseBuffer(int newLength)
{
    if (newLength < 0)
        newLength = static_cast<int>(std::strlen(m_text.c_str()));
    ZCL_EXPECTS(newLength <= GetLength());
    m_text.resize(static_cast<std::size_t>(newLength));
}
