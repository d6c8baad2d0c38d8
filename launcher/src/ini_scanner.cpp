#include "launcher/ini_scanner.h"

namespace zendrik::launcher {

namespace {

int byteOf(char c) { return static_cast<unsigned char>(c); }

}  // namespace

bool findSection(IniSource& source, std::string_view name)
{
    source.rewind();
    for (;;) {
        int c = source.readByte();
        if (c < 0)
            return false;
        if (c != '[')
            continue;
        bool matched = true;
        for (char expected : name) {
            c = source.readByte();
            if (c < 0)
                return false;
            // The differing byte is used up, even a "[": "[[Setup" offers no candidate.
            if (c != byteOf(expected)) {
                matched = false;
                break;
            }
        }
        if (matched)
            return true;
    }
}

bool findKey(IniSource& source, std::string_view name)
{
    std::size_t matched = 0;
    for (;;) {
        while (matched < name.size()) {
            int c = source.readByte();
            if (c < 0)
                return false;
            if (c == byteOf(name[matched])) {
                ++matched;
                continue;
            }
            if (c == '[')
                return false;
            // The breaking byte is used up, so "PProgram=" never offers "Program".
            matched = 0;
        }
        int c = source.readByte();
        if (c < 0 || c == '[')
            return false;
        if (c == '=')
            return true;
        matched = 0;
    }
}

std::string lookupString(IniSource& source, std::string_view section, std::string_view key,
                         std::string_view fallback)
{
    if (!findSection(source, section) || !findKey(source, key))
        return std::string(fallback);
    std::string value;
    if (!source.readLine(value))
        return std::string(fallback);
    return value;
}

int MemoryIniSource::readByte()
{
    if (m_position >= m_bytes.size())
        return -1;
    return byteOf(m_bytes[m_position++]);
}

bool MemoryIniSource::readLine(std::string& line)
{
    line.clear();
    if (m_position >= m_bytes.size())
        return false;
    std::size_t end = m_bytes.find('\n', m_position);
    if (end == std::string::npos) {
        line = m_bytes.substr(m_position);
        m_position = m_bytes.size();
    } else {
        line = m_bytes.substr(m_position, end - m_position);
        m_position = end + 1;
    }
    return true;
}

}  // namespace zendrik::launcher
