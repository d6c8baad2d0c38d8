#include "platform/base.h"
#include "store_faults.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::readFile;
using zendrik::base::IniStore;

class Profile : public ::testing::Test {
protected:
    void TearDown() override { testsupport::failStoreWrites(nullptr); }
    std::string file() const { return home.zendrikDir() + "/app.ini"; }
    std::string get(const char* section, const char* key, const char* fallback = "dflt", DWORD size = 256)
    {
        std::string buffer(size, '\x7f');
        DWORD n = GetPrivateProfileStringA(section, key, fallback, buffer.data(), size, "app.ini");
        return buffer.substr(0, n);
    }
    testsupport::ConfigHome home;
};

TEST(ProfileNumbers, IntegerOfAValue)
{
    const struct { const char* text; UINT value; } rows[] = {
        { "0", 0 }, { "42", 42 }, { "  42  ", 42 }, { "\t7", 7 }, { "+5", 5 }, { "-1", 0xFFFFFFFFu },
        { "-2147483648", 0x80000000u }, { "4294967295", 0xFFFFFFFFu }, { "00012", 12 },
        { "102abc", 102 }, { "12.7", 12 }, { "1e3", 1 }, { "1 2", 1 },
        { "", 0 }, { "abc", 0 }, { "-", 0 }, { "- 5", 0 }, { "+-5", 0 }, { "--5", 0 },
        { "0x1A", 0 }, { "0X10", 0 }, { "x10", 0 },
        { "4294967296", 0 }, { "-2147483649", 0 }, { "99999999999999999999999", 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(zendrik::base::profileIntFromString(row.text), row.value);
    }
}

TEST_F(Profile, AbsentKeysGiveTheDefaultAndPresentOnesTheirValue)
{
    EXPECT_EQ(GetPrivateProfileIntA("Zendrik", "Port", 9999, "app.ini"), 9999u) << "no file";
    EXPECT_EQ(GetLastError(), ERROR_FILE_NOT_FOUND);
    EXPECT_EQ(get("Zendrik", "Port", "dflt   "), "dflt") << "trailing blanks of the default go";
    EXPECT_EQ(get("Zendrik", "Port", nullptr), "");

    ASSERT_TRUE(WritePrivateProfileStringA("Zendrik", "Port", "0", "app.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("Zendrik", "Name", "\"quoted\"", "app.ini"));
    ASSERT_TRUE(WritePrivateProfileStringA("Zendrik", "Empty", "", "app.ini"));
    EXPECT_EQ(GetPrivateProfileIntA("zendrik", "PORT", 9999, "app.ini"), 0u);
    EXPECT_EQ(GetLastError(), ERROR_SUCCESS);
    EXPECT_EQ(GetPrivateProfileIntA("Zendrik", "Empty", 9999, "app.ini"), 0u) << "present but not a number";
    EXPECT_EQ(GetPrivateProfileIntA("Zendrik", "Baudrate", 0, "app.ini"), 0u);
    EXPECT_EQ(get("Zendrik", "Name"), "\"quoted\"");
    EXPECT_EQ(get("Zendrik", "Empty"), "");
    EXPECT_EQ(readFile(file()), "[Zendrik]\nPort=0\nName=\"\"quoted\"\"\nEmpty=\n");

    std::string absolute = home.path() + "/elsewhere.ini";
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", absolute.c_str()));
    EXPECT_EQ(readFile(absolute), "[S]\nk=v\n");
}

TEST_F(Profile, NullKeyDeletesSectionAndNullValueDeletesKey)
{
    std::ofstream(file()) << "; mine\n[A]\nx=1\ny=2\n[B]\nz=3\n";
    ASSERT_TRUE(WritePrivateProfileStringA("A", "x", nullptr, "app.ini"));
    EXPECT_EQ(readFile(file()), "; mine\n[A]\ny=2\n[B]\nz=3\n");
    ASSERT_TRUE(WritePrivateProfileStringA("a", nullptr, nullptr, "app.ini"));
    EXPECT_EQ(readFile(file()), "; mine\n[B]\nz=3\n");
    EXPECT_TRUE(WritePrivateProfileStringA("Gone", "k", nullptr, "app.ini")) << "deleting the absent succeeds";
    EXPECT_TRUE(WritePrivateProfileStringA("Gone", nullptr, nullptr, "app.ini"));
    EXPECT_EQ(readFile(file()), "; mine\n[B]\nz=3\n");
}

TEST_F(Profile, ListsSectionsAndKeysWithTheirTruncationRule)
{
    std::ofstream(file()) << "[One]\nalpha=1\nbeta=2\n[Two]\n";
    EXPECT_EQ(get(nullptr, nullptr), std::string("One\0Two\0", 8));
    EXPECT_EQ(get("one", nullptr), std::string("alpha\0beta\0", 11));
    EXPECT_EQ(get("None", nullptr), "dflt");

    char buffer[9];
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileStringA("One", nullptr, "", buffer, 9, "app.ini"), 7u) << "size minus two";
    EXPECT_EQ(std::string(buffer, 9), std::string("alpha\0b\0\0", 9));
    std::memset(buffer, 'x', sizeof buffer);
    EXPECT_EQ(GetPrivateProfileStringA("One", "alpha", "", buffer, 1, "app.ini"), 0u);
    EXPECT_EQ(buffer[0], '\0');
    ASSERT_TRUE(WritePrivateProfileStringA("One", "long", "0123456789", "app.ini"));
    EXPECT_EQ(GetPrivateProfileStringA("One", "long", "", buffer, 8, "app.ini"), 7u) << "size minus one";
    EXPECT_STREQ(buffer, "0123456");
}

