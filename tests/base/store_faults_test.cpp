// The atomic store under real faults: a folder the writer may not change (a child that drops
// root's privileges), a full file system (a small tmpfs, where this process may mount one),
// and writers killed with SIGKILL at any point. Nothing may be torn, lost or left half done.
#include "platform/base.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

using testsupport::readFile;
using zendrik::base::IniDocument;

constexpr uid_t kNobody = 65534;

// Runs `body` in a child; its verdict is the exit code.
template <typename Body> int inChild(Body body)
{
    std::fflush(nullptr);
    const pid_t child = fork();
    if (child == 0)
        _exit(body());
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::vector<std::string> temporaries(const std::string& folder)
{
    std::vector<std::string> found;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().filename().string().find(".tmp-") != std::string::npos)
            found.push_back(entry.path().filename());
    }
    return found;
}

TEST(StoreFaults, AFolderTheWriterMayNotChangeFailsTheWriteAndKeepsTheFile)
{
    testsupport::TempDir dir;
    const std::string folder = dir.file("locked");
    ASSERT_EQ(mkdir(folder.c_str(), 0700), 0);
    const std::string file = folder + "/app.ini";
    std::ofstream(file) << "[S]\nk=1\n";
    const bool root = geteuid() == 0;
    if (root) {
        // The writer runs as nobody: the folder is its own but without write permission.
        ASSERT_EQ(chmod(dir.path().c_str(), 0755), 0);
        ASSERT_EQ(chown(folder.c_str(), kNobody, kNobody), 0);
        ASSERT_EQ(chown(file.c_str(), kNobody, kNobody), 0);
    }
    ASSERT_EQ(chmod(folder.c_str(), 0500), 0);
    EXPECT_EQ(inChild([&] {
        if (root && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            return 2;
        if (WritePrivateProfileStringA("S", "k", "2", file.c_str()))
            return 3;
        if (GetLastError() != ERROR_ACCESS_DENIED)
            return 4;
        return GetPrivateProfileIntA("S", "k", 0, file.c_str()) == 1 ? 0 : 5;
    }), 0);
    chmod(folder.c_str(), 0700);
    EXPECT_EQ(readFile(file), "[S]\nk=1\n");
    EXPECT_TRUE(temporaries(folder).empty());
}

TEST(StoreFaults, AFullDiskFailsTheWriteAndKeepsTheFile)
{
    testsupport::TempDir dir;
    const std::string mountPoint = dir.file("small");
    ASSERT_EQ(mkdir(mountPoint.c_str(), 0700), 0);
    if (mount("zendrik-test", mountPoint.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, "size=64k,mode=0700") != 0)
        GTEST_SKIP() << "no tmpfs can be mounted here: " << std::strerror(errno);
    struct Unmount {
        std::string path;
        ~Unmount() { umount2(path.c_str(), MNT_DETACH); }
    } unmount { mountPoint };

    const std::string file = mountPoint + "/app.ini";
    std::string original = "[S]\n";
    for (int i = 0; i < 300; ++i)
        original += "key" + std::to_string(i) + "=some value to take room\n";
    std::ofstream(file) << original;
    // Fill what is left, so the temporary copy cannot be written in full.
    {
        std::ofstream filler(mountPoint + "/filler", std::ios::binary);
        const std::string block(4096, 'x');
        while (filler.write(block.data(), block.size()))
            filler.flush();
    }
    EXPECT_FALSE(WritePrivateProfileStringA("S", "new", "value", file.c_str()));
    EXPECT_EQ(GetLastError(), ERROR_DISK_FULL);
    EXPECT_EQ(readFile(file), original);
    EXPECT_TRUE(temporaries(mountPoint).empty());

    std::filesystem::remove(mountPoint + "/filler");
    EXPECT_TRUE(WritePrivateProfileStringA("S", "new", "value", file.c_str()));
    EXPECT_EQ(GetPrivateProfileIntA("S", "key299", 7, file.c_str()), 0u) << "the old keys are all there";
}

TEST(StoreFaults, AWriterKilledAtAnyPointLeavesAWholeFileWithEveryReportedKey)
{
    testsupport::TempDir dir;
    const std::string file = dir.file("app.ini");
    for (int round = 0; round < 20; ++round) {
        SCOPED_TRACE(round);
        int reports[2];
        ASSERT_EQ(pipe(reports), 0);
        std::fflush(nullptr);
        const pid_t child = fork();
        if (child == 0) {
            close(reports[0]);
            for (int i = 0;; ++i) {
                const std::string key = "r" + std::to_string(round) + "k" + std::to_string(i);
                if (!WritePrivateProfileStringA("S", key.c_str(), std::string(200, 'v').c_str(), file.c_str()))
                    _exit(1);
                const int done = i;
                if (write(reports[1], &done, sizeof done) != sizeof done)
                    _exit(1);
            }
        }
        close(reports[1]);
        // Killed after a varying number of reported writes, so the kill lands anywhere in one.
        int last = -1;
        for (int n = 0; n < 3 + round % 7; ++n)
            ASSERT_EQ(read(reports[0], &last, sizeof last), static_cast<ssize_t>(sizeof last));
        kill(child, SIGKILL);
        int status = 0;
        waitpid(child, &status, 0);
        int more = 0;
        while (read(reports[0], &more, sizeof more) == sizeof more)
            last = more;
        close(reports[0]);

        const std::string text = readFile(file);
        ASSERT_FALSE(text.empty());
        EXPECT_EQ(text.back(), '\n') << "torn file";
        const IniDocument document = IniDocument::parse(text);
        for (int i = 0; i <= last; ++i) {
            const std::string key = "r" + std::to_string(round) + "k" + std::to_string(i);
            EXPECT_EQ(document.value("S", key), std::string(200, 'v')) << key;
        }
    }
    // A writer killed between its write and its rename leaves at most its temporary file,
    // which a later write removes once it is old.
    for (const std::string& name : temporaries(dir.path())) {
        struct timespec old[2] = { { 0, 0 }, { 0, 0 } };
        utimensat(AT_FDCWD, dir.file(name).c_str(), old, AT_SYMLINK_NOFOLLOW);
    }
    ASSERT_TRUE(WritePrivateProfileStringA("S", "after", "1", file.c_str()));
    EXPECT_TRUE(temporaries(dir.path()).empty());
}

}  // namespace
