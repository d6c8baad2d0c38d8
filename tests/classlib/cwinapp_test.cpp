#include "classlib/cwinapp.h"
#include "classlib/resources.h"

#include "platform/base.h"
#include "test_support.h"

#include <gtest/gtest.h>


namespace {

using testsupport::readFile;

TEST(CWinApp, NamedAfterTheModuleFileWithoutAName)
{
    CWinApp app;
    // This test program is the module: its file name without extension names the application.
    const std::string expected = zendrik::base::moduleAppName(reinterpret_cast<const void*>(&readFile));
    EXPECT_STREQ(app.m_pszAppName, expected.c_str());
    EXPECT_STREQ(app.m_pszExeName, expected.c_str());
    EXPECT_EQ(std::string(app.m_pszProfileName), expected + ".ini");
    EXPECT_EQ(app.m_pszRegistryKey, nullptr);
    EXPECT_EQ(AfxGetApp(), &app);
    EXPECT_STREQ(AfxGetAppName(), expected.c_str());
}

TEST(CWinApp, AGivenNameDoesNotRenameTheProfile)
{
    CWinApp app("Given");
    EXPECT_STREQ(app.m_pszAppName, "Given");
    const std::string file = zendrik::base::moduleAppName(reinterpret_cast<const void*>(&readFile));
    EXPECT_EQ(std::string(app.m_pszProfileName), file + ".ini");
}

TEST(CWinApp, TitleResourceNamesAnUnnamedApplication)
{
    zendrik::classlib::moduleResources().addString(AFX_IDS_APP_TITLE, "Titled");
    CWinApp unnamed;
    unnamed.SetCurrentHandles();
    EXPECT_STREQ(unnamed.m_pszAppName, "Titled");
    zendrik::classlib::moduleResources().clear();
}

TEST(CWinApp, AppGoneAfterDestruction)
{
    {
        CWinApp app;
    }
    EXPECT_EQ(AfxGetApp(), nullptr);
    EXPECT_EQ(AfxGetAppName(), nullptr);
}

class ProfileTest : public ::testing::Test {
protected:
    testsupport::ConfigHome home;
    CWinApp app;
    std::string profilePath() const { return home.zendrikDir() + "/" + app.m_pszProfileName; }
};

TEST_F(ProfileTest, IntegersRoundTripThroughTheModulesIniFile)
{
    struct Row {
        const char* key;
        int value;
    };
    const Row rows[] = {{"Port", 0}, {"Baudrate", 38400}, {"Receive Buffer", 4096}, {"Big", 2147483647}};
    for (const Row& row : rows)
        EXPECT_TRUE(app.WriteProfileInt("Zendrik", row.key, row.value));
    for (const Row& row : rows) {
        SCOPED_TRACE(row.key);
        EXPECT_EQ(app.GetProfileInt("Zendrik", row.key, 9999), static_cast<UINT>(row.value));
        EXPECT_EQ(app.GetProfileInt("zendrik", row.key, 9999), static_cast<UINT>(row.value));  // any case
    }
    EXPECT_EQ(app.GetProfileInt("Zendrik", "Absent", 9999), 9999u);
    EXPECT_NE(readFile(profilePath()).find("Baudrate=38400"), std::string::npos);
}

TEST_F(ProfileTest, StringsWithDefaultsAndRemoval)
{
    EXPECT_STREQ(app.GetProfileString("S", "K"), "");
    EXPECT_STREQ(app.GetProfileString("S", "K", "fallback"), "fallback");
    EXPECT_TRUE(app.WriteProfileString("S", "K", "value"));
    const std::string longValue(6000, 'x');  // longer than the first read buffer
    EXPECT_TRUE(app.WriteProfileString("S", "Long", longValue.c_str()));
    EXPECT_STREQ(app.GetProfileString("S", "K", "fallback"), "value");
    EXPECT_EQ(app.GetProfileString("S", "Long").GetLength(), 6000);
    EXPECT_TRUE(app.WriteProfileString("S", "K", nullptr));
    EXPECT_STREQ(app.GetProfileString("S", "K", "gone"), "gone");
    EXPECT_TRUE(app.WriteProfileString("S", nullptr, nullptr));
    EXPECT_STREQ(app.GetProfileString("S", "Long", "gone"), "gone");
}

}  // namespace
