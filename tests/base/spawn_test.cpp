#include "platform/base.h"
#include "test_support.h"
#include "wait_until.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using testsupport::readFile;
using testsupport::waitUntil;

// Waits until the file exists with content (the child writes it a moment later).
std::string waitForMark(const std::string& path)
{
    std::string text;
    waitUntil([&] {
        text = readFile(path);
        return !text.empty() && text.back() == '\n';
    });
    return text;
}

bool gone(pid_t pid)
{
    return waitUntil([&] { return access(("/proc/" + std::to_string(pid)).c_str(), F_OK) != 0; });
}

class Spawn : public ::testing::Test {
protected:
    // An installer stand-in: a shell script that records its arguments, folder and
    // environment in $MARK.
    std::string installer(const std::string& name)
    {
        dir.write(name, "#!/bin/sh\nprintf '%s|%s|%s|%s\\n' \"$0\" \"$#\" \"$(pwd)\" \"$ZENDRIK_SPAWN_TEST\" > \"$MARK\"\n");
        chmod(dir.file(name).c_str(), 0755);
        return dir.file(name);
    }
    testsupport::TempDir dir;
    testsupport::ScopedEnv mark { "MARK", dir.file("mark") };
    testsupport::ScopedEnv env { "ZENDRIK_SPAWN_TEST", "inherited" };
};

TEST_F(Spawn, StartsNamesWithShellCharactersAsTheyAre)
{
    for (const std::string& name : { std::string("Setup.exe"), std::string("in stall \"q\" 'a' $(touch pwned); `x` & |.exe") }) {
        SCOPED_TRACE(name);
        std::string path = installer(name);
        unlink(dir.file("mark").c_str());
        std::intptr_t pid = _spawnl(_P_NOWAIT, path.c_str(), path.c_str(), nullptr);
        ASSERT_GT(pid, 0);
        char cwd[4096];
        ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
        EXPECT_EQ(waitForMark(dir.file("mark")), path + "|0|" + cwd + "|inherited\n");
        EXPECT_NE(access(dir.file("pwned").c_str(), F_OK), 0);
        EXPECT_NE(access("pwned", F_OK), 0);
    }
}

TEST_F(Spawn, PassesArgumentsExactlyAndOnlyTheStandardStreams)
{
    int leaky = open("/dev/null", O_RDONLY);  // deliberately inheritable
    ASSERT_EQ(dup2(leaky, 50), 50);
    std::string script = "if [ -e /proc/$$/fd/50 ]; then l=leaked; else l=closed; fi;"
                         "printf '%s|%s|%s\\n' \"$0\" \"$1\" \"$l\" > \"$MARK\"";
    std::intptr_t code = _spawnl(_P_WAIT, "/bin/sh", "sh", "-c", script.c_str(), "zero  word", "one \"two\" $HOME", nullptr);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(readFile(dir.file("mark")), "zero  word|one \"two\" $HOME|closed\n");
    close(50);
    close(leaky);
    EXPECT_EQ(_spawnl(_P_WAIT, "/bin/sh", "sh", "-c", "exit 7", nullptr), 7);
}

TEST_F(Spawn, FailuresSetTheLastError)
{
    dir.write("notes.txt", "just text\n");
    chmod(dir.file("notes.txt").c_str(), 0755);
    dir.write("locked.exe", "#!/bin/sh\n");
    chmod(dir.file("locked.exe").c_str(), 0644);
    dir.mkdir("Folder");
    const struct { std::string path; DWORD error; int errnoValue; } rows[] = {
        { dir.file("missing.exe"), ERROR_FILE_NOT_FOUND, ENOENT },
        { dir.file("no/such/Setup.exe"), ERROR_PATH_NOT_FOUND, ENOENT },
        { "", ERROR_FILE_NOT_FOUND, ENOENT },
        { dir.file("notes.txt"), ERROR_BAD_EXE_FORMAT, ENOEXEC },
        { dir.file("locked.exe"), ERROR_ACCESS_DENIED, EACCES },
        { dir.file("Folder"), ERROR_ACCESS_DENIED, EACCES },
        { dir.path() + "\\", ERROR_FILE_NOT_FOUND, ENOENT },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.path);
        SetLastError(0);
        errno = 0;
        EXPECT_EQ(_spawnl(_P_NOWAIT, row.path.c_str(), row.path.c_str(), nullptr), -1);
        EXPECT_EQ(GetLastError(), row.error);
        EXPECT_EQ(errno, row.errnoValue);
    }
}

TEST_F(Spawn, ReapsItsOwnChildrenAndNoOthers)
{
    pid_t foreign = fork();
    ASSERT_GE(foreign, 0);
    if (foreign == 0)
        _exit(3);

    std::string path = installer("Setup.exe");
    std::vector<pid_t> started;
    for (int i = 0; i < 3; ++i) {
        std::intptr_t pid = _spawnl(_P_NOWAIT, path.c_str(), path.c_str(), nullptr);
        ASSERT_GT(pid, 0);
        started.push_back(static_cast<pid_t>(pid));
    }
    for (pid_t pid : started) {
        EXPECT_TRUE(gone(pid)) << "child " << pid << " left as a zombie";
    }
    EXPECT_EQ(zendrik::base::reapFinishedChildren(), 0u);

    int status = 0;
    ASSERT_EQ(waitpid(foreign, &status, 0), foreign) << "a child the layer did not start stays the host's";
    EXPECT_EQ(WEXITSTATUS(status), 3);
}

}  // namespace
