// The class registry file: both directions of a registration, re-registration, removal, and
// lookups in files that were damaged or edited by hand.
#include "platform/automation.h"
#include "platform/base.h"
#include "test_object.h"
#include "store_faults.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace {

using namespace zendrik::automation;

// {11111111-2222-3333-4444-555555555555}
constexpr CLSID kClass = {0x11111111, 0x2222, 0x3333, {0x44, 0x44, 0x55, 0x55, 0x55, 0x55, 0x55, 0x55}};

class RegistryTest : public ::testing::Test {
protected:
    std::string fileText() const { return testsupport::readFile(registryPath()); }
    void writeFile(const std::string& text) const
    {
        m_home.zendrikDir();
        std::ofstream(registryPath(), std::ios::binary | std::ios::trunc) << text;
    }
    testsupport::ConfigHome m_home;
    const ClassRegistration m_registration{kClass, "Test.Class", "Test class", "/opt/test/server.so"};
};

TEST_F(RegistryTest, RegistrationIsReadBackBothWays)
{
    EXPECT_EQ(registryPath(), m_home.path() + "/zendrik/registry");
    ASSERT_EQ(registerClass(m_registration), S_OK);

    CLSID clsid{};
    ASSERT_EQ(lookupProgId("test.CLASS", clsid), S_OK) << "ProgIDs match without regard to case";
    EXPECT_TRUE(IsEqualCLSID(clsid, kClass));
    ClassRegistration found;
    ASSERT_EQ(lookupClass(kClass, found), S_OK);
    EXPECT_EQ(found.progId, "Test.Class");
    EXPECT_EQ(found.name, "Test class");
    EXPECT_EQ(found.serverPath, "/opt/test/server.so");

    const std::string once = fileText();
    ASSERT_EQ(registerClass(m_registration), S_OK);
    EXPECT_EQ(fileText(), once) << "registering again writes the same entries";
}

TEST_F(RegistryTest, NewProgIdReplacesTheOldOneAndRemovalClearsBoth)
{
    ASSERT_EQ(registerClass(m_registration), S_OK);
    ClassRegistration renamed = m_registration;
    renamed.progId = "Test.Renamed";
    ASSERT_EQ(registerClass(renamed), S_OK);
    CLSID clsid{};
    EXPECT_EQ(lookupProgId("Test.Class", clsid), CO_E_CLASSSTRING);
    EXPECT_EQ(lookupProgId("Test.Renamed", clsid), S_OK);

    EXPECT_EQ(unregisterClass(kClass), S_OK);
    EXPECT_EQ(lookupProgId("Test.Renamed", clsid), CO_E_CLASSSTRING);
    ClassRegistration found;
    EXPECT_EQ(lookupClass(kClass, found), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(unregisterClass(kClass), S_FALSE);
}

TEST_F(RegistryTest, HandEditedLinesSurviveARegistration)
{
    writeFile("; my notes\n[Other]\nkeep=this\n");
    ASSERT_EQ(registerClass(m_registration), S_OK);
    const std::string text = fileText();
    EXPECT_NE(text.find("; my notes\n"), std::string::npos);
    EXPECT_NE(text.find("keep=this"), std::string::npos);
}

TEST_F(RegistryTest, DamagedFilesGiveTheStandardCodes)
{
    struct Row {
        const char* name;
        std::string text;
        HRESULT progIdResult;
    };
    const Row rows[] = {
        {"binary garbage", std::string("\x00\xFF\x1A[\x80\n=\n\xFE", 9), CO_E_CLASSSTRING},
        {"no server", "[ProgID]\nTest.Class={11111111-2222-3333-4444-555555555555}\n"
                      "[CLSID\\{11111111-2222-3333-4444-555555555555}]\nInprocServer=\n", S_OK},
        {"broken CLSID", "[ProgID]\nTest.Class={11111111-2222-3333-4444-55555555555}\n", CO_E_CLASSSTRING},
        {"unclosed section", "[ProgID\nTest.Class={11111111-2222-3333-4444-555555555555}\n", CO_E_CLASSSTRING},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        writeFile(row.text);
        CLSID clsid = kClass;
        ClassRegistration found;
        EXPECT_EQ(lookupProgId("Test.Class", clsid), row.progIdResult);
        EXPECT_EQ(lookupClass(kClass, found), REGDB_E_CLASSNOTREG);
    }
}

TEST_F(RegistryTest, UnreadableOrUnwritableStoreIsReported)
{
    testsupport::failStoreWrites(
        [](std::string_view, std::string_view, std::string_view) { return true; });
    EXPECT_EQ(registerClass(m_registration), REGDB_E_WRITEREGDB);
    testsupport::failStoreWrites(nullptr);

    ClassRegistration lineBreak = m_registration;
    lineBreak.name = "two\nlines";
    EXPECT_EQ(registerClass(lineBreak), E_INVALIDARG);
    EXPECT_EQ(fileText(), "") << "nothing written";

    m_home.zendrikDir();
    std::filesystem::create_directory(registryPath());  // a folder where the file should be
    CLSID clsid{};
    EXPECT_EQ(lookupProgId("Test.Class", clsid), REGDB_E_READREGDB);
    ClassRegistration found;
    EXPECT_EQ(lookupClass(kClass, found), REGDB_E_READREGDB);
}

}  // namespace
