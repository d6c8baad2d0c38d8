// The commands of zendrik-ports. Each writes its report to `out`, its complaints to `err`, and
// returns the exit status: 0 done, 1 failed, 2 refused (a wrong command line).
#pragma once

#include "platform/comm.h"

#include <cstdio>
#include <string>
#include <vector>

namespace zendrik::ports {

int listDevices(std::FILE* out);
// The second line `list` shows under a USB device: its ids, serial number, location and names.
std::string usbLine(const comm::UsbDetails& usb);
int showMap(std::FILE* out);
int mapPort(const std::string& port, const std::string& device, std::FILE* out, std::FILE* err);
int unmapPort(const std::string& port, std::FILE* out, std::FILE* err);
int testPort(const std::string& port, std::FILE* out, std::FILE* err);

}  // namespace zendrik::ports
