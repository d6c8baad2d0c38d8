// The setup program's start-up, in order: its resources, then the application object; main
// runs the class library's program start, which calls CSetupApp::InitInstance.
#include "launcher/setup_app.h"
#include "launcher/setup_resources.h"

#include "classlib/module.h"

namespace {
const bool s_resources = (zendrik::launcher::RegisterSetupResources(), true);
}  // namespace

CSetupApp theApp;

int main(int argc, char** argv) { return AfxWinMain(argc, argv); }
