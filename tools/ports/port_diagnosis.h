// Why a serial device does not open, in the terms a Linux user can act on. The library reports
// a device that another program holds and one the user may not open alike, as "Access is
// denied." (what the port's callers expect); zendrik-ports test tells them apart.
#pragma once

#include <string>
#include <sys/types.h>
#include <vector>

namespace zendrik::ports {

enum class PortProblem {
    None,              // it opens: the failure was something else
    NoSuchDevice,      // nothing at the path (or a link to nothing)
    PermissionDenied,  // the user may not open it
    Busy,              // another open holds it exclusively
    NotSerial,         // it opens, but it is no terminal device
    Other,
};

struct PortDiagnosis {
    PortProblem problem = PortProblem::None;
    std::string text;  // one line for the user, without the device's name
};

struct DeviceHolder {
    pid_t pid;
    std::string command;  // /proc/PID/comm
};

// Opens `device` as the library does (without taking it) and says what stands in the way.
PortDiagnosis diagnosePort(const std::string& device);

// The processes that have `device` open, as far as `procRoot` (normally /proc) lets this user
// see their descriptors; the calling process is left out.
std::vector<DeviceHolder> deviceHolders(const std::string& device, const std::string& procRoot = "/proc");

}  // namespace zendrik::ports
