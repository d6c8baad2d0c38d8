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

}  // namespace zendrik::tools
