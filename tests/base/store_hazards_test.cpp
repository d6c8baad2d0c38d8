// The atomic store among things other tools leave in a configuration folder: FIFOs, planted
// links, read-only files, names with blanks, huge files, leftovers of killed writers.
#include "platform/base.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <functional>
#include <fstream>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using zendrik::base::IniStore;

mode_t modeOf(const std::string& path)
{
    struct stat info {};
    return lstat(path.c_str(), &info) == 0 ? info.st_mode : 0;
}

void ageFile(const std::string& path, int seconds)
{
    struct timespec times[2];
    clock_gettime(CLOCK_REALTIME, &times[0]);
    times[0].tv_sec -= seconds;
    times[1] = times[0];
    ASSERT_EQ(utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// Runs `body` in a child that an alarm ends after a few seconds, so a hang fails the test
// instead of stopping the run. The child's exit code is the body's verdict.
int inChild(const std::function<bool()>& body, int seconds = 5)
{
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        alarm(static_cast<unsigned>(seconds));
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

[[maybe_unused]] std::uint64_t bytesReadSoFar()
{
    std::ifstream io("/proc/self/io");
    std::string name;
    std::uint64_t value = 0;
    while (io >> name >> value) {
        if (name == "rchar:")
            return value;
    }
    return 0;
}

class StoreHazards : public ::testing::Test {
protected:
    std::string file(const std::string& name = "app.ini") const { return home.zendrikDir() + "/" + name; }
    testsupport::ConfigHome home;
};

TEST_F(StoreHazards, AFifoInPlaceOfAStoreFailsAtOnceAndFreesTheLock)
{
    for (const char* name : { "app.ini", "app.ini.lock" }) {
        SCOPED_TRACE(name);
        std::filesystem::remove(file("app.ini"));
        std::filesystem::remove(file("app.ini.lock"));
        ASSERT_EQ(mkfifo(file(name).c_str(), 0600), 0);
        EXPECT_EQ(inChild([] {
            const bool readDefault = GetPrivateProfileIntA("S", "k", 77, "app.ini") == 77;
            char buffer[64];
            GetPrivateProfileStringA(nullptr, nullptr, "", buffer, sizeof buffer, "app.ini");
            const bool writeFailed = !WritePrivateProfileStringA("S", "k", "1", "app.ini")
                && GetLastError() == ERROR_ACCESS_DENIED;
            return readDefault && writeFailed;
        }), 0);
        EXPECT_TRUE(S_ISFIFO(modeOf(file(name))));
    }
}

TEST_F(StoreHazards, APlantedLockLinkIsNeverFollowed)
{
    const std::string victim = home.path() + "/victim";
    std::ofstream(victim) << "keep";
    chmod(victim.c_str(), 0644);
    const std::string dangling = home.path() + "/created-by-nobody";
    for (const std::string& target : { victim, dangling }) {
        SCOPED_TRACE(target);
        std::filesystem::remove(file("app.ini.lock"));
        ASSERT_EQ(symlink(target.c_str(), file("app.ini.lock").c_str()), 0);
        EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "1", "app.ini"));
        EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    }
    EXPECT_EQ(modeOf(victim) & 07777, 0644u);
    EXPECT_EQ(readFile(victim), "keep");
    EXPECT_FALSE(std::filesystem::exists(dangling));
}

TEST_F(StoreHazards, ALinkedStoreIsWrittenThroughToItsTarget)
{
    const std::string elsewhere = home.path() + "/shared";
    ASSERT_EQ(mkdir(elsewhere.c_str(), 0700), 0);
    const std::string target = elsewhere + "/real.ini";
    std::ofstream(target) << "[S]\nold=1\n";
    ASSERT_EQ(symlink("../shared/real.ini", file().c_str()), 0);  // relative, as users make them

    ASSERT_TRUE(WritePrivateProfileStringA("S", "new", "2", "app.ini")) << GetLastError();
    EXPECT_TRUE(S_ISLNK(modeOf(file())));
    EXPECT_EQ(readFile(target), "[S]\nold=1\nnew=2\n");
    EXPECT_EQ(GetPrivateProfileIntA("S", "new", 0, "app.ini"), 2u);

    // A link whose target does not exist yet creates the target, not a file over the link.
    ASSERT_EQ(symlink((elsewhere + "/later.ini").c_str(), file("later.ini").c_str()), 0);
    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "later.ini"));
    EXPECT_TRUE(S_ISLNK(modeOf(file("later.ini"))));
    EXPECT_EQ(readFile(elsewhere + "/later.ini"), "[S]\nk=v\n");
}

