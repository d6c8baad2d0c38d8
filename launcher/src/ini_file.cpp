#include "launcher/ini_file.h"

#include "launcher/ini_scanner.h"

IMPLEMENT_DYNAMIC(CIniFile, CStdioFile)

namespace {

// The scanner's view of the file: every byte through CFile::Read over the text-mode stream.
class FileSource final : public zendrik::launcher::IniSource {
public:
    explicit FileSource(CIniFile& file) : m_file(file) {}

    void rewind() override { m_file.Seek(0, CFile::begin); }
    int readByte() override
    {
        unsigned char byte = 0;
        return m_file.Read(&byte, 1) == 1 ? byte : -1;
    }
    bool readLine(std::string& line) override
    {
        CString text;
        BOOL read = m_file.ReadString(text);
        line.assign(text.view());
        return read != FALSE;
    }

private:
    CIniFile& m_file;
};

}  // namespace

CIniFile::~CIniFile() = default;  // the base closes the stream, also while an exception passes

BOOL CIniFile::Open(CString path)
{
    return CStdioFile::Open(path, 0, nullptr);
}

CString CIniFile::GetString(CString section, CString key, CString defaultValue)
{
    FileSource source(*this);
    return CString(zendrik::launcher::lookupString(source, section.view(), key.view(), defaultValue.view()));
}

BOOL CIniFile::FindSection(CString section)
{
    FileSource source(*this);
    return zendrik::launcher::findSection(source, section.view());
}

BOOL CIniFile::FindKey(CString key)
{
    FileSource source(*this);
    return zendrik::launcher::findKey(source, key.view());
}
