// CFileFind and CFile::GetStatus over real folders.
#include "classlib/file.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

namespace {

struct Entry {
    std::string name;
    std::string path;
    bool directory;
    bool dots;
    bool operator==(const Entry&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Entry& e)
{
    return out << e.name << " " << e.path << (e.directory ? " dir" : "") << (e.dots ? " dots" : "");
}

std::vector<Entry> findAll(LPCTSTR pattern)
{
    std::vector<Entry> entries;
    CFileFind finder;
    BOOL working = finder.FindFile(pattern);
    while (working) {
        working = finder.FindNextFile();
        entries.push_back({std::string(finder.GetFileName().view()), std::string(finder.GetFilePath().view()),
                           finder.IsDirectory() != FALSE, finder.IsDots() != FALSE});
    }
    return entries;
}

TEST(FileFind, ListsDotsFirstThenDirectoryOrder)
{
    TempDir dir;
    for (const char* name : {"m", "c", "x", "a", "q", "k"})
        dir.mkdir(name);
    dir.write("file.txt", "x");
    std::filesystem::create_directory_symlink(dir.file("a"), dir.file("link"));
    std::vector<std::string> order = testsupport::directoryOrder(dir.path());
    std::vector<std::string> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_NE(order, sorted) << "this folder's directory order is sorted, so it shows nothing";

    ScopedCurrentDir cwd(dir.path());
    std::vector<Entry> expected = {{".", dir.path() + "\\.", true, true}, {"..", dir.path() + "\\..", true, true}};
    for (const std::string& name : order)
        expected.push_back({name, dir.path() + "\\" + name, name != "file.txt", false});
    EXPECT_EQ(findAll("*.*"), expected);
    EXPECT_EQ(findAll(nullptr), expected);
}

TEST(FileFind, PatternWithFolderAndNoMatch)
{
    TempDir dir;
    dir.write("Sub/Setup.EXE", "x");
    ScopedCurrentDir cwd(dir.path());
    EXPECT_EQ(findAll("sub\\setup.exe"),
              (std::vector<Entry> {{"Setup.EXE", dir.path() + "\\sub\\Setup.EXE", false, false}}));
    EXPECT_EQ(findAll((dir.path() + "/Sub/*.EXE").c_str()),
              (std::vector<Entry> {{"Setup.EXE", dir.path() + "/Sub\\Setup.EXE", false, false}}));

    CFileFind finder;
    EXPECT_FALSE(finder.FindFile("sub\\*.ini"));
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_FALSE(finder.FindFile("nowhere\\*.*"));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);
}

TEST(FileFind, SearchHandleIsReleased)
{
    TempDir dir;
    dir.mkdir("a");
    ScopedCurrentDir cwd(dir.path());
    const std::size_t before = zendrik::base::liveHandleCount();
    {
        CFileFind finder;
        ASSERT_TRUE(finder.FindFile("*.*"));
        ASSERT_TRUE(finder.FindNextFile());
        ASSERT_TRUE(finder.FindFile("*.*"));  // a second search replaces the first
    }
    EXPECT_EQ(zendrik::base::liveHandleCount(), before);
}

TEST(FileStatus, FindsExactEntriesOnly)
{
    TempDir dir;
    dir.write("Prod/SETUP.EXE", "12345");
    dir.mkdir("Prod/Disk1");
    struct Row {
        std::string path;
        bool found;
        DWORD error;
    } rows[] = {
        {dir.path() + "\\Prod\\Setup.exe", true, 0},
        {dir.path() + "/prod/setup.exe", true, 0},
        {dir.path() + "\\Prod\\Disk1", true, 0},
        {dir.path() + "\\Prod\\", false, ERROR_FILE_NOT_FOUND},
        {dir.path() + "\\Prod\\Disk1\\", false, ERROR_FILE_NOT_FOUND},
        {dir.path() + "\\Prod\\install.exe", false, ERROR_FILE_NOT_FOUND},
        {dir.path() + "\\Nothing\\Setup.exe", false, ERROR_PATH_NOT_FOUND},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.path);
        CFileStatus status;
        SetLastError(0);
        EXPECT_EQ(CFile::GetStatus(row.path.c_str(), status) != FALSE, row.found);
        if (!row.found) {
            EXPECT_EQ(GetLastError(), row.error);
        }
    }
    CFileStatus status;
    ASSERT_TRUE(CFile::GetStatus((dir.path() + "\\prod\\setup.exe").c_str(), status));
    EXPECT_EQ(status.m_size, 5);
    EXPECT_STREQ(status.m_szFullName, (dir.path() + "/Prod/SETUP.EXE").c_str());
    EXPECT_EQ(status.m_attribute & CFile::directory, 0);
    EXPECT_GT(status.m_mtime, 0);
    ASSERT_TRUE(CFile::GetStatus((dir.path() + "\\Prod\\Disk1").c_str(), status));
    EXPECT_NE(status.m_attribute & CFile::directory, 0);
}

}  // namespace
