#include "platform/base.h"
#include "read_faults.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <fcntl.h>

namespace {

using zendrik::base::FileStream;
namespace faults = testsupport;

FileStream::Options textWithBuffer(std::size_t size)
{
    FileStream::Options options;
    options.bufferSize = size;
    return options;
}

std::string readAll(FileStream& stream, std::size_t chunk)
{
    std::string out;
    std::vector<char> buffer(chunk);
    for (;;) {
        std::ptrdiff_t n = stream.read(buffer.data(), chunk);
        if (n <= 0)
            return out;
        out.append(buffer.data(), static_cast<std::size_t>(n));
    }
}

class Streams : public ::testing::Test {
protected:
    void TearDown() override { faults::clearReadFaults(); }
    std::string put(const std::string& bytes, const std::string& name = "f.txt")
    {
        dir.write(name, bytes);
        return dir.file(name);
    }
    testsupport::TempDir dir;
};

TEST_F(Streams, TextModeFoldsCrLfKeepsLoneCrAndEndsAtCtrlZ)
{
    const struct { std::string file; std::string text; } rows[] = {
        { "a\r\nb", "a\nb" },
        { "a\rb", "a\rb" },
        { "a\r", "a\r" },
        { "a\r\r\n", "a\r\n" },
        { "\r\n\r\n", "\n\n" },
        { "a\n\r", "a\n\r" },
        { "ab\x1a" "cd", "ab" },
        { "a\r\x1a\n", "a\r" },
        { "\x1a", "" },
        { "", "" },
    };
    for (const auto& row : rows) {
        for (std::size_t bufferSize : { 1, 2, 3, 4096 }) {
            for (std::size_t chunk : { 1, 3, 100 }) {
                SCOPED_TRACE(::testing::Message() << "file " << ::testing::PrintToString(row.file) << " buffer "
                                                  << bufferSize << " chunk " << chunk);
                auto stream = FileStream::open(put(row.file), textWithBuffer(bufferSize));
                ASSERT_TRUE(stream);
                EXPECT_EQ(readAll(*stream, chunk), row.text);
                char c;
                EXPECT_EQ(stream->read(&c, 1), 0) << "every read after the end ends too";
                EXPECT_FALSE(stream->error());
            }
        }
    }
}

TEST_F(Streams, SeekingBackReadsAgainAndBinaryModeKeepsBytes)
{
    std::string path = put("x\r\ny\x1az");
    auto text = FileStream::open(path, textWithBuffer(2));
    EXPECT_EQ(readAll(*text, 10), "x\ny");
    ASSERT_TRUE(text->seek(0, FileStream::Origin::Begin));
    std::string line;
    ASSERT_TRUE(text->readLine(line));
    EXPECT_EQ(line, "x\n");
    EXPECT_EQ(text->tell(), 3);
    ASSERT_TRUE(text->readLine(line));
    EXPECT_EQ(line, "y");
    EXPECT_FALSE(text->readLine(line));
    EXPECT_FALSE(text->error());

    FileStream::Options binary;
    binary.translation = FileStream::Translation::Binary;
    auto raw = FileStream::open(path, binary);
    EXPECT_EQ(readAll(*raw, 3), "x\r\ny\x1az");
}

TEST_F(Streams, AReadErrorIsNotTheEndOfTheData)
{
    std::string path = put("abcd\r\nef");
    faults::failNextReads(path);
    auto stream = FileStream::open(path, textWithBuffer(2));
    char buffer[16];
    SetLastError(0);
    EXPECT_EQ(stream->read(buffer, sizeof buffer), -1);
    EXPECT_TRUE(stream->error());
    EXPECT_EQ(GetLastError(), ERROR_READ_FAULT);
    EXPECT_EQ(stream->read(buffer, sizeof buffer), 8 - 1) << "the fault was for one read only";

    // Bytes before a failing fill are delivered first; the failure comes with the next read.
    auto partial = FileStream::open(path, textWithBuffer(2));
    ASSERT_EQ(partial->read(buffer, 1), 1);
    faults::failNextReads(dir.path() + "/./f.txt");
    EXPECT_EQ(partial->read(buffer, sizeof buffer), 1);
    EXPECT_EQ(buffer[0], 'b');
    EXPECT_EQ(partial->read(buffer, sizeof buffer), -1);
    std::string line;
    partial->clearError();
    ASSERT_TRUE(partial->seek(0, FileStream::Origin::Begin));
    EXPECT_TRUE(partial->readLine(line));
    EXPECT_EQ(line, "abcd\n");

    faults::failNextReads(path);
    auto lines = FileStream::open(path, textWithBuffer(4096));
    EXPECT_FALSE(lines->readLine(line));
    EXPECT_TRUE(lines->error());
}

TEST_F(Streams, OpenFindsNamesRegardlessOfCaseAndRefusesWhatIsNoFile)
{
    put("hello", "Info.TXT");
    dir.mkdir("Folder");
    auto stream = FileStream::open(dir.path() + "\\info.txt", FileStream::Options());
    ASSERT_TRUE(stream);
    EXPECT_EQ(readAll(*stream, 10), "hello");
    int flags = fcntl(stream->fd(), F_GETFD);
    EXPECT_TRUE(flags & FD_CLOEXEC);

    const struct { std::string path; DWORD error; } rows[] = {
        { "\\Folder", ERROR_ACCESS_DENIED },
        { "\\Folder\\", ERROR_ACCESS_DENIED },
        { "\\info.txt\\", ERROR_INVALID_NAME },
        { "\\missing.txt", ERROR_FILE_NOT_FOUND },
        { "\\missing\\info.txt", ERROR_PATH_NOT_FOUND },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        SetLastError(0);
        EXPECT_FALSE(FileStream::open(dir.path() + row.path, FileStream::Options()));
        EXPECT_EQ(GetLastError(), row.error);
    }
}

TEST_F(Streams, TextWritesEndLinesWithCrLf)
{
    FileStream::Options options;
    options.access = FileStream::Access::Write;
    options.creation = FileStream::Creation::CreateAlways;
    auto out = FileStream::open(dir.path() + "\\out.txt", options);
    ASSERT_TRUE(out);
    ASSERT_TRUE(out->write("a\nb\n", 4));
    EXPECT_EQ(out->tell(), 6);
    out.reset();
    EXPECT_EQ(testsupport::readFile(dir.file("out.txt")), "a\r\nb\r\n");
}

}  // namespace
