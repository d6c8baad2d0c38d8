#include "ini_cases.h"
#include "launcher/ini_scanner.h"

#include <gtest/gtest.h>

using namespace zendrik::launcher;
using launchertest::IniCase;

namespace {

class ScannerCase : public testing::TestWithParam<IniCase> {};

TEST_P(ScannerCase, LooksUpValue)
{
    const IniCase& row = GetParam();
    MemoryIniSource source(row.bytes);
    EXPECT_EQ(lookupString(source, row.section, row.key, launchertest::kDefault), row.expected);
}

// Rows whose bytes mean something to the text-mode stream run only over real files.
std::vector<IniCase> memoryCases()
{
    std::vector<IniCase> rows;
    for (const IniCase& row : launchertest::iniCases())
        if (!row.streamOnly)
            rows.push_back(row);
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Ini, ScannerCase, testing::ValuesIn(memoryCases()),
                         [](const testing::TestParamInfo<IniCase>& info) { return info.param.name; });

// Where each search leaves the read position decides what the next step sees.
TEST(Scanner, StopsDirectlyBehindNameAndEquals)
{
    MemoryIniSource source("x[SetupX] Program=v\n");
    ASSERT_TRUE(findSection(source, "Setup"));
    EXPECT_EQ(source.readByte(), 'X');
    ASSERT_TRUE(findKey(source, "Program"));
    EXPECT_EQ(source.readByte(), 'v');
    ASSERT_TRUE(findSection(source, "Setup"));  // rewinds first
    EXPECT_EQ(source.readByte(), 'X');
}

TEST(Scanner, LookupsAreIndependent)
{
    const std::string bytes = "[Setup]\nProgramVersion=2.0\nProgramName=Foo\n";
    MemoryIniSource shared(bytes);
    EXPECT_EQ(lookupString(shared, "Setup", "ProgramName", ""), "Foo");
    EXPECT_EQ(lookupString(shared, "Setup", "ProgramVersion", ""), "2.0");
    EXPECT_EQ(lookupString(shared, "Setup", "ProgramName", ""), "Foo");
}

}  // namespace
