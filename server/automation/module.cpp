// The library's start-up and end, in the order the system relies on, written out here instead
// of being left to the linker's order of translation units:
//
//   1. the class library's state for this library: constant-initialised inside the class
//      library, so it is there before any object below asks for it;
//   2. the class factories of CV24Auto, CV24Auto2, CV24Auto3 and CV24Port, in that order
//      (they link themselves into the library's factory list);
//   3. the traffic monitor's two registered window messages, send before receive;
//   4. the application object;
//   5. attach: AfxWinInit, then CServerApp::InitInstance, which enables the factories;
//   6. the library's dialog templates join its resources.
//
// On unload the same objects go in reverse order: ExitInstance and the class library's
// tear-down first, then the application object, then the factories.
#include "class_ids.h"
#include "dialog_templates.h"
#include "monitor_messages.h"
#include "server_app.h"
#include "v24auto3.h"
#include "v24port.h"

using namespace zendrik::server;

// 2. Factories. Each class is created by its default constructor; one loaded library serves
// any number of objects of every class.
const GUID CV24Auto::guid = CLSID_V24Auto;
COleObjectFactory CV24Auto::factory(CV24Auto::guid, RUNTIME_CLASS(CV24Auto), FALSE, PROGID_V24Auto);
const GUID CV24Auto2::guid = CLSID_V24Auto2;
COleObjectFactory CV24Auto2::factory(CV24Auto2::guid, RUNTIME_CLASS(CV24Auto2), FALSE, PROGID_V24Auto2);
const GUID CV24Auto3::guid = CLSID_V24Auto3;
COleObjectFactory CV24Auto3::factory(CV24Auto3::guid, RUNTIME_CLASS(CV24Auto3), FALSE, PROGID_V24Auto3);
const GUID CV24Port::guid = CLSID_V24Port;
COleObjectFactory CV24Port::factory(CV24Port::guid, RUNTIME_CLASS(CV24Port), FALSE, PROGID_V24Port);

// 3. Registered messages.
UINT g_sendCharMsg = RegisterWindowMessageA(kSendCharMessageName);
UINT g_receiveCharMsg = RegisterWindowMessageA(kReceiveCharMessageName);

namespace {

// 4. The application object.
CServerApp theApp;

// 5. Attach now, detach when the library is unloaded.
zendrik::classlib::ModuleLifetime s_lifetime;

// 6. Resources.
struct ModuleResources {
    ModuleResources() { registerDialogTemplates(); }
};
ModuleResources s_resources;

}  // namespace
