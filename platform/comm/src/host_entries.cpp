// The device map and the device scan for hosts without C++ (the Python client): C linkage,
// texts in caller buffers, BOOL and the last error as everywhere else.
#include "platform/comm.h"

#include <algorithm>
#include <cstring>

namespace {

// At most size - 1 characters and a NUL; the full length is returned, so a host can retry.
DWORD copyOut(const std::string& text, LPSTR buffer, DWORD size)
{
    if (buffer && size > 0) {
        const std::size_t copied = std::min<std::size_t>(text.size(), size - 1);
        std::memcpy(buffer, text.data(), copied);
        buffer[copied] = '\0';
    }
    return static_cast<DWORD>(text.size());
}

void appendJoined(std::string& out, const std::vector<std::string>& items)
{
    for (std::size_t i = 0; i < items.size(); ++i)
        out += (i ? " " : "") + items[i];
}

}  // namespace

extern "C" {

DWORD zendrik_port_map_entry(int number, LPSTR buffer, DWORD size)
{
    return copyOut(zendrik::comm::portMapEntry(number).value_or(""), buffer, size);
}

DWORD zendrik_port_device_path(int number, LPSTR buffer, DWORD size)
{
    if (number < 1 || number > 4) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return copyOut("", buffer, size);
    }
    return copyOut(zendrik::comm::portDevicePath(number), buffer, size);
}

BOOL zendrik_set_port_map_entry(int number, LPCSTR device)
{
    if (device)
        return zendrik::comm::setPortMapEntry(number, std::string_view(device));
    return zendrik::comm::setPortMapEntry(number, std::nullopt);
}

DWORD zendrik_serial_inventory(LPSTR buffer, DWORD size)
{
    using namespace zendrik::comm;
    std::string text;
    for (const SerialDevice& device : serialInventory()) {
        std::vector<std::string> ports;
        for (int number : device.ports)
            ports.push_back("COM" + std::to_string(number));
        text += device.path + '\t' + stateName(device.state) + '\t';
        appendJoined(text, ports);
        text += '\t';
        appendJoined(text, device.byIdNames);
        text += '\n';
    }
    return copyOut(text, buffer, size);
}

}  // extern "C"
