// The name a port monitor reopens a device by when it comes back after an unplug.
#pragma once

#include <string>

namespace zendrik::portmon {

inline constexpr const char* kSerialByIdFolder = "/dev/serial/by-id";

// The device's link in `byIdFolder` when one points at the same node as `mapped` (a USB
// adapter keeps that name, while its ttyUSBn number may change on its return), else `mapped`
// itself. A mapped path that is such a link already is kept.
std::string stableDeviceName(const std::string& mapped, const std::string& byIdFolder = kSerialByIdFolder);

}  // namespace zendrik::portmon
