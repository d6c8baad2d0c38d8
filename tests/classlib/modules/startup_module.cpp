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

// An automation class of the module, created through the module's factory.
class ModuleObject : public CCmdTarget {
    DECLARE_DYNCREATE(ModuleObject)
public:
    ModuleObject()
    {
        EnableAutomation();
        AfxOleLockApp();
    }
    ~ModuleObject() override { AfxOleUnlockApp(); }
    short Answer() { return 42; }
    DECLARE_DISPATCH_MAP()
    DECLARE_OLECREATE(ModuleObject)
};

class StartupApp : public CWinApp {
public:
    StartupApp() { record("app"); }
    ~StartupApp() override { record("~app"); }
    BOOL InitInstance() override
    {
        record(std::getenv("CLASSLIB_TEST_FAIL_INIT") ? "InitInstance:fail" : "InitInstance");
        COleObjectFactory::RegisterAll();
        return std::getenv("CLASSLIB_TEST_FAIL_INIT") ? FALSE : TRUE;
    }
    int ExitInstance() override
    {
        record("ExitInstance");
        return CWinApp::ExitInstance();
    }
};

}  // namespace

IMPLEMENT_DYNCREATE(ModuleObject, CCmdTarget)

BEGIN_DISPATCH_MAP(ModuleObject, CCmdTarget)
    DISP_FUNCTION(ModuleObject, "Answer", Answer, VT_I2, VTS_NONE)
END_DISPATCH_MAP()

namespace {

Step s_factories("factories");
}  // namespace
IMPLEMENT_OLECREATE(ModuleObject, "Classlib.ModuleObject", 0x7C3A0001, 0x3333, 0x4444, 0xA5, 0x55, 0x66, 0x66, 0x77, 0x77,
                    0x88, 0x01)
namespace {
Step s_messages("messages");
StartupApp theApp;
zendrik::classlib::ModuleLifetime s_lifetime;

}  // namespace

extern "C" __attribute__((visibility("default"))) const char* StartupModuleAppName() { return AfxGetAppName(); }
extern "C" __attribute__((visibility("default"))) void* StartupModuleApp() { return AfxGetApp(); }

#define EXPORT extern "C" __attribute__((visibility("default")))
EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllGetClassObject(clsid, riid, object);
}
EXPORT HRESULT DllCanUnloadNow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllCanUnloadNow();
}
EXPORT HRESULT DllRegisterServer()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    COleObjectFactory::UpdateRegistryAll(TRUE);
    return S_OK;
}
EXPORT LONG StartupModuleLockCount() { return AfxOleGetLockCount(); }
