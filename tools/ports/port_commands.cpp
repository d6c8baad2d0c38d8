#include "port_commands.h"

#include "error_text.h"
#include "platform/comm.h"
#include "network_port_test.h"

#include <algorithm>
#include <sys/stat.h>

namespace zendrik::ports {

namespace {

constexpr int kDone = 0;
constexpr int kFailed = 1;
constexpr int kRefused = 2;

// 1..4, or 0 after telling the user why the name is refused.
int portNumber(const std::string& name, std::FILE* err)
{
    const int number = comm::comPortNumber(name);
    if (number == 0)
        std::fprintf(err, "zendrik-ports: \"%s\" is not a port name; use COM1, COM2, COM3 or COM4\n", name.c_str());
    return number;
}

std::string portName(int number)
{
    return "COM" + std::to_string(number);
}

std::string mapLine(int number)
{
    const std::string device = comm::portDevicePath(number);
    return portName(number) + "  " + device + (comm::portMapEntry(number) ? "" : "  (default)");
}

std::string joined(const std::vector<std::string>& parts, const char* separator)
{
    std::string text;
    for (const auto& part : parts)
        text += (text.empty() ? "" : separator) + part;
    return text;
}

}  // namespace

std::string usbLine(const comm::UsbDetails& usb)
{
    std::vector<std::string> names;
    for (const std::string* name : { &usb.manufacturer, &usb.product, &usb.interface }) {
        if (!name->empty())
            names.push_back(*name);
    }
    std::string line = "    " + comm::usbHardwareId(usb);
    if (!names.empty())
        line += "  " + joined(names, ", ");
    return line;
}

int listDevices(std::FILE* out)
{
    const auto devices = comm::serialInventory();
    std::size_t width = 0;
    for (const auto& device : devices)
        width = std::max(width, device.path.size());
    for (const auto& device : devices) {
        std::vector<std::string> ports;
        for (int number : device.ports)
            ports.push_back(portName(number));
        std::string line = device.path + std::string(width - device.path.size() + 2, ' ');
        std::string state = comm::stateName(device.state);
        line += state + std::string(14 - state.size(), ' ');
        std::string portText = joined(ports, ",");
        line += portText;
        if (!device.byIdNames.empty())
            line += std::string(portText.size() < 20 ? 20 - portText.size() : 1, ' ') + joined(device.byIdNames, " ");
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
        std::fprintf(out, "%s\n", line.c_str());
        if (device.usb)
            std::fprintf(out, "%s\n", usbLine(*device.usb).c_str());
    }
    return kDone;
}

int showMap(std::FILE* out)
{
    for (int number = 1; number <= 4; ++number)
        std::fprintf(out, "%s\n", mapLine(number).c_str());
    return kDone;
}

int mapPort(const std::string& port, const std::string& device, std::FILE* out, std::FILE* err)
{
    const int number = portNumber(port, err);
    if (number == 0)
        return kRefused;
    const bool network = comm::parseNetworkPort(device).has_value();
    if (!network && device.find("://") != std::string::npos) {
        std::fprintf(err, "zendrik-ports: \"%s\" is no network port; write rfc2217://HOST:PORT or socket://HOST:PORT "
                          "(an IPv6 address in brackets)\n", device.c_str());
        return kRefused;
    }
    // The map is read by programs in any current directory, so only a full path means one device.
    if (!network && (device.empty() || device.front() != '/')) {
        std::fprintf(err, "zendrik-ports: \"%s\" is not an absolute path; name the device in full, e.g. /dev/%s\n",
                     device.c_str(), device.empty() ? "ttyUSB0" : device.c_str());
        return kRefused;
    }
    if (!comm::setPortMapEntry(number, device)) {
        std::fprintf(err, "zendrik-ports: cannot map %s to %s: %s\n", portName(number).c_str(), device.c_str(),
                     tools::lastErrorText().c_str());
        return kFailed;
    }
    struct stat info {};
    if (!network && stat(device.c_str(), &info) != 0)
        std::fprintf(err, "zendrik-ports: note: %s does not exist now\n", device.c_str());
    std::fprintf(out, "%s\n", mapLine(number).c_str());
    return kDone;
}

int unmapPort(const std::string& port, std::FILE* out, std::FILE* err)
{
    const int number = portNumber(port, err);
    if (number == 0)
        return kRefused;
    if (!comm::setPortMapEntry(number, std::nullopt)) {
        std::fprintf(err, "zendrik-ports: cannot unmap %s: %s\n", portName(number).c_str(),
                     tools::lastErrorText().c_str());
        return kFailed;
    }
    std::fprintf(out, "%s\n", mapLine(number).c_str());
    return kDone;
}

int testPort(const std::string& port, std::FILE* out, std::FILE* err)
{
    const int number = portNumber(port, err);
    if (number == 0)
        return kRefused;
    const std::string name = portName(number);
    const std::string device = comm::portDevicePath(number);
    if (comm::parseNetworkPort(device))
        return testNetworkPort(name, device, out, err);
    // Opened as the library opens it: exclusively, so a port held elsewhere is reported busy.
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        std::fprintf(err, "%s\n", tools::openFailureText(name, device).c_str());
        return kFailed;
    }
    CloseHandle(handle);
    std::fprintf(out, "%s (%s): opened\n", name.c_str(), device.c_str());
    return kDone;
}

}  // namespace zendrik::ports
