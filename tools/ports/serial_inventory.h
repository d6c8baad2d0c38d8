// The serial devices of this machine as `zendrik-ports list` shows them: the device nodes, the
// /dev/serial/by-id names that point at them, and the COM ports that map to them.
#pragma once

#include <string>
#include <vector>

namespace zendrik::ports {

struct SerialDevice {
    enum class State {
        Present,     // a character device
        NoUart,      // a ttyS node without a UART behind it (the kernel makes the nodes anyway)
        NotADevice,  // the path exists but is no character device
        Missing,     // a COM port maps to it, but it does not exist
        Network,     // a port on another machine (rfc2217:// or socket://); not looked at
    };
    std::string path;
    State state = State::Missing;
    std::vector<int> ports;              // COM numbers whose map names this device
    std::vector<std::string> byIdNames;  // /dev/serial/by-id links to it
};

const char* stateName(SerialDevice::State state);

// "ttyS2" before "ttyS10": names compare by their runs of digits as numbers.
bool naturalLess(const std::string& a, const std::string& b);

// Scans /dev, /dev/serial/by-id and the port map; sorted by path, naturally.
std::vector<SerialDevice> serialInventory();

}  // namespace zendrik::ports
