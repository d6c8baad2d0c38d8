// The lenient line model of an INI file. Pure logic: no file, no lock.
#include "platform/base.h"

#include <algorithm>
#include <initializer_list>

namespace zendrik::base {
namespace {

constexpr std::size_t kNone = static_cast<std::size_t>(-1);

char foldAscii(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view trim(std::string_view s)
{
    while (!s.empty() && isBlank(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back()))
        s.remove_suffix(1);
    return s;
}

bool hasLineBreakOrNul(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

bool isQuoted(std::string_view s)
{
    return s.size() >= 2 && (s.front() == '"' || s.front() == '\'') && s.back() == s.front();
}

// One allocation of the exact size: chains of operator+ on temporaries make GCC 12 at -O3 see
// overlapping copies and unset bytes that cannot happen.
std::string concat(std::initializer_list<std::string_view> parts)
{
    std::size_t size = 0;
    for (std::string_view part : parts)
        size += part.size();
    std::string out;
    out.reserve(size);
    for (std::string_view part : parts)
        out.append(part);
    return out;
}

}  // namespace

std::string_view IniDocument::trimmedName(std::string_view name)
{
    return trim(name);
}

std::string IniDocument::valueOf(std::string_view raw)
{
    return std::string(isQuoted(raw) ? raw.substr(1, raw.size() - 2) : raw);
}

IniDocument::Line IniDocument::classifyLine(std::string text, std::string_view end)
{
    IniDocument::Line line;
    line.text = std::move(text);
    line.end = end;
    std::string_view body = trim(line.text);
    if (body.empty() || body.front() == ';')
        return line;
    if (body.front() == '[') {
        auto close = body.find(']');
        if (close != std::string_view::npos) {
            line.kind = IniDocument::Line::Kind::Section;
            line.name = trim(body.substr(1, close - 1));
        }
        return line;
    }
    auto equals = body.find('=');
    if (equals == std::string_view::npos)
        return line;
    std::string_view key = trim(body.substr(0, equals));
    if (key.empty())
        return line;
    line.kind = IniDocument::Line::Kind::Entry;
    line.name = key;
    line.value = trim(body.substr(equals + 1));
    return line;
}

namespace {

// A value with outer blanks, or one that looks quoted, is written in quotes so that it reads
// back exactly.
std::string storedForm(std::string_view value)
{
    bool needsQuotes = !value.empty() && (isBlank(value.front()) || isBlank(value.back()) || isQuoted(value));
    return needsQuotes ? concat({"\"", value, "\""}) : std::string(value);
}

}  // namespace

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b)
{
    return a.size() == b.size()
        && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return foldAscii(x) == foldAscii(y); });
}

IniDocument IniDocument::parse(std::string_view bytes)
{
    IniDocument document;
    while (!bytes.empty()) {
        auto newline = bytes.find('\n');
        std::string_view text = bytes.substr(0, newline);
        std::string_view end;
        if (newline == std::string_view::npos) {
            bytes = {};
        } else {
            end = "\n";
            if (!text.empty() && text.back() == '\r') {
                text.remove_suffix(1);
                end = "\r\n";
            }
            bytes.remove_prefix(newline + 1);
        }
        document.m_lines.push_back(classifyLine(std::string(text), end));
    }
    return document;
}

std::string IniDocument::text() const
{
    std::string out;
    for (const Line& line : m_lines) {
        out += line.text;
        out += line.end;
    }
    return out;
}

std::size_t IniDocument::findSection(std::string_view section) const
{
    section = trim(section);
    for (std::size_t i = 0; i < m_lines.size(); ++i) {
        if (m_lines[i].kind == Line::Kind::Section && equalsIgnoringAsciiCase(m_lines[i].name, section))
            return i;
    }
    return kNone;
}

std::size_t IniDocument::sectionEnd(std::size_t header) const
{
    std::size_t i = header + 1;
    while (i < m_lines.size() && m_lines[i].kind != Line::Kind::Section)
        ++i;
    return i;
}

std::optional<std::string> IniDocument::value(std::string_view section, std::string_view key) const
{
    key = trim(key);
    std::size_t header = findSection(section);
    if (header == kNone)
        return std::nullopt;
    for (std::size_t i = header + 1, end = sectionEnd(header); i < end; ++i) {
        const Line& line = m_lines[i];
        if (line.kind == Line::Kind::Entry && equalsIgnoringAsciiCase(line.name, key)) {
            return valueOf(line.value);
        }
    }
    return std::nullopt;
}

