// Which ports show a traffic monitor without a change to the script: ZENDRIK_MONITOR names
// them ("COM1,COM3"), or "1" asks for every port. Opt-in: unset, empty or "0" asks for none.
#pragma once

#include <bitset>
#include <string_view>

namespace zendrik::ui {

// Bit i stands for COM(i + 1). Names match without regard to case and blanks around them;
// anything else in the list is ignored (the caller may trace it).
struct MonitorRequest {
    std::bitset<4> ports;
    bool ignoredSomething = false;
};
MonitorRequest parseMonitorRequest(std::string_view value);

// The variable as it is now, for the port index 0..3; read at each open, so a host may set it
// between opens.
bool monitorRequestedFor(int portIndex);

}  // namespace zendrik::ui
