// zendrik-serial-exchange: one exchange over a serial port, end to end, without hardware.
//
// Starts a virtual echo device (zendrik-vdevice) on a pseudo-terminal, maps COM1 to it in a
// configuration home of its own, opens COM1 through the library's serial channel, sends a few
// bytes and a line, and prints what goes out and what comes back.
//
// Exit status: 0 when everything came back unchanged, 1 otherwise, 2 for a wrong command line.
#include "command_line.h"
#include "echo_device.h"
#include "error_text.h"
#include "hex_dump.h"
#include "scratch_config.h"
#include "serial/serial_port.h"

#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

using namespace zendrik::exchange;

namespace {

int fail(const std::string& message)
{
    std::fprintf(stderr, "zendrik-serial-exchange: %s\n", message.c_str());
    return 1;
}

std::string siblingProgram(const char* name)
{
    const std::string self = zendrik::base::moduleFilePath(reinterpret_cast<const void*>(&fail));
    return self.substr(0, self.rfind('/') + 1) + name;
}

// Reads until `count` bytes came or two seconds passed; polls as a script would.
std::string receive(CSerialPort& port, std::size_t count)
{
    std::string received;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (received.size() < count && std::chrono::steady_clock::now() < deadline) {
        if (!port.IsByteAvailable()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            continue;
        }
        char buffer[1023];
        const int n = port.Read(buffer, sizeof buffer);
        if (n > 0) {
            std::printf("in   %s\n", hexDump(std::string_view(buffer, static_cast<std::size_t>(n))).c_str());
            received.append(buffer, static_cast<std::size_t>(n));
        }
    }
    return received;
}

}  // namespace

int main(int argc, char** argv)
{
    const zendrik::tools::Program program = {
        "zendrik-serial-exchange",
        "usage: zendrik-serial-exchange\n"
        "\n"
        "One byte exchange over COM1 with a virtual echo device (zendrik-vdevice), in a\n"
        "temporary configuration: a quick check of the serial layer alone.\n"
        "\n"
        "  --help      show this text\n"
        "  --version   show the version\n"};
    if (const auto status = zendrik::tools::handleStandardOptions(program, argc, argv))
        return *status;
    if (argc > 1)
        return zendrik::tools::usageError(program, std::string("unexpected argument \"") + argv[1] + "\"");
    const auto config = ScratchConfig::create();
    if (!config)
        return fail("cannot make a temporary configuration folder");

    std::string error;
    const auto device = EchoDevice::start(siblingProgram("zendrik-vdevice"), "COM1", error);
    if (!device)
        return fail(error);

    PortSettings settings;  // COM1 at 9600 bit/s, 8 data bits, no parity, one stop bit
    settings.port = 0;
    CSerialPort port;
    if (!port.Open(settings))
        return fail("cannot open COM1: " + zendrik::tools::lastErrorText());
    std::printf("COM1 is %s (a virtual echo device), 9600 bit/s 8N1\n", device->devicePath().c_str());

    const std::string bytes { '\x02', 'A', '\xE6', '\0' };
    const std::string line = "HELLO ZENDRIK\r\n";
    for (const char byte : bytes)
        port.WriteByte(static_cast<unsigned char>(byte));
    std::printf("out  %s\n", hexDump(bytes).c_str());
    port.WriteString(line.c_str());
    std::printf("out  %s\n", hexDump(line).c_str());

    const std::string sent = bytes + line;
    const std::string received = receive(port, sent.size());
    port.Close();
    if (received != sent)
        return fail("the answer differs: " + std::to_string(received.size()) + " of " + std::to_string(sent.size())
                    + " bytes came back");
    std::printf("%zu bytes out, %zu bytes back unchanged\n", sent.size(), received.size());
    return 0;
}
