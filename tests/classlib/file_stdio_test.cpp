// CFile and CStdioFile over real files: opening, text mode, the line reader, read errors.
#include "classlib/file.h"
#include "read_faults.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using testsupport::TempDir;

namespace {

// Owns a caught heap exception, as the catcher must delete it.
struct Caught {
    std::unique_ptr<CFileException, void (*)(CFileException*)> exception {nullptr, [](CFileException* e) { e->Delete(); }};
};

template <typename Action> Caught catchFileException(Action action)
{
    Caught caught;
    try {
        action();
    } catch (CFileException* e) {
        caught.exception.reset(e);
    }
    return caught;
}

std::string repeat(std::size_t count, char first = 'a')
{
    std::string text;
    for (std::size_t i = 0; i < count; ++i)
        text += static_cast<char>(first + i % 26);
    return text;
}

struct LinesCase {
    std::string name;
    std::string bytes;
    std::vector<std::string> lines;
};

void PrintTo(const LinesCase& row, std::ostream* out) { *out << row.name; }

std::vector<LinesCase> linesCases()
{
    const std::size_t fill = zendrik::base::FileStream::Options {}.bufferSize;
    std::string nulEarly = repeat(200);
    nulEarly[10] = '\0';
    std::string nulSecondPiece = repeat(200);
    nulSecondPiece[130] = '\0';
    return {
        {"Empty", "", {}},
        {"OneEmptyLine", "\n", {""}},
        {"LastLineWithoutEnd", "a\nb", {"a", "b"}},
        {"CrLfFolded", "a\r\nb\r\n", {"a", "b"}},
        {"LoneCrKept", "a\rb\n\r", {"a\rb", "\r"}},
        {"CtrlZEndsData", "a\nb\x1A" "c\nd\n", {"a", "b"}},
        {"CrBeforeCtrlZ", "a\r\x1A\n", {"a\r"}},
        {"Line127", repeat(127) + "\n", {repeat(127)}},
        {"Line128", repeat(128) + "\n" + "x\n", {repeat(128), "x"}},
        {"Line128AtEnd", repeat(128), {repeat(128)}},
        {"Line256AtEnd", repeat(256), {repeat(256)}},
        {"Line300", repeat(300) + "\nx", {repeat(300), "x"}},
        {"NulEndsLine", std::string("ab\0cd\nef\n", 9), {"ab", "ef"}},
        // The rest of a long line behind its NUL's piece comes as the next line.
        {"NulInFirstPiece", nulEarly + "\n", {repeat(10), nulEarly.substr(128)}},
        {"NulInSecondPiece", nulSecondPiece + "\nx\n", {repeat(130), "x"}},
        {"CrLfAcrossBufferFill", std::string(fill - 1, 'x') + "\r\ny\n", {std::string(fill - 1, 'x'), "y"}},
        {"LoneCrEndsBufferFill", std::string(fill - 1, 'x') + "\rz\n", {std::string(fill - 1, 'x') + "\rz"}},
        {"CrCtrlZAcrossBufferFill", std::string(fill - 1, 'x') + "\r\x1Az\n", {std::string(fill - 1, 'x') + "\r"}},
    };
}

class ReadStringCase : public testing::TestWithParam<LinesCase> {};

TEST_P(ReadStringCase, DeliversLines)
{
    TempDir dir;
    dir.write("info.txt", GetParam().bytes);
    CStdioFile file;
    ASSERT_TRUE(file.Open(dir.file("info.txt").c_str(), 0));
    std::vector<std::string> lines;
    CString line = "stale";
    while (file.ReadString(line))
        lines.emplace_back(line.view());
    EXPECT_EQ(lines, GetParam().lines);
    EXPECT_TRUE(line.IsEmpty());
    EXPECT_FALSE(file.ReadString(line));  // and stays at the end
}

INSTANTIATE_TEST_SUITE_P(Text, ReadStringCase, testing::ValuesIn(linesCases()),
                         [](const testing::TestParamInfo<LinesCase>& info) { return info.param.name; });

TEST(StdioFile, OpenFailuresFillTheException)
{
    TempDir dir;
    dir.mkdir("folder");
    dir.write("plain.txt", "x");
    struct Row {
        std::string path;
        int cause;
        DWORD code;
    } rows[] = {
        {dir.file("missing.txt"), CFileException::fileNotFound, ERROR_FILE_NOT_FOUND},
        {dir.file("nofolder\\x.txt"), CFileException::badPath, ERROR_PATH_NOT_FOUND},
        {dir.file("folder"), CFileException::accessDenied, ERROR_ACCESS_DENIED},
        {dir.file("plain.txt\\"), CFileException::badPath, ERROR_INVALID_NAME},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        CStdioFile file;
        CFileException error;
        EXPECT_FALSE(file.Open(row.path.c_str(), 0, &error));
        EXPECT_EQ(error.m_cause, row.cause);
        EXPECT_EQ(error.m_lOsError, static_cast<LONG>(row.code));
        EXPECT_EQ(error.m_strFileName, row.path.c_str());
        EXPECT_FALSE(file.Open(row.path.c_str(), 0));  // no exception object: just FALSE
    }
}

TEST(StdioFile, WindowsPathFindsNameRegardlessOfCase)
{
    TempDir dir;
    dir.write("Disk1/SETUP.INI", "x\r\n");
    CStdioFile file;
    ASSERT_TRUE(file.Open((dir.path() + "\\disk1\\setup.ini").c_str(), 0));
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "x");
    EXPECT_EQ(file.GetFileName(), "setup.ini");
}