TEST_F(StoreHazards, AReadOnlyStoreStaysReadOnlyAndUnchanged)
{
    std::ofstream(file()) << "[S]\nk=1\n";
    ASSERT_EQ(chmod(file().c_str(), 0400), 0);
    EXPECT_FALSE(WritePrivateProfileStringA("S", "k", "2", "app.ini"));
    EXPECT_EQ(GetLastError(), ERROR_ACCESS_DENIED);
    EXPECT_FALSE(WritePrivateProfileStringA("S", nullptr, nullptr, "app.ini"));
    EXPECT_EQ(readFile(file()), "[S]\nk=1\n");
    EXPECT_EQ(modeOf(file()) & 07777, 0400u);
}

TEST_F(StoreHazards, NamesWithBlanksMeanTheTrimmedName)
{
    std::ofstream(file()) << "[Zendrik]\nPort=1\n";
    const struct { const char* section; const char* key; } rows[] = {
        { "Zendrik", " Port" }, { "Zendrik", "Port\t" }, { " Zendrik ", "Port" }, { "\tzendrik", " port " },
    };
    int value = 2;
    for (const auto& row : rows) {
        SCOPED_TRACE(std::string(row.section) + "/" + row.key);
        const std::string text = std::to_string(value);
        ASSERT_TRUE(WritePrivateProfileStringA(row.section, row.key, text.c_str(), "app.ini"));
        EXPECT_EQ(readFile(file()), "[Zendrik]\nPort=" + text + "\n");
        EXPECT_EQ(GetPrivateProfileIntA(row.section, row.key, 0, "app.ini"), UINT(value));
        EXPECT_EQ(GetPrivateProfileIntA("Zendrik", "Port", 0, "app.ini"), UINT(value));
        ++value;
    }
    ASSERT_TRUE(WritePrivateProfileStringA(" Zendrik", " Port ", nullptr, "app.ini"));
    EXPECT_EQ(readFile(file()), "[Zendrik]\n");
}

TEST_F(StoreHazards, ReadingKeysOfAHugeProfileTakesOnePassInBoundedMemory)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "an address-space limit cannot hold a sanitizer's shadow memory";
#else
    // Many short lines: a line model of the whole file costs many times its size.
    {
        std::ofstream out(file(), std::ios::binary);
        out << "[Other]\n";
        for (int i = 0; i < 3'000'000; ++i)
            out << "k=1\n";
    }
    const auto size = std::filesystem::file_size(file());
    ageFile(file(), 60);
    // A file changed within the clock's granularity may change again unseen, so it is read
    // afresh every time until it is a little older.
    usleep(100'000);
    const char* keys[] = { "Port", "Baudrate", "Parity", "Size", "Stopbits", "Handshake", "Receive Buffer", "Transmit Buffer" };
    EXPECT_EQ(inChild([&] {
        // Room for the program and a little more, far less than a model of the file needs.
        std::ifstream statm("/proc/self/statm");
        std::uint64_t pages = 0;
        statm >> pages;
        const rlim_t limit = pages * static_cast<rlim_t>(sysconf(_SC_PAGESIZE)) + (64u << 20);
        rlimit rl { limit, limit };
        if (setrlimit(RLIMIT_AS, &rl) != 0)
            return false;
        const std::uint64_t before = bytesReadSoFar();
        for (const char* key : keys) {
            if (GetPrivateProfileIntA("Zendrik", key, 5, "app.ini") != 5)
                return false;
        }
        const std::uint64_t read = bytesReadSoFar() - before;
        return read <= size + (1u << 20);
    }, 60), 0);
#endif
}

TEST_F(StoreHazards, LeftoversOfKilledWritersAreCleanedAndNothingElse)
{
    const struct { const char* name; int age; bool removed; } rows[] = {
        { "app.ini.tmp-Ab12Cd", 3600, true },    // a writer killed long ago
        { "app.ini.tmp-Xy34Zw", 0, false },      // may belong to a writer of another tool
        { "other.ini.tmp-Ab12Cd", 3600, false }, // another store's
        { "app.ini.tmp-mine", 3600, false },     // not a name the store makes
        { "app.ini.tmp-Qq56Rr.bak", 3600, false },
    };
    for (const auto& row : rows) {
        std::ofstream(file(row.name)) << "partial";
        ageFile(file(row.name), row.age);
    }
    const std::string linkName = file("app.ini.tmp-Ln78Kk");
    ASSERT_EQ(symlink(file("other.ini.tmp-Ab12Cd").c_str(), linkName.c_str()), 0);
    ageFile(linkName, 3600);

    ASSERT_TRUE(WritePrivateProfileStringA("S", "k", "v", "app.ini"));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(std::filesystem::exists(file(row.name)), !row.removed);
    }
    EXPECT_TRUE(S_ISLNK(modeOf(linkName))) << "a link is nobody's leftover";
    EXPECT_EQ(readFile(file()), "[S]\nk=v\n");
}

}  // namespace
