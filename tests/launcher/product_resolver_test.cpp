// The launcher's resolvers against real folder trees.
#include "classlib/file.h"
#include "classlib/resources.h"
#include "launcher/product_resolver.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

using namespace zendrik::launcher;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

namespace {

// One entry of a folder tree: a file with its bytes, or a folder when the path ends with "/".
struct Item {
    std::string path;
    std::string bytes;
};

void build(const TempDir& dir, const std::string& under, const std::vector<Item>& items)
{
    for (const Item& item : items) {
        if (item.path.ends_with('/'))
            dir.mkdir(under + item.path);
        else
            dir.write(under + item.path, item.bytes);
    }
}

struct TreeCase {
    std::string name;
    std::vector<Item> items;
    std::string expected;  // relative to the product folder, as the resolver writes it
};

void PrintTo(const TreeCase& row, std::ostream* out) { *out << row.name; }

// The product folder that every resolver case is built in.
std::string productFolder(const TempDir& dir) { return dir.path() + "\\Product"; }

class SetupCommandCase : public testing::TestWithParam<TreeCase> {};

TEST_P(SetupCommandCase, FindsInstaller)
{
    TempDir dir;
    dir.mkdir("Product");
    build(dir, "Product/", GetParam().items);
    const std::string folder = productFolder(dir);
    const std::string expected = GetParam().expected.empty() ? "" : folder + GetParam().expected;
    EXPECT_EQ(std::string(GetSetupCommand(folder.c_str()).view()), expected);
}

const Item kSetup {"Setup.exe", "MZ"};
const Item kDisk1Setup {"Disk1/Setup.exe", "MZ"};
const Item kInstallExe {"install.exe", "MZ"};

INSTANTIATE_TEST_SUITE_P(Tree, SetupCommandCase, testing::ValuesIn(std::vector<TreeCase> {
    {"ProgramEntryFirst", {{"install.ini", "[Setup]\r\nProgram=inst\\go.exe\r\n"}, {"inst/go.exe", "MZ"}, kSetup},
     "\\inst\\go.exe"},
    // With an install.ini, Setup.exe at the top is never tried.
    {"MissingProgramSkipsSetupExe", {{"install.ini", "[Setup]\nProgram=inst\\go.exe\n"}, kSetup, kDisk1Setup},
     "\\Disk1\\Setup.exe"},
    {"NoProgramEntryTrailingBackslash", {{"install.ini", "[Setup]\nProgramName=X\n"}, kSetup}, ""},
    {"EmptyProgramTrailingBackslash", {{"install.ini", "[Setup]\nProgram=\n"}, kSetup, kInstallExe}, "\\install.exe"},
    {"NoProgramEntryThenDisk1", {{"install.ini", "[Setup]\n"}, kSetup, kDisk1Setup, kInstallExe}, "\\Disk1\\Setup.exe"},
    {"SetupBeforeDisk1BeforeInstall", {kSetup, kDisk1Setup, kInstallExe}, "\\Setup.exe"},
    {"Disk1BeforeInstall", {kDisk1Setup, kInstallExe}, "\\Disk1\\Setup.exe"},
    {"InstallExeOnly", {kInstallExe}, "\\install.exe"},
    {"NoInstaller", {{"readme.txt", "x"}, {"Disk1/", ""}, {"setup.ini", "[Startup]\nAppName=A\n"}}, ""},
    {"UpperCaseNames", {{"DISK1/SETUP.EXE", "MZ"}}, "\\Disk1\\Setup.exe"},
    {"LowerCaseNames", {{"setup.exe", "MZ"}}, "\\Setup.exe"},
    {"UpperCaseIniAndProgram", {{"INSTALL.INI", "[Setup]\nProgram=BIN\\GO.EXE\n"}, {"bin/go.exe", "MZ"}}, "\\BIN\\GO.EXE"},
    {"InstallIniIsAFolder", {{"install.ini/", ""}, kSetup}, "\\Setup.exe"},
    {"ProgramUsedUnchanged", {{"install.ini", "[Setup]\nProgram=go.exe \n"}, {"go.exe", "MZ"}}, "\\go.exe "},
    {"ProgramWithShellCharacters", {{"install.ini", "[Setup]\nProgram=a b;$(x)'q'&.exe\n"}, {"a b;$(x)'q'&.exe", "MZ"}},
     "\\a b;$(x)'q'&.exe"},
    {"ProgramInQuotesNamesNothing", {{"install.ini", "[Setup]\nProgram=\"go.exe\"\n"}, {"go.exe", "MZ"}}, ""},
    {"BinaryInstallIni", {{"install.ini", std::string("\0\xFF[Setup\x1A\0", 10)}, kSetup}, ""},
}), [](const testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

class ProductNameCase : public testing::TestWithParam<TreeCase> {};

TEST_P(ProductNameCase, FindsDisplayName)
{
    TempDir dir;
    dir.mkdir("Product");
    build(dir, "Product/", GetParam().items);
    EXPECT_EQ(std::string(GetProductName(productFolder(dir).c_str()).view()), GetParam().expected);
}

const Item kDisk1AppName {"Disk1/setup.ini", "[Startup]\r\nAppName=From Disk1\r\n"};
const Item kTopAppName {"setup.ini", "[Startup]\r\nAppName=From Top\r\n"};

INSTANTIATE_TEST_SUITE_P(Tree, ProductNameCase, testing::ValuesIn(std::vector<TreeCase> {
    {"NameAndVersion", {{"install.ini", "[Setup]\r\nProgramName=Foo\r\nProgramVersion=2.0\r\n"}, kDisk1AppName}, "Foo 2.0"},
    {"NameKeepsTrailingBlank", {{"install.ini", "[Setup]\r\nProgramName=Foo\r\n"}}, "Foo "},
    {"EmptyVersion", {{"install.ini", "[Setup]\nProgramVersion=\nProgramName=Foo\n"}}, "Foo "},
    {"ValuesUntrimmed", {{"install.ini", "[Setup]\nProgramName= Foo \nProgramVersion=2.0 \n"}}, " Foo  2.0 "},
    {"Disk1BeforeTop", {{"install.ini", "[Setup]\nProgramName=\nProgramVersion=2.0\n"}, kDisk1AppName, kTopAppName},
     "From Disk1"},
    {"TopWhenDisk1HasNone", {{"Disk1/setup.ini", "[Startup]\nOther=x\n"}, kTopAppName}, "From Top"},
    {"UpperCaseNames", {{"DISK1/SETUP.INI", "[Startup]\nAppName=Loud\n"}}, "Loud"},
    {"NoNameAnywhere", {{"install.ini", "[Setup]\nProgram=a.exe\n"}, {"setup.ini", "[Startup]\nAppName=\n"}}, ""},
    {"Nothing", {}, ""},
}), [](const testing::TestParamInfo<TreeCase>& info) { return info.param.name; });

TEST(ButtonText, EntryOrDefault)
{
    struct Row {
        const char* name;
        std::vector<Item> items;
        const char* expected;
    } rows[] = {
        {"Entry", {{"install.ini", "[Setup]\r\nButton=&Install now\r\n"}}, "&Install now"},
        {"EmptyEntry", {{"install.ini", "[Setup]\r\nButton=\r\n"}}, "&Setup"},
        {"NoEntry", {{"install.ini", "[Setup]\r\nProgram=a.exe\r\n"}}, "&Setup"},
        {"NoIni", {}, "&Setup"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        dir.mkdir("Product");
        build(dir, "Product/", row.items);
        EXPECT_EQ(GetButtonText(productFolder(dir).c_str(), "&Setup"), row.expected);
    }
}

TEST(InfoText, LinesEndWithCrLf)
{
    const char* kDefault = "\r\n\r\n\r\nSelect the program you want to install\r\n\r\nand press Setup.";
    struct Row {
        const char* name;
        std::vector<Item> items;
        std::string expected;
    } rows[] = {
        {"ThreeLines", {{"info.txt", "one\r\ntwo\r\nthree\r\n"}}, "one\r\ntwo\r\nthree\r\n"},
        {"LfOnly", {{"info.txt", "one\ntwo\nthree"}}, "one\r\ntwo\r\nthree\r\n"},
        {"Empty", {{"info.txt", ""}}, ""},
        {"UpperCaseName", {{"INFO.TXT", "x\n"}}, "x\r\n"},
        {"Missing", {}, kDefault},
        {"Folder", {{"info.txt/", ""}}, kDefault},
        {"LongLine", {{"info.txt", std::string(1000, 'w') + "\n"}}, std::string(1000, 'w') + "\r\n"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TempDir dir;
        build(dir, "", row.items);
        ScopedCurrentDir cwd(dir.path());
        EXPECT_EQ(std::string(GetInfoText(kDefault).view()), row.expected);
    }
}

TEST(ModuleStrings, DefaultsComeFromTheStringTable)
{
    zendrik::classlib::moduleResources().addString(kInfoTextStringId, "Pick one.");
    zendrik::classlib::moduleResources().addString(kSetupCaptionStringId, "&Setup");
    TempDir dir;
    dir.mkdir("Product");
    ScopedCurrentDir cwd(dir.path());
    EXPECT_EQ(GetInfoText(), "Pick one.");
    EXPECT_EQ(GetButtonText(productFolder(dir).c_str()), "&Setup");
}

}  // namespace
