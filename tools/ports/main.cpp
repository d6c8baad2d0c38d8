// zendrik-ports: lists the serial devices and shows, changes and tries the COM1..COM4 map
// (see README.md). Exit status: 0 done, 1 failed, 2 wrong command line.
#include "command_line.h"
#include "port_commands.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <vector>

using namespace zendrik::ports;

namespace {

const zendrik::tools::Program kProgram = {
    "zendrik-ports",
    "usage: zendrik-ports list | show | map COMn DEVICE | unmap COMn | test COMn\n"
    "\n"
    "  list               serial devices of this machine (/dev/ttyS*, ttyUSB*, ttyACM*),\n"
    "                     the devices the ports map to, their state and by-id names\n"
    "  show               the COM1..COM4 map, unmapped ports with their default\n"
    "  map COMn DEVICE    map a port to a device (an absolute path), or to a port on\n"
    "                     another machine: rfc2217://HOST:PORT or socket://HOST:PORT\n"
    "  unmap COMn         give a port its default device again\n"
    "  test COMn          open the port exclusively, as the library does, and report\n"
    "  --help             show this text\n"
    "  --version          show the version\n"};

int usage(const std::string& problem)
{
    return zendrik::tools::usageError(kProgram, problem);
}

}  // namespace

int main(int argc, char** argv)
{
    if (const auto status = zendrik::tools::handleStandardOptions(kProgram, argc, argv))
        return *status;
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return usage("no command");
    const std::string& command = args[0];
    const std::size_t operands = args.size() - 1;
    if (command == "help") {
        std::fputs(kProgram.help, stdout);
        return 0;
    }
    if (command == "list" && operands == 0)
        return listDevices(stdout);
    if (command == "show" && operands == 0)
        return showMap(stdout);
    if (command == "map" && operands == 2)
        return mapPort(args[1], args[2], stdout, stderr);
    if (command == "unmap" && operands == 1)
        return unmapPort(args[1], stdout, stderr);
    if (command == "test" && operands == 1)
        return testPort(args[1], stdout, stderr);
    for (const char* known : { "list", "show", "map", "unmap", "test" }) {
        if (command == known)
            return usage("wrong number of operands for " + command);
    }
    return usage("unknown command \"" + command + "\"");
}
