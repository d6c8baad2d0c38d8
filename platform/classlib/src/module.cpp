#include "classlib/module.h"

#include "classlib/cwinapp.h"
#include "module_state.h"
#include "thread_state.h"

#include <atomic>
#include <cstdio>

namespace zendrik::classlib {

BOOL attachModule()
{
    ModuleState& state = moduleState();
    if (state.phase == ModulePhase::Attached)
        return TRUE;
    CWinApp* app = state.app;
    if (!AfxWinInit()) {
        state.phase = ModulePhase::AttachFailed;
        return FALSE;
    }
    if (app && !app->InitInstance()) {
        app->ExitInstance();
        AfxWinTerm();
        state.phase = ModulePhase::AttachFailed;
        return FALSE;
    }
    state.phase = ModulePhase::Attached;
    return TRUE;
}

void detachModule()
{
    ModuleState& state = moduleState();
    if (state.phase != ModulePhase::Attached)
        return;
    if (state.app)
        state.app->ExitInstance();
    AfxWinTerm();
    state.phase = ModulePhase::Detached;
}

bool moduleAttached() { return moduleState().phase == ModulePhase::Attached; }

void noteMissingDesktop()
{
    static std::atomic<bool> said{false};
    const ModuleState& state = moduleState();
    if (!state.program || zendrik::window::desktopKind() != zendrik::window::DesktopKind::None || said.exchange(true))
        return;
    const char* name = state.app && state.app->m_pszExeName ? state.app->m_pszExeName : "program";
    std::fprintf(stderr, "%s: no display is available\n", name);
}

}  // namespace zendrik::classlib

using zendrik::classlib::moduleState;

BOOL AfxWinInit()
{
    if (CWinApp* app = moduleState().app) {
        app->SetCurrentHandles();
        zendrik::classlib::setCurrentThread(app);
    }
    return TRUE;
}

void AfxWinTerm()
{
    zendrik::classlib::runTerminationHooks();
    zendrik::classlib::setCurrentThread(nullptr);
}

int AfxWinMain(int argc, char** argv)
{
    CWinApp* app = AfxGetApp();
    if (!app || !AfxWinInit())
        return -1;
    app->SetCommandLine(argc, argv);
    moduleState().program = true;
    int result = 0;
    if (!app->InitInstance())
        result = app->ExitInstance();
    else
        result = app->Run();
    AfxWinTerm();
    return result;
}

AFX_MODULE_STATE* AfxGetModuleState() { return reinterpret_cast<AFX_MODULE_STATE*>(&moduleState()); }
AFX_MODULE_STATE* AfxGetStaticModuleState() { return AfxGetModuleState(); }