bool IniDocument::hasSection(std::string_view section) const
{
    return findSection(section) != kNone;
}

std::vector<std::string> IniDocument::sectionNames() const
{
    std::vector<std::string> names;
    for (const Line& line : m_lines) {
        if (line.kind != Line::Kind::Section)
            continue;
        bool seen = std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return equalsIgnoringAsciiCase(n, line.name); });
        if (!seen)
            names.push_back(line.name);
    }
    return names;
}

std::vector<std::string> IniDocument::keyNames(std::string_view section) const
{
    std::vector<std::string> names;
    std::size_t header = findSection(section);
    if (header == kNone)
        return names;
    for (std::size_t i = header + 1, end = sectionEnd(header); i < end; ++i) {
        const Line& line = m_lines[i];
        if (line.kind != Line::Kind::Entry)
            continue;
        bool seen = std::any_of(names.begin(), names.end(),
                                [&](const std::string& n) { return equalsIgnoringAsciiCase(n, line.name); });
        if (!seen)
            names.push_back(line.name);
    }
    return names;
}

bool IniDocument::isStorableSection(std::string_view section)
{
    return !hasLineBreakOrNul(section) && section.find(']') == std::string_view::npos;
}

bool IniDocument::isStorableKey(std::string_view key)
{
    std::string_view body = trim(key);
    return !body.empty() && !hasLineBreakOrNul(key) && key.find('=') == std::string_view::npos
        && body.front() != '[' && body.front() != ';';
}

bool IniDocument::isStorableValue(std::string_view value)
{
    return !hasLineBreakOrNul(value);
}

void IniDocument::insertLine(std::size_t at, Line line)
{
    std::string newline = "\n";
    for (const Line& existing : m_lines) {
        if (!existing.end.empty()) {
            newline = existing.end;
            break;
        }
    }
    line.end = newline;
    if (at > 0 && m_lines[at - 1].end.empty())
        m_lines[at - 1].end = newline;
    m_lines.insert(m_lines.begin() + static_cast<std::ptrdiff_t>(at), std::move(line));
}

bool IniDocument::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    if (!isStorableSection(section) || !isStorableKey(key) || !isStorableValue(value))
        return false;
    key = trim(key);
    std::string stored = storedForm(value);
    std::size_t header = findSection(section);
    if (header == kNone) {
        insertLine(m_lines.size(), classifyLine(concat({"[", trim(section), "]"}), ""));
        insertLine(m_lines.size(), classifyLine(concat({trim(key), "=", stored}), ""));
        return true;
    }
    std::size_t end = sectionEnd(header);
    std::size_t lastEntry = header;
    for (std::size_t i = header + 1; i < end; ++i) {
        Line& line = m_lines[i];
        if (line.kind != Line::Kind::Entry)
            continue;
        if (equalsIgnoringAsciiCase(line.name, key)) {
            line = classifyLine(concat({line.name, "=", stored}), line.end);
            return true;
        }
        lastEntry = i;
    }
    insertLine(lastEntry + 1, classifyLine(concat({trim(key), "=", stored}), ""));
    return true;
}

void IniDocument::removeKey(std::string_view section, std::string_view key)
{
    key = trim(key);
    std::size_t header = findSection(section);
    if (header == kNone)
        return;
    std::size_t end = sectionEnd(header);
    auto first = m_lines.begin() + static_cast<std::ptrdiff_t>(header + 1);
    auto last = m_lines.begin() + static_cast<std::ptrdiff_t>(end);
    m_lines.erase(std::remove_if(first, last,
                                 [&](const Line& line) {
                                     return line.kind == Line::Kind::Entry && equalsIgnoringAsciiCase(line.name, key);
                                 }),
                  last);
}

void IniDocument::removeSection(std::string_view section)
{
    for (std::size_t header = findSection(section); header != kNone; header = findSection(section)) {
        auto first = m_lines.begin() + static_cast<std::ptrdiff_t>(header);
        m_lines.erase(first, m_lines.begin() + static_cast<std::ptrdiff_t>(sectionEnd(header)));
    }
}

}  // namespace zendrik::base
