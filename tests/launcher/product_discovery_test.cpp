// Product discovery in the current directory: real trees, directory order, unreadable folders
// and read errors.
#include "classlib/file.h"
#include "launcher/product_resolver.h"
#include "read_faults.h"
#include "test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <grp.h>
#include <filesystem>
#include <map>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

using namespace zendrik::launcher;
using testsupport::ScopedCurrentDir;
using testsupport::TempDir;

namespace {

using Listing = std::vector<std::pair<std::string, std::string>>;  // (name, folder path)

Listing listing(const std::vector<Product>& products)
{
    Listing result;
    for (const Product& product : products)
        result.emplace_back(product.name.view(), product.folder.view());
    return result;
}

// The products expected from `shown` (folder name -> display name), in directory order.
Listing inDirectoryOrder(const TempDir& dir, const std::map<std::string, std::string>& shown)
{
    Listing expected;
    for (const std::string& name : testsupport::directoryOrder(dir.path()))
        if (auto it = shown.find(name); it != shown.end())
            expected.emplace_back(it->second, dir.path() + "\\" + name);
    return expected;
}

TEST(ProductDiscovery, ListsInstallerFoldersInDirectoryOrder)
{
    TempDir dir;
    std::map<std::string, std::string> shown;
    // Enough plain products that the directory's order is not the sorted one.
    for (const char* name : {"Alpha", "Kilo", "Bravo", "Zulu", "Echo", "Mike"}) {
        dir.write(std::string(name) + "/Setup.exe", "MZ");
        shown[name] = name;
    }
    dir.write("Named/install.ini", "[Setup]\r\nProgramName=Foo\r\nProgramVersion=2.0\r\nProgram=go.exe\r\n");
    dir.write("Named/go.exe", "MZ");
    shown["Named"] = "Foo 2.0";
    dir.write("Trailing/install.ini", "[Setup]\r\nProgramName=Bar\r\n");
    dir.write("Trailing/Disk1/Setup.exe", "MZ");
    shown["Trailing"] = "Bar ";
    dir.write("LOUD/DISK1/SETUP.EXE", "MZ");
    dir.write("LOUD/DISK1/SETUP.INI", "[Startup]\nAppName=Loud App\n");
    shown["LOUD"] = "Loud App";
    dir.write(".hidden/install.exe", "MZ");
    shown[".hidden"] = ".hidden";
    dir.write("install.ini/Setup.exe", "MZ");
    shown["install.ini"] = "install.ini";
    dir.write("a b \"q\" $(x);|&/Setup.exe", "MZ");
    shown["a b \"q\" $(x);|&"] = "a b \"q\" $(x);|&";
    dir.write("Binary/install.ini", std::string("\0\xFF[Setup]\x1A\nProgram=x", 19));
    dir.write("Binary/install.exe", "MZ");
    shown["Binary"] = "Binary";
    std::filesystem::create_directory_symlink(dir.file("Alpha"), dir.file("LinkToAlpha"));
    shown["LinkToAlpha"] = "LinkToAlpha";
    // Never listed: plain files, folders without an installer, an install.ini without Program.
    dir.write("Setup.exe", "MZ");
    dir.write("setup.ini", "[Startup]\nAppName=Top\n");
    dir.write("info.txt", "x\n");
    dir.mkdir("Empty");
    dir.write("Docs/readme.txt", "x");
    dir.write("NoProgram/install.ini", "[Setup]\nProgramName=Never\n");
    dir.write("NoProgram/Setup.exe", "MZ");

    std::vector<std::string> order = testsupport::directoryOrder(dir.path());
    std::vector<std::string> sorted = order;
    std::sort(sorted.begin(), sorted.end());
    ASSERT_NE(order, sorted) << "this folder's directory order is sorted, so it shows nothing";

    ScopedCurrentDir cwd(dir.path());
    EXPECT_EQ(listing(FindProducts()), inDirectoryOrder(dir, shown));
}

TEST(ProductDiscovery, EmptyDirectoryListsNothing)
{
    TempDir dir;
    ScopedCurrentDir cwd(dir.path());
    EXPECT_TRUE(FindProducts().empty());
}

// Runs the discovery in a child without root's privileges (tests run as root, and permissions
// stop nobody there); the child reports the listing one entry a line.
std::string discoverAsUnprivilegedChild(const TempDir& dir)
{
    int pipeFds[2];
    if (pipe(pipeFds) != 0)
        return "pipe failed";
    pid_t child = fork();
    if (child == 0) {
        close(pipeFds[0]);
        if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(65534) != 0 || setuid(65534) != 0))
            _exit(3);
        std::string out;
        try {
            ScopedCurrentDir cwd(dir.path());
            for (const Product& product : FindProducts())
                out += std::string(product.name.view()) + "\n";
        } catch (...) {
            _exit(4);
        }
        if (write(pipeFds[1], out.data(), out.size()) != static_cast<ssize_t>(out.size()))
            _exit(5);
        _exit(0);
    }
    close(pipeFds[1]);
    std::string result;
    char buffer[256];
    ssize_t n;
    while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0)
        result.append(buffer, static_cast<std::size_t>(n));
    close(pipeFds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "child failed with status " + std::to_string(status);
    return result;
}

