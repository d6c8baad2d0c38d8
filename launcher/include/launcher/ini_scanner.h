// The INI scanner of the CD launcher as plain logic over any byte source: the section and key
// searches and the value lookup that CIniFile runs over its text-mode stream, runnable over
// small byte fixtures.
//
// The matching rules are deliberately those of the original reader, not those of a profile
// service: a section is the first "[" directly followed by the name's bytes anywhere in the
// data, a key is the name's bytes directly followed by "=" anywhere behind it, and the value
// is the rest of that line, untrimmed. Comparisons are exact bytes.
#pragma once

#include <string>
#include <string_view>

namespace zendrik::launcher {

// What the scanner needs of a file: back to the start, one byte at a time, the rest of a line.
class IniSource {
public:
    // Back to the first byte of the data.
    virtual void rewind() = 0;
    // The next byte (0..255), or -1 at the end of the data.
    virtual int readByte() = 0;
    // The rest of the current line without its LF; false when not even one byte was left.
    virtual bool readLine(std::string& line) = 0;

protected:
    ~IniSource() = default;
};

// Rewinds, then stops directly behind the first "[" + name; false at the end of the data.
bool findSection(IniSource& source, std::string_view name);
// From the current position, stops directly behind the first name + "="; false at the end
// of the data or at a "[" that the name does not expect at that point.
bool findKey(IniSource& source, std::string_view name);
// The value of key in section, or fallback when either is missing or the data ends behind "=".
std::string lookupString(IniSource& source, std::string_view section, std::string_view key,
                         std::string_view fallback);

// A source over bytes in memory, as a text-mode stream would deliver them.
class MemoryIniSource final : public IniSource {
public:
    explicit MemoryIniSource(std::string bytes) : m_bytes(std::move(bytes)) {}
    void rewind() override { m_position = 0; }
    int readByte() override;
    bool readLine(std::string& line) override;

private:
    std::string m_bytes;
    std::size_t m_position = 0;
};

}  // namespace zendrik::launcher
