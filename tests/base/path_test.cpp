#include "platform/base.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

using namespace zendrik::base;

TEST(WindowsPaths, SplitAppliesTheWin32NameRules)
{
    const struct { const char* path; bool absolute; bool trailing; std::vector<std::string> components; } rows[] = {
        { "a\\b/c", false, false, { "a", "b", "c" } },
        { "\\\\a//b\\", true, true, { "a", "b" } },
        { "/cd\\Setup.exe. . ", true, false, { "cd", "Setup.exe" } },
        { "a\\.\\b\\..\\c", false, false, { "a", "c" } },
        { "..\\x", false, false, { "..", "x" } },
        { "\\..\\x", true, false, { "x" } },
        { "a\\...\\b", false, false, { "a", "b" } },
        { " lead\\*.", false, false, { " lead", "*." } },
        { "", false, false, {} },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        WindowsPath split = splitWindowsPath(row.path);
        EXPECT_EQ(split.absolute, row.absolute);
        EXPECT_EQ(split.trailingSeparator, row.trailing);
        EXPECT_EQ(split.components, row.components);
    }
}

class Tree : public ::testing::Test {
protected:
    void SetUp() override
    {
        dir.write("CD/Product One/SETUP.EXE", "x");
        dir.write("CD/Product One/Disk1/setup.ini", "[Startup]\n");
        dir.write("CD/plain.txt", "abc");
        dir.mkdir("CD/Empty");
        symlink((dir.path() + "/CD/Empty").c_str(), (dir.path() + "/CD/LinkToFolder").c_str());
        symlink((dir.path() + "/nowhere").c_str(), (dir.path() + "/CD/Dangling").c_str());
    }
    std::string root() const { return dir.path() + "/CD"; }
    testsupport::TempDir dir;
};

