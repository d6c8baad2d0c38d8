// The module's class-library state. The library is linked statically into each module, so
// these are the module's own globals; nothing is switched on entry.
//
// The state lives in storage that is never destroyed: a release that arrives after the
// module's static destructors ran (a host shutting down) still finds a valid lock count and
// an empty factory list. Detach empties the containers that hold heap memory.
#pragma once

#include "classlib/resources.h"

#include <atomic>
#include <map>
#include <mutex>

class CWinApp;
class COleObjectFactory;
class CWnd;
struct HWND__;

namespace zendrik::classlib {

enum class ModulePhase { Loaded, Attached, AttachFailed, Detached };

struct ModuleState {
    CWinApp* app = nullptr;
    ModulePhase phase = ModulePhase::Loaded;
    bool program = false;  // AfxWinMain runs the application (not a library in a host)

    std::atomic<LONG> lockCount{0};

    std::mutex factoryMutex;
    COleObjectFactory* firstFactory = nullptr;  // intrusive list, in order of construction

    ResourceTable resources;

    // The handle map: windows with a permanent window object of this module.
    std::mutex windowMutex;
    std::map<HWND__*, CWnd*> windows;

    // Tear-down work of the library's parts, registered when a part first holds state that
    // AfxWinTerm must drop. A fixed array: registering never allocates.
    static constexpr int kMaxTerminationHooks = 8;
    void (*terminationHooks[kMaxTerminationHooks])() = {};
};

ModuleState& moduleState();

// Registers `hook` once for AfxWinTerm (later registrations run first).
void addTerminationHook(void (*hook)());
void runTerminationHooks();

// A window of a program could not be made for want of a desktop: says so once, in one line
// on standard error, so the user is not left guessing. A library in a host stays silent.
void noteMissingDesktop();



// An address inside this module's copy of the library, for finding the module's file.
const void* moduleAnchor();

}  // namespace zendrik::classlib
