// CIniFile over real files: the lookup table through the text-mode stream, and what only a
// real file has (buffer fills, read errors, bad input).
#include "ini_cases.h"
#include "launcher/ini_file.h"
#include "read_faults.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>

using launchertest::IniCase;
using testsupport::TempDir;

namespace {

CString lookup(const std::string& path, LPCTSTR section, LPCTSTR key)
{
    CIniFile file;
    EXPECT_TRUE(file.Open(path.c_str()));
    return file.GetString(section, key, launchertest::kDefault);
}

class IniFileCase : public testing::TestWithParam<IniCase> {};

TEST_P(IniFileCase, LooksUpValue)
{
    const IniCase& row = GetParam();
    TempDir dir;
    dir.write("install.ini", row.bytes);
    EXPECT_EQ(std::string(lookup(dir.file("install.ini"), row.section, row.key).view()), row.expected);
}

INSTANTIATE_TEST_SUITE_P(Ini, IniFileCase, testing::ValuesIn(launchertest::iniCases()),
                         [](const testing::TestParamInfo<IniCase>& info) { return info.param.name; });

TEST(IniFile, OpenFailsQuietly)
{
    TempDir dir;
    dir.mkdir("folder.ini");
    for (const std::string& path : {dir.file("missing.ini"), dir.file("folder.ini"), dir.file("x\\")}) {
        SCOPED_TRACE(path);
        CIniFile file;
        EXPECT_FALSE(file.Open(path.c_str()));
    }
}

TEST(IniFile, CarriesItsRunTimeClass)
{
    CIniFile file;
    EXPECT_STREQ(file.GetRuntimeClass()->m_lpszClassName, "CIniFile");
    EXPECT_EQ(file.GetRuntimeClass()->m_pBaseClass, RUNTIME_CLASS(CStdioFile));
    EXPECT_EQ(file.GetRuntimeClass()->m_pfnCreateObject, nullptr);
}

// Each lookup starts from the top, so the order of lookups on one file never matters.
TEST(IniFile, LookupsOnOneFileAreIndependent)
{
    TempDir dir;
    dir.write("install.ini", "[Setup]\r\nProgramName=Foo\r\nProgramVersion=2.0\r\nButton=&Go\r\n");
    struct Row {
        const char* key;
        const char* expected;
    } rows[] = {{"ProgramVersion", "2.0"}, {"ProgramName", "Foo"}, {"Missing", launchertest::kDefault},
                {"Button", "&Go"}, {"ProgramVersion", "2.0"}, {"ProgramName", "Foo"}};
    CIniFile shared;
    ASSERT_TRUE(shared.Open(dir.file("install.ini").c_str()));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(shared.GetString("Setup", row.key, launchertest::kDefault), row.expected);
        EXPECT_EQ(lookup(dir.file("install.ini"), "Setup", row.key), row.expected);
    }
}

TEST(IniFile, FindStepsLeaveThePositionBehindTheMatch)
{
    TempDir dir;
    dir.write("install.ini", "[SetupX]\r\nA=1\r\nProgram=go.exe\r\n");
    CIniFile file;
    ASSERT_TRUE(file.Open(dir.file("install.ini").c_str()));
    ASSERT_TRUE(file.FindSection("Setup"));
    EXPECT_EQ(file.GetPosition(), 6u);
    ASSERT_TRUE(file.FindKey("Program"));
    CString rest;
    ASSERT_TRUE(file.ReadString(rest));
    EXPECT_EQ(rest, "go.exe");
    EXPECT_FALSE(file.FindKey("Program"));
}