TEST_F(Tree, ResolvesComponentsRegardlessOfCase)
{
    const struct { std::string path; std::string resolved; bool exists; bool parentExists; } rows[] = {
        { "\\product one\\setup.exe", "/Product One/SETUP.EXE", true, true },
        { "/PRODUCT ONE\\DISK1\\SETUP.INI", "/Product One/Disk1/setup.ini", true, true },
        { "\\Product One\\Setup.exe.  ", "/Product One/SETUP.EXE", true, true },
        { "\\Product One\\install.ini", "/Product One/install.ini", false, true },
        { "\\No Such\\Setup.exe", "/No Such/Setup.exe", false, false },
        { "\\Product One\\Disk1\\..\\setup.exe", "/Product One/SETUP.EXE", true, true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        ResolvedPath r = resolvePath(root() + row.path);
        EXPECT_EQ(r.path, root() + row.resolved);
        EXPECT_EQ(r.exists, row.exists);
        EXPECT_EQ(r.parentExists, row.parentExists);
    }
}

TEST_F(Tree, FindListsDotsFirstThenDirectoryOrderWithAttributes)
{
    WIN32_FIND_DATAA data;
    HANDLE search = FindFirstFileA((root() + "\\*.*").c_str(), &data);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    std::vector<std::pair<std::string, DWORD>> seen;
    do {
        seen.emplace_back(data.cFileName, data.dwFileAttributes);
    } while (FindNextFileA(search, &data));
    EXPECT_EQ(GetLastError(), ERROR_NO_MORE_FILES);
    EXPECT_TRUE(FindClose(search));
    EXPECT_FALSE(FindClose(search));

    ASSERT_GE(seen.size(), 2u);
    EXPECT_EQ(seen[0].first, ".");
    EXPECT_EQ(seen[1].first, "..");
    std::vector<std::string> expectedOrder;
    DIR* listing = opendir(root().c_str());
    while (dirent* e = readdir(listing))
        if (std::string_view(e->d_name) != "." && std::string_view(e->d_name) != "..")
            expectedOrder.push_back(e->d_name);
    closedir(listing);
    std::vector<std::string> names;
    for (std::size_t i = 2; i < seen.size(); ++i)
        names.push_back(seen[i].first);
    EXPECT_EQ(names, expectedOrder);
    std::map<std::string, DWORD> attributes(seen.begin(), seen.end());
    EXPECT_EQ(attributes["Product One"], FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(attributes["LinkToFolder"], FILE_ATTRIBUTE_DIRECTORY);
    EXPECT_EQ(attributes["plain.txt"], FILE_ATTRIBUTE_NORMAL);
    EXPECT_EQ(attributes["Dangling"], FILE_ATTRIBUTE_NORMAL);
}

TEST_F(Tree, FindOfOneNameAndItsFailures)
{
    const struct { std::string pattern; const char* name; DWORD error; } rows[] = {
        { "\\product one\\setup.exe", "SETUP.EXE", 0 },
        { "\\PLAIN.TXT", "plain.txt", 0 },
        { "\\Product One\\S*.e?e", "SETUP.EXE", 0 },
        { "\\Product One", "Product One", 0 },
        { "\\Product One\\", nullptr, ERROR_FILE_NOT_FOUND },
        { "\\Product One\\install.ini", nullptr, ERROR_FILE_NOT_FOUND },
        { "\\Product One\\*.zip", nullptr, ERROR_FILE_NOT_FOUND },
        { "\\Missing\\Setup.exe", nullptr, ERROR_PATH_NOT_FOUND },
        { "\\plain.txt\\x", nullptr, ERROR_PATH_NOT_FOUND },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.pattern);
        WIN32_FIND_DATAA data;
        std::size_t handles = liveHandleCount();
        HANDLE search = FindFirstFileA((root() + row.pattern).c_str(), &data);
        if (!row.name) {
            EXPECT_EQ(search, INVALID_HANDLE_VALUE);
            EXPECT_EQ(GetLastError(), row.error);
            EXPECT_EQ(liveHandleCount(), handles);
            continue;
        }
        ASSERT_NE(search, INVALID_HANDLE_VALUE);
        EXPECT_STREQ(data.cFileName, row.name);
        EXPECT_FALSE(FindNextFileA(search, &data));
        FindClose(search);
    }
    WIN32_FIND_DATAA data;
    HANDLE file = FindFirstFileA((root() + "\\plain.txt").c_str(), &data);
    EXPECT_EQ(data.nFileSizeLow, 3u);
    EXPECT_NE(data.ftLastWriteTime.dwHighDateTime, 0u);
    FindClose(file);
}

TEST_F(Tree, AttributesAllowATrailingSeparatorOnlyAfterAFolder)
{
    const struct { std::string path; DWORD attributes; DWORD error; } rows[] = {
        { "\\Product One", FILE_ATTRIBUTE_DIRECTORY, 0 },
        { "\\product one\\", FILE_ATTRIBUTE_DIRECTORY, 0 },
        { "\\Plain.txt", FILE_ATTRIBUTE_NORMAL, 0 },
        { "\\plain.txt\\", INVALID_FILE_ATTRIBUTES, ERROR_INVALID_NAME },
        { "\\nothing", INVALID_FILE_ATTRIBUTES, ERROR_FILE_NOT_FOUND },
        { "\\no\\thing", INVALID_FILE_ATTRIBUTES, ERROR_PATH_NOT_FOUND },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        SetLastError(0);
        EXPECT_EQ(GetFileAttributesA((root() + row.path).c_str()), row.attributes);
        EXPECT_EQ(GetLastError(), row.error);
    }
}

TEST_F(Tree, CurrentDirectoryAndRelativePaths)
{
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(root().c_str()), 0);
    char buffer[4096];
    DWORD n = GetCurrentDirectoryA(sizeof buffer, buffer);
    EXPECT_EQ(std::string(buffer, n), root());
    EXPECT_EQ(GetCurrentDirectoryA(3, buffer), n + 1) << "the size needed";
    EXPECT_EQ(resolvePath("product one\\setup.exe").path, "Product One/SETUP.EXE");
    EXPECT_EQ(GetFileAttributesA("PRODUCT ONE"), FILE_ATTRIBUTE_DIRECTORY);
    ASSERT_EQ(chdir(old), 0);
}

}  // namespace