TEST(ProductDiscovery, UnreadableFoldersAndFilesAreSkippedQuietly)
{
    TempDir dir;
    chmod(dir.path().c_str(), 0755);  // the child must reach the tree itself
    dir.write("Open/Setup.exe", "MZ");
    dir.write("Closed/Setup.exe", "MZ");
    dir.write("ClosedIni/install.ini", "[Setup]\nProgramName=Hidden\nProgram=missing.exe\n");
    dir.write("ClosedIni/Setup.exe", "MZ");
    chmod(dir.file("Closed").c_str(), 0);
    chmod(dir.file("ClosedIni/install.ini").c_str(), 0);

    std::string listed = discoverAsUnprivilegedChild(dir);
    std::vector<std::string> lines;
    for (std::size_t at = 0, end; (end = listed.find('\n', at)) != std::string::npos; at = end + 1)
        lines.push_back(listed.substr(at, end - at));
    std::sort(lines.begin(), lines.end());
    // An unreadable install.ini does not open, so its folder falls back to Setup.exe and its name.
    EXPECT_EQ(lines, (std::vector<std::string> {"ClosedIni", "Open"})) << listed;
    chmod(dir.file("Closed").c_str(), 0755);
}

// A read error of the medium ends the discovery with the file exception; the products found
// before it were already delivered.
TEST(ProductDiscovery, ReadErrorStopsAfterEarlierProducts)
{
    TempDir dir;
    for (const char* name : {"One", "Two", "Three"})
        dir.write(std::string(name) + "/install.ini", "[Setup]\nProgram=go.exe\nProgramName=" + std::string(name) + "\n");
    for (const char* name : {"One", "Two", "Three"})
        dir.write(std::string(name) + "/go.exe", "MZ");
    std::vector<std::string> order = testsupport::directoryOrder(dir.path());
    ASSERT_EQ(order.size(), 3u);
    const std::string broken = std::filesystem::canonical(dir.file(order[1] + "/install.ini")).string();

    ScopedCurrentDir cwd(dir.path());
    std::vector<std::string> delivered;
    CFileException* caught = nullptr;
    testsupport::failNextReads(broken);
    try {
        ForEachProduct([&](const Product& product) { delivered.emplace_back(product.name.view()); });
    } catch (CFileException* e) {
        caught = e;
    }
    testsupport::clearReadFaults();
    ASSERT_NE(caught, nullptr);
    EXPECT_EQ(caught->m_cause, CFileException::hardIO);
    EXPECT_EQ(caught->m_strFileName, (dir.path() + "\\" + order[1] + "\\install.ini").c_str());
    caught->Delete();
    EXPECT_EQ(delivered, (std::vector<std::string> {order[0] + " "}));
}

}  // namespace