TEST_F(Profile, FilesArePrivateWhateverTheUmaskAndHandEditsSurvive)
{
    std::string edited = "# hand edited\r\n[Zendrik]\r\n  Port = 2   ; my port\r\n\x01 garbage\r\n";
    mode_t old = umask(0);
    std::ofstream(file()) << edited;
    chmod(file().c_str(), 0644);
    ASSERT_TRUE(WritePrivateProfileStringA("Zendrik", "Baudrate", "38400", "app.ini"));
    umask(old);
    EXPECT_EQ(readFile(file()), "# hand edited\r\n[Zendrik]\r\n  Port = 2   ; my port\r\nBaudrate=38400\r\n\x01 garbage\r\n");
    struct stat info {};
    ASSERT_EQ(stat(file().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_EQ(stat((file() + ".lock").c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    EXPECT_EQ(GetPrivateProfileIntA("Zendrik", "Port", 9, "app.ini"), 2u) << "the comment is part of the value text";
}

TEST_F(Profile, AFailingKeyLeavesTheOthersWritten)
{
    const char* keys[] = { "Port", "Baudrate", "Parity", "Size", "Stopbits", "Handshake", "Receive Buffer", "Transmit Buffer" };
    testsupport::failStoreWrites([](std::string_view path, std::string_view section, std::string_view key) {
        return path.ends_with("/app.ini") && section == "Zendrik" && key == "Stopbits";
    });
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        SetLastError(0);
        BOOL ok = WritePrivateProfileStringA("Zendrik", key, "7", "app.ini");
        EXPECT_EQ(ok, std::string_view(key) == "Stopbits" ? FALSE : TRUE);
        if (!ok) {
            EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
        }
    }
    for (const char* key : keys) {
        SCOPED_TRACE(key);
        EXPECT_EQ(GetPrivateProfileIntA("Zendrik", key, 9999, "app.ini"), std::string_view(key) == "Stopbits" ? 9999u : 7u);
    }
}

TEST_F(Profile, FailedWritesNeverDamageTheFile)
{
    const std::string content = "[Zendrik]\nPort=1\n\xff\xfe binary \x1a\n";
    std::ofstream(file()) << content;

    testsupport::failStoreWrites([](auto...) { return true; });
    EXPECT_FALSE(WritePrivateProfileStringA("Zendrik", "Port", "2", "app.ini"));
    EXPECT_FALSE(WritePrivateProfileStringA("Zendrik", nullptr, nullptr, "app.ini"));
    EXPECT_FALSE(IniStore(file()).update([](zendrik::base::IniDocument& d) { return d.setValue("Zendrik", "Port", "9"); }));
    testsupport::failStoreWrites(nullptr);
    EXPECT_EQ(readFile(file()), content);

    SetLastError(0);
    EXPECT_FALSE(WritePrivateProfileStringA("Zendrik", "Port", "x\nInjected=1", "app.ini"));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
    EXPECT_EQ(readFile(file()), content);

    std::string missingFolder = home.path() + "/no/such/folder/x.ini";
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", missingFolder.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_PATH_NOT_FOUND);

    // A store that exists but cannot be read is never replaced.
    std::string folderInTheWay = home.path() + "/dir.ini";
    ASSERT_EQ(mkdir(folderInTheWay.c_str(), 0700), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "v", folderInTheWay.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    struct stat info {};
    ASSERT_EQ(stat(folderInTheWay.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));

    // No temporary file is left behind.
    for (auto& entry : std::filesystem::directory_iterator(home.zendrikDir()))
        EXPECT_EQ(entry.path().filename().string().find(".tmp-"), std::string::npos) << entry.path();
}

TEST_F(Profile, ConcurrentWritersLoseNoKey)
{
    constexpr int kKeys = 40;
    auto writeKeys = [](const char* prefix) {
        for (int i = 0; i < kKeys; ++i) {
            std::string key = prefix + std::to_string(i);
            if (!WritePrivateProfileStringA("S", key.c_str(), "1", "app.ini"))
                return false;
        }
        return true;
    };
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0)
        _exit(writeKeys("process") ? 0 : 1);
    bool threadOk = false;
    std::thread other([&] { threadOk = writeKeys("thread"); });
    EXPECT_TRUE(writeKeys("main"));
    other.join();
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_TRUE(threadOk);
    for (const char* prefix : { "process", "thread", "main" }) {
        for (int i = 0; i < kKeys; ++i) {
            std::string key = prefix + std::to_string(i);
            EXPECT_EQ(GetPrivateProfileIntA("S", key.c_str(), 0, "app.ini"), 1u) << key;
        }
    }
}

}  // namespace
