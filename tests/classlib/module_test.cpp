#include "classlib/cwinapp.h"
#include "classlib/module.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> readLines(const std::string& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class StartupModule : public ::testing::Test {
protected:
    testsupport::TempDir dir;
    testsupport::ScopedEnv log{"CLASSLIB_TEST_LOG", dir.file("log")};
    std::vector<std::string> events() const { return readLines(dir.file("log")); }
};

TEST_F(StartupModule, LoadAndUnloadRunInTheDocumentedOrder)
{
    void* module = dlopen(STARTUP_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    EXPECT_EQ(events(), (std::vector<std::string>{"factories", "messages", "app", "InitInstance"}));

    // The module's application object is its own; this program has none.
    auto appName = reinterpret_cast<const char* (*)()>(dlsym(module, "StartupModuleAppName"));
    ASSERT_NE(appName, nullptr);
    EXPECT_STREQ(appName(), "classlib_startup_module");
    EXPECT_EQ(AfxGetApp(), nullptr);

    ASSERT_EQ(dlclose(module), 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"factories", "messages", "app", "InitInstance", "ExitInstance",
                                                  "~app", "~messages", "~factories"}));
}

TEST_F(StartupModule, FailedInitInstanceExitsAtOnceAndNotAgainAtUnload)
{
    testsupport::ScopedEnv fail("CLASSLIB_TEST_FAIL_INIT", "1");
    void* module = dlopen(STARTUP_MODULE_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(module, nullptr) << dlerror();
    ASSERT_EQ(dlclose(module), 0);
    EXPECT_EQ(events(), (std::vector<std::string>{"factories", "messages", "app", "InitInstance:fail", "ExitInstance",
                                                  "~app", "~messages", "~factories"}));
}

// A program's application object, run the way the launcher's main runs it.
class ProgramApp : public CWinApp {
public:
    BOOL initResult = FALSE;
    std::vector<std::string> calls;
    std::string commandLine;
    BOOL InitInstance() override
    {
        calls.push_back("InitInstance");
        commandLine = m_lpCmdLine;
        return initResult;
    }
    int ExitInstance() override
    {
        calls.push_back("ExitInstance");
        return 7;
    }
    int Run() override
    {
        calls.push_back("Run");
        return ExitInstance();
    }
};

TEST(AfxWinMain, InitInstanceFalseEndsTheProgramWithExitInstance)
{
    for (const BOOL init : {FALSE, TRUE}) {
        SCOPED_TRACE(init);
        ProgramApp app;
        app.initResult = init;
        char program[] = "setup";
        char first[] = "/q";
        char second[] = "x y";
        char* argv[] = {program, first, second, nullptr};
        EXPECT_EQ(AfxWinMain(3, argv), 7);
        const std::vector<std::string> expected =
            init ? std::vector<std::string>{"InitInstance", "Run", "ExitInstance"}
                 : std::vector<std::string>{"InitInstance", "ExitInstance"};
        EXPECT_EQ(app.calls, expected);
        EXPECT_EQ(app.commandLine, "/q x y");
        EXPECT_EQ(AfxGetThread(), &app);  // no thread object of its own: the application
    }
    EXPECT_EQ(AfxWinMain(0, nullptr), -1);  // no application object
}

}  // namespace
