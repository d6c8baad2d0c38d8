// A pseudo-terminal pair for a program to open as its serial port: the controller side is the
// far end of the cable (a virtual device, a relay), the device path is what the client opens.
#pragma once

#include <memory>
#include <string>

namespace zendrik::tools {

class PseudoTerminal {
public:
    // nullptr and a message in `error` when the pair cannot be made.
    static std::unique_ptr<PseudoTerminal> open(std::string& error);
    ~PseudoTerminal();
    PseudoTerminal(const PseudoTerminal&) = delete;
    PseudoTerminal& operator=(const PseudoTerminal&) = delete;

    int controller() const { return m_controller; }
    const std::string& devicePath() const { return m_devicePath; }

private:
    PseudoTerminal() = default;
    int m_controller = -1;
    // Our own descriptor of the device side: without it a client's close would hang up the
    // line and the controller would read EIO until the next client opens it.
    int m_deviceHold = -1;
    std::string m_devicePath;
};

}  // namespace zendrik::tools
