#include "classlib/cwinapp.h"
#include "classlib/module.h"
#include "classlib/olefactory.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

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

constexpr CLSID CLSID_ModuleObject = {0x7C3A0001, 0x3333, 0x4444, {0xA5, 0x55, 0x66, 0x66, 0x77, 0x77, 0x88, 0x01}};

// The module's three entry points and its lock count, looked up as a client runtime does.
struct ModuleEntries {
    void* handle = nullptr;
    DllGetClassObjectFunction getClassObject = nullptr;
    DllCanUnloadNowFunction canUnloadNow = nullptr;
    DllRegisterServerFunction registerServer = nullptr;
    LONG (*lockCount)() = nullptr;

    explicit ModuleEntries(const char* path)
    {
        handle = dlopen(path, RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return;
        getClassObject = reinterpret_cast<DllGetClassObjectFunction>(dlsym(handle, "DllGetClassObject"));
        canUnloadNow = reinterpret_cast<DllCanUnloadNowFunction>(dlsym(handle, "DllCanUnloadNow"));
        registerServer = reinterpret_cast<DllRegisterServerFunction>(dlsym(handle, "DllRegisterServer"));
        lockCount = reinterpret_cast<LONG (*)()>(dlsym(handle, "StartupModuleLockCount"));
    }
    IDispatch* create() const
    {
        void* factory = nullptr;
        if (FAILED(getClassObject(CLSID_ModuleObject, IID_IClassFactory, &factory)))
            return nullptr;
        void* object = nullptr;
        static_cast<IClassFactory*>(factory)->CreateInstance(nullptr, IID_IDispatch, &object);
        static_cast<IClassFactory*>(factory)->Release();
        return static_cast<IDispatch*>(object);
    }
};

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
    {
        ModuleEntries module(STARTUP_MODULE_PATH);
        ASSERT_NE(module.handle, nullptr) << dlerror();
        void* factory = reinterpret_cast<void*>(1);
        EXPECT_EQ(module.getClassObject(CLSID_ModuleObject, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
        EXPECT_EQ(factory, nullptr);
        ASSERT_EQ(dlclose(module.handle), 0);
    }
    EXPECT_EQ(events(), (std::vector<std::string>{"factories", "messages", "app", "InitInstance:fail", "ExitInstance",
                                                  "~app", "~messages", "~factories"}));
}

TEST_F(StartupModule, EachModuleHasItsOwnFactoriesAndLock)
{
    ModuleEntries module(STARTUP_MODULE_PATH);
    ASSERT_NE(module.handle, nullptr) << dlerror();
    ASSERT_NE(module.getClassObject, nullptr);
    EXPECT_EQ(module.canUnloadNow(), S_OK);
    IDispatch* object = module.create();
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(module.lockCount(), 1);
    EXPECT_EQ(AfxOleGetLockCount(), 0);  // this program's lock is another one
    void* factory = reinterpret_cast<void*>(1);
    EXPECT_EQ(AfxDllGetClassObject(CLSID_ModuleObject, IID_IClassFactory, &factory), CLASS_E_CLASSNOTAVAILABLE);
    EXPECT_EQ(module.canUnloadNow(), S_FALSE);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(module.canUnloadNow(), S_OK);
    EXPECT_EQ(dlclose(module.handle), 0);
}

TEST_F(StartupModule, RegistrationNamesTheModulesRealFile)
{
    testsupport::ConfigHome home;
    const std::string link = dir.file("alias.so");
    ASSERT_EQ(symlink(STARTUP_MODULE_PATH, link.c_str()), 0);
    ModuleEntries module(link.c_str());
    ASSERT_NE(module.handle, nullptr) << dlerror();
    EXPECT_EQ(module.registerServer(), S_OK);
    zendrik::automation::ClassRegistration registration;
    ASSERT_EQ(zendrik::automation::lookupClass(CLSID_ModuleObject, registration), S_OK);
    char* real = realpath(STARTUP_MODULE_PATH, nullptr);
    EXPECT_EQ(registration.serverPath, real);
    EXPECT_EQ(registration.progId, "Classlib.ModuleObject");
    free(real);
    EXPECT_EQ(dlclose(module.handle), 0);
}

// A host that releases its objects only after exit() has destroyed the module's statics (a
// Python interpreter shutting down) must not crash the process.
IDispatch* g_lateObject = nullptr;

TEST_F(StartupModule, ReleaseAfterTheModulesStaticsAreGoneIsHarmless)
{
    EXPECT_EXIT(
        {
            // Registered before the module loads, so it runs after the module's destructors.
            std::atexit([] {
                const std::vector<std::string> log = readLines(std::getenv("CLASSLIB_TEST_LOG"));
                const bool gone = !log.empty() && log.back() == "~factories";
                const ULONG left = g_lateObject->Release();
                std::fprintf(stderr, "%s, released to %u\n", gone ? "statics gone" : "statics alive",
                             static_cast<unsigned>(left));
            });
            ModuleEntries module(STARTUP_MODULE_PATH);
            g_lateObject = module.handle ? module.create() : nullptr;
            if (!g_lateObject)
                std::_Exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "statics gone, released to 0");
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
