// The setup program's start-up, in order: its resources, then the application object; main
// runs the class library's program start, which calls CSetupApp::InitInstance.
#include "launcher/setup_app.h"
#include "launcher/setup_resources.h"

#include "classlib/module.h"
#include "command_line.h"

#include <string>

namespace {
const bool s_resources = (zendrik::launcher::RegisterSetupResources(), true);

const zendrik::tools::Program kProgram = {
    "setup",
    "usage: setup\n"
    "\n"
    "The start program of an installation disc: run it in the disc's top folder. It lists the\n"
    "products in the folders beside it and starts the installer of the one you pick.\n"
    "\n"
    "  --help      show this text\n"
    "  --version   show the version\n"};
}  // namespace

CSetupApp theApp;

int main(int argc, char** argv)
{
    if (const auto status = zendrik::tools::handleStandardOptions(kProgram, argc, argv))
        return *status;
    if (argc > 1)
        return zendrik::tools::usageError(kProgram, std::string("unexpected argument \"") + argv[1] + "\"");
    return AfxWinMain(argc, argv);
}
