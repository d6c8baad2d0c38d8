// The pseudo-terminal pair the virtual device lives on: the controller side is the device's
// end of the cable, the device path is what a client opens as its serial port.
#pragma once

#include <memory>
#include <string>

namespace zendrik::vdevice {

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

}  // namespace zendrik::vdevice
