#include "error_text.h"

#include <array>

namespace zendrik::tools {

std::string errorText(DWORD code)
{
    std::array<char, 512> buffer {};
    const DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                        0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
    std::string text(buffer.data(), length);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    return text.empty() ? "error " + std::to_string(code) : text;
}

std::string openFailureText(const std::string& name, const std::string& device)
{
    // The code says "Access is denied." for a held device and a forbidden one alike; the
    // detail tells them apart (and names the holder or the group to join). It starts with the
    // device ("DEVICE: ") or, for a network port, with the port and the device.
    std::string reason = base::lastErrorDetail();
    for (const std::string& prefix : { device + ": ", "(" + device + "): " }) {
        const auto at = reason.find(prefix);
        if (at != std::string::npos && (at == 0 || prefix.front() == '(')) {
            reason.erase(0, at + prefix.size());
            break;
        }
    }
    if (reason.empty())
        reason = lastErrorText();
    return (name == device ? device : name + " (" + device + ")") + ": " + reason;
}

}  // namespace zendrik::tools