// A CR LF split by the stream's buffer fill is still one line end, before the value and in it.
TEST(IniFile, CrLfAcrossABufferFill)
{
    const std::size_t fill = zendrik::base::FileStream::Options {}.bufferSize;
    const std::string head = "[Setup]\r\n;";
    struct Row {
        const char* name;
        std::string bytes;
        const char* expected;
    } rows[] = {
        {"CrLastByteBeforeKey", head + std::string(fill - head.size() - 1, 'x') + "\r\nProgram=a\r\n", "a"},
        {"CrLastByteOfValue", head + std::string(fill - head.size() - 11, 'x') + "\nProgram=a\r\nB=1", "a"},
        {"LoneCrLastByteOfValue", head + std::string(fill - head.size() - 11, 'x') + "\nProgram=a\rb\n", "a\rb"},
        {"CrLastByteThenCtrlZ", head + std::string(fill - head.size() - 11, 'x') + "\nProgram=a\r\x1A\n", "a\r"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(row.bytes[fill - 1], '\r');
        TempDir dir;
        dir.write("install.ini", row.bytes);
        EXPECT_EQ(lookup(dir.file("install.ini"), "Setup", "Program"), row.expected);
    }
}

// A read error ends the lookup with the file exception, never with the default; the stream is
// closed when the object goes, and the next lookup reads again.
TEST(IniFile, ReadErrorEndsLookupWithFileException)
{
    TempDir dir;
    dir.write("install.ini", "[Setup]\nProgram=a.exe\n");
    const std::string path = dir.file("install.ini");
    const int descriptors = testsupport::openDescriptorCount();
    struct Row {
        const char* name;
        std::function<void(CIniFile&)> lookup;
    } rows[] = {
        {"GetString", [](CIniFile& f) { f.GetString("Setup", "Program", "x"); }},
        {"FindSection", [](CIniFile& f) { f.FindSection("Setup"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        CFileException* caught = nullptr;
        {
            CIniFile file;
            ASSERT_TRUE(file.Open(path.c_str()));
            testsupport::failNextReads(path);
            try {
                row.lookup(file);
            } catch (CFileException* e) {
                caught = e;
            }
            testsupport::clearReadFaults();
            EXPECT_EQ(file.GetString("Setup", "Program", "x"), "a.exe");
            testsupport::failNextReads(path);
            try {
                file.GetString("Setup", "Program", "x");
                ADD_FAILURE() << "no exception";
            } catch (CException* e) {
                e->Delete();
            }
            testsupport::clearReadFaults();
        }
        ASSERT_NE(caught, nullptr);
        std::unique_ptr<CFileException, void (*)(CFileException*)> owned(caught, [](CFileException* e) { e->Delete(); });
        EXPECT_EQ(caught->m_cause, CFileException::hardIO);
        EXPECT_EQ(caught->m_lOsError, static_cast<LONG>(ERROR_READ_FAULT));
        EXPECT_EQ(caught->m_strFileName, path.c_str());
        EXPECT_EQ(testsupport::openDescriptorCount(), descriptors);
    }
}

// Hostile or broken files end in a value or the default: no crash, no hang.
TEST(IniFile, BadInputEndsCleanly)
{
    std::mt19937 random(7);
    std::string binary(64 * 1024, '\0');
    for (char& c : binary)
        c = static_cast<char>(random() & 0xFF);
    std::string huge = "[Setup]\n" + std::string(4 * 1024 * 1024, 'k') + "\nProgram=far\n";
    std::string noLineEnds = "[Setup]" + std::string(100000, ';') + "Program=" + std::string(100000, 'v');
    struct Row {
        const char* name;
        std::string bytes;
        std::string expected;
    } rows[] = {
        {"Binary", binary, ""},
        {"BinaryWithSection", "[Setup]Program=" + binary, ""},
        {"Huge", huge, "far"},
        {"NoLineEnds", noLineEnds, std::string(100000, 'v')},
        {"CutInSection", "[Set", launchertest::kDefault},
        {"CutInKey", "[Setup]\nProg", launchertest::kDefault},
        {"OnlyBrackets", std::string(10000, '['), launchertest::kDefault},
        {"OnlyEquals", "[Setup]" + std::string(10000, '='), launchertest::kDefault},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.write("install.ini", row.bytes);
        CString value = lookup(dir.file("install.ini"), "Setup", "Program");
        if (!row.expected.empty()) {
            EXPECT_EQ(std::string(value.view()), row.expected);
        }
    }
}

}  // namespace
