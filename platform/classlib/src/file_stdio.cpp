#include "classlib/file.h"

#include <cstring>
#include <string>

using zendrik::base::FileStream;

IMPLEMENT_DYNAMIC(CStdioFile, CFile)

BOOL CStdioFile::Open(LPCTSTR fileName, UINT openFlags, CFileException* error)
{
    auto translation = (openFlags & typeBinary) ? FileStream::Translation::Binary : FileStream::Translation::Text;
    return openStream(fileName, openFlags, translation, error);
}

BOOL CStdioFile::ReadString(CString& string)
{
    constexpr std::size_t kPiece = 128;
    FileStream& file = stream();
    std::string line;
    bool readAny = false;
    for (;;) {
        char piece[kPiece];
        std::size_t taken = 0;
        while (taken < kPiece) {
            int c = file.get();
            if (c == -2)
                throwLastError(-1);
            if (c < 0)
                break;
            piece[taken++] = static_cast<char>(c);
            if (c == '\n')
                break;
        }
        if (taken == 0)
            break;
        readAny = true;
        // Measured up to its first NUL, as a C string: the rest of the piece is dropped.
        std::size_t length = strnlen(piece, taken);
        line.append(piece, length);
        if (length < kPiece || piece[kPiece - 1] == '\n')
            break;
    }
    if (!line.empty() && line.back() == '\n')
        line.pop_back();
    string = CString(std::string_view(line));
    return readAny ? TRUE : FALSE;
}
