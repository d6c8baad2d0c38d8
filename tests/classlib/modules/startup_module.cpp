// A module for the start-up tests: its own copy of the class library, static objects in the
// order a server defines them, and a log of every step in the file named by
// CLASSLIB_TEST_LOG (the log must outlive the module).
#include "classlib/classlib.h"

#include <cstdio>
#include <cstdlib>

namespace {

void record(const char* event)
{
    if (const char* path = std::getenv("CLASSLIB_TEST_LOG")) {
        if (FILE* log = std::fopen(path, "a")) {
            std::fprintf(log, "%s\n", event);
            std::fclose(log);
        }
    }
}

struct Step {
    explicit Step(const char* name) : m_name(name) { record(name); }
    ~Step() { record((std::string("~") + m_name).c_str()); }
    const char* m_name;
};

class StartupApp : public CWinApp {
public:
    StartupApp() { record("app"); }
    ~StartupApp() override { record("~app"); }
    BOOL InitInstance() override
    {
        record(std::getenv("CLASSLIB_TEST_FAIL_INIT") ? "InitInstance:fail" : "InitInstance");
        return std::getenv("CLASSLIB_TEST_FAIL_INIT") ? FALSE : TRUE;
    }
    int ExitInstance() override
    {
        record("ExitInstance");
        return CWinApp::ExitInstance();
    }
};

Step s_factories("factories");
Step s_messages("messages");
StartupApp theApp;
zendrik::classlib::ModuleLifetime s_lifetime;

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* StartupModuleAppName() { return AfxGetAppName(); }
extern "C" __attribute__((visibility("default"))) void* StartupModuleApp() { return AfxGetApp(); }
