// The USB identity of a tty node as sysfs describes it: the same fields, read the same way,
// as the Python package's port listing (automation/serial/tools/_sysfs.py) reads them.
#include "platform/comm.h"

#include <charconv>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>

namespace zendrik::comm {

namespace {

std::string realPath(const std::string& path)
{
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    return resolved ? std::string(resolved.get()) : std::string();
}

std::string parentOf(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos || slash == 0 ? std::string("/") : path.substr(0, slash);
}

std::string baseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// The first line of a sysfs attribute without surrounding blanks; "" when there is none.
std::string firstLine(const std::string& folder, const char* name)
{
    std::ifstream file(folder + "/" + name);
    std::string line;
    std::getline(file, line);
    const auto first = line.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t\r") - first + 1);
}

int parsedNumber(const std::string& text, int base, int fallback)
{
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return error == std::errc() && end == text.data() + text.size() && !text.empty() ? value : fallback;
}

}  // namespace

std::optional<UsbDetails> usbDetails(const std::string& sysRoot, const std::string& node)
{
    const std::string device = realPath(sysRoot + "/class/tty/" + node + "/device");
    if (device.empty())
        return std::nullopt;
    const std::string subsystem = baseName(realPath(device + "/subsystem"));
    // A USB serial adapter's port sits below its interface; an ACM device is the interface.
    std::string interface;
    if (subsystem == "usb-serial")
        interface = parentOf(device);
    else if (subsystem == "usb")
        interface = device;
    else
        return std::nullopt;
    const std::string usbDevice = parentOf(interface);
    UsbDetails usb;
    usb.vid = parsedNumber(firstLine(usbDevice, "idVendor"), 16, -1);
    usb.pid = parsedNumber(firstLine(usbDevice, "idProduct"), 16, -1);
    usb.serialNumber = firstLine(usbDevice, "serial");
    // One location per port: a four-port adapter's ports differ only by their interface.
    const bool several = parsedNumber(firstLine(usbDevice, "bNumInterfaces"), 10, 1) > 1;
    usb.location = baseName(several ? interface : usbDevice);
    usb.manufacturer = firstLine(usbDevice, "manufacturer");
    usb.product = firstLine(usbDevice, "product");
    usb.interface = firstLine(interface, "interface");
    return usb;
}

std::string usbHardwareId(const UsbDetails& usb)
{
    char ids[32];
    std::snprintf(ids, sizeof ids, "%04X:%04X", usb.vid < 0 ? 0 : usb.vid, usb.pid < 0 ? 0 : usb.pid);
    std::string text = std::string("USB VID:PID=") + ids;
    if (!usb.serialNumber.empty())
        text += " SER=" + usb.serialNumber;
    if (!usb.location.empty())
        text += " LOCATION=" + usb.location;
    return text;
}

}  // namespace zendrik::comm
