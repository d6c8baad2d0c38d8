#include "platform/base.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(ConfigDirectory, FollowsXdgAndIsPrivateWhateverTheUmask)
{
    testsupport::ConfigHome home;
    mode_t old = umask(0);
    std::string dir = zendrik::base::configDirectory();
    umask(old);
    EXPECT_EQ(dir, home.path() + "/zendrik");
    struct stat info {};
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    EXPECT_TRUE(S_ISDIR(info.st_mode));
    EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST(ConfigDirectory, FallsBackToHomeWhenXdgIsUnsetOrRelative)
{
    testsupport::TempDir home;
    testsupport::ScopedEnv homeEnv("HOME", home.path());
    for (const char* xdg : { static_cast<const char*>(nullptr), "relative/path", "" }) {
        SCOPED_TRACE(xdg ? xdg : "(unset)");
        testsupport::ScopedEnv env("XDG_CONFIG_HOME", xdg ? std::optional<std::string>(xdg) : std::nullopt);
        std::string dir = zendrik::base::configDirectory();
        EXPECT_EQ(dir, home.path() + "/.config/zendrik");
        EXPECT_EQ(access(dir.c_str(), W_OK), 0);
    }
}

TEST(ModulePath, ProgramAndLibraryNameThemselves)
{
    char exe[4096] = {};
    ASSERT_GT(readlink("/proc/self/exe", exe, sizeof exe - 1), 0);
    static int inProgram = 0;
    EXPECT_EQ(zendrik::base::moduleFilePath(&inProgram), exe);
    EXPECT_EQ(zendrik::base::moduleAppName(&inProgram), "base_module_test");

    // A versioned library names its real file (libzbase.so.1.3.0); the name ends at its last dot.
    std::string library = zendrik::base::moduleFilePath(reinterpret_cast<const void*>(&GetLastError));
    const std::string name = library.substr(library.rfind('/') + 1);
    EXPECT_EQ(name.rfind("libzbase.so.", 0), 0u) << name;
    EXPECT_EQ(library[0], '/');
    EXPECT_EQ(zendrik::base::moduleAppName(reinterpret_cast<const void*>(&GetLastError)), name.substr(0, name.rfind('.')));
}

}  // namespace