TEST(StdioFile, ReadsAfterCtrlZStayAtTheEndUntilASeek)
{
    TempDir dir;
    dir.write("z.ini", "ab\x1A" "cd");
    CStdioFile file;
    ASSERT_TRUE(file.Open(dir.file("z.ini").c_str(), 0));
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 2u);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_EQ(file.Read(buffer, 1), 0u);
    EXPECT_EQ(file.Seek(0, CFile::begin), 0);
    EXPECT_EQ(file.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], 'a');
    EXPECT_EQ(file.GetPosition(), 1u);
}

TEST(File, BinaryReadSeekAndPosition)
{
    TempDir dir;
    dir.write("b.bin", std::string("a\r\nb\x1A" "c", 6));
    CFile file;
    ASSERT_TRUE(file.Open(dir.file("b.bin").c_str(), CFile::modeRead));
    char buffer[8] = {};
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 6u);
    EXPECT_EQ(std::string(buffer, 6), std::string("a\r\nb\x1A" "c", 6));
    EXPECT_EQ(file.GetLength(), 6u);
    EXPECT_EQ(file.Seek(-2, CFile::end), 4);
    EXPECT_EQ(file.Read(buffer, 1), 1u);
    EXPECT_EQ(buffer[0], '\x1A');
    EXPECT_EQ(file.GetPosition(), 5u);
}

TEST(File, FailedSeekThrowsBadSeek)
{
    TempDir dir;
    dir.write("b.bin", "abc");
    CFile file;
    ASSERT_TRUE(file.Open(dir.file("b.bin").c_str(), CFile::modeRead));
    Caught caught = catchFileException([&] { file.Seek(-10, CFile::begin); });
    ASSERT_TRUE(caught.exception);
    EXPECT_EQ(caught.exception->m_cause, CFileException::badSeek);
    EXPECT_NE(caught.exception->m_lOsError, 0);
}

// A read error of the medium is an exception, never the end of the data; the file stays usable.
TEST(StdioFile, ReadErrorThrowsFileException)
{
    TempDir dir;
    dir.write("info.txt", "line one\nline two\n");
    const std::string path = dir.file("info.txt");
    struct Row {
        const char* name;
        void (*read)(CStdioFile&);
    } rows[] = {
        {"Read", [](CStdioFile& f) { char c; f.Read(&c, 1); }},
        {"ReadString", [](CStdioFile& f) { CString s; f.ReadString(s); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CStdioFile file;
        ASSERT_TRUE(file.Open(path.c_str(), 0));
        testsupport::failNextReads(path);
        Caught caught = catchFileException([&] { row.read(file); });
        testsupport::clearReadFaults();
        ASSERT_TRUE(caught.exception);
        EXPECT_TRUE(caught.exception->IsKindOf(RUNTIME_CLASS(CException)));
        EXPECT_EQ(caught.exception->m_cause, CFileException::hardIO);
        EXPECT_EQ(caught.exception->m_lOsError, static_cast<LONG>(ERROR_READ_FAULT));
        EXPECT_EQ(caught.exception->m_strFileName, path.c_str());
        char text[256];
        ASSERT_TRUE(caught.exception->GetErrorMessage(text, sizeof text));
        EXPECT_NE(std::string(text).find(path), std::string::npos) << text;

        file.SeekToBegin();
        CString line;
        ASSERT_TRUE(file.ReadString(line));
        EXPECT_EQ(line, "line one");
    }
}

TEST(FileException, MessagesNameTheFileAndFitTheBuffer)
{
    CFileException error(CFileException::fileNotFound, ERROR_FILE_NOT_FOUND, "info.txt");
    char text[64];
    ASSERT_TRUE(error.GetErrorMessage(text, sizeof text));
    EXPECT_STREQ(text, "info.txt was not found.");
    char small[5];
    ASSERT_TRUE(error.GetErrorMessage(small, sizeof small));
    EXPECT_STREQ(small, "info");
    for (int cause = CFileException::none; cause <= CFileException::endOfFile; ++cause) {
        CFileException each(cause, -1, "f");
        ASSERT_TRUE(each.GetErrorMessage(text, sizeof text));
        EXPECT_GT(std::string(text).size(), 5u) << cause;
    }
}

}  // namespace
