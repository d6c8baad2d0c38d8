// The platform's message text for a last-error code, for tools that report failures.
#pragma once

#include "platform/base.h"

#include <string>

namespace zendrik::tools {

// FormatMessageA's text without its CR LF ("Access is denied."), or "error N" for a code that
// has none.
std::string errorText(DWORD code);
inline std::string lastErrorText()
{
    return errorText(GetLastError());
}

// Why the open of a port failed, from the last error and its detail, as `zendrik-ports test`
// says it: "COM4 (/dev/ttyS3): no such device (COM4 is not mapped ...)"; just "DEVICE: why"
// when `name` is the device itself (a path or a network port named on a command line).
std::string openFailureText(const std::string& name, const std::string& device);

}  // namespace zendrik::tools
