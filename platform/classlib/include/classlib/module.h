// A module's start and end. The class library is linked into each module (the server library,
// the launcher program, a test), and its state is that module's own globals. Start-up runs in
// this order, written in code rather than left to the linker's order of translation units:
//
//   1. the library's state: constant-initialised or built on first use, so it exists before
//      any static constructor of the module asks for it;
//   2. the module's static objects in the order of its one start-up translation unit: class
//      factories, registered window messages, then the application object;
//   3. attach: AfxWinInit, then the application's InitInstance.
//
// Detach runs the application's ExitInstance and the library's tear-down (AfxWinTerm); then
// the static objects are destroyed in reverse order (application object first, factories
// after it). A shared library gets steps 3 and detach by defining, after its application
// object in the same translation unit:
//
//     CServerApp theApp;
//     static zendrik::classlib::ModuleLifetime s_lifetime;  // attach now, detach at unload
//
// A program calls AfxWinMain from main instead.
#pragma once

#include "classlib/types.h"

// AfxWinInit: the library's own initialisation for the module (application title from the
// resources, the calling thread becomes the application's thread). TRUE on success.
BOOL AfxWinInit();
// The library's tear-down for the module: forgets window objects and resources.
void AfxWinTerm();

// For programs: AfxWinInit, then InitInstance; if it returns FALSE the program ends with
// ExitInstance's result, otherwise Run's (message loop, then ExitInstance). -1 when the
// module has no application object or AfxWinInit fails.
int AfxWinMain(int argc, char** argv);

// The module's state as the platform names it. Every entry into the library already runs with
// its own module's state (the globals are per module), so managing it is a no-op kept for the
// shape of the system's entry points.
struct AFX_MODULE_STATE;
AFX_MODULE_STATE* AfxGetModuleState();
AFX_MODULE_STATE* AfxGetStaticModuleState();
#define AFX_MANAGE_STATE(state) static_cast<void>(state)

namespace zendrik::classlib {

// Step 3 above. FALSE (and the application's ExitInstance already run) when AfxWinInit or
// InitInstance failed; the module then hands out no class factories.
BOOL attachModule();
// Detach; does nothing unless the module is attached (ExitInstance runs once per InitInstance).
void detachModule();
// Whether attachModule has run and succeeded, and detachModule has not run since.
bool moduleAttached();

class ModuleLifetime {
public:
    ModuleLifetime() { attachModule(); }
    ~ModuleLifetime() { detachModule(); }
    ModuleLifetime(const ModuleLifetime&) = delete;
    ModuleLifetime& operator=(const ModuleLifetime&) = delete;
};

}  // namespace zendrik::classlib
