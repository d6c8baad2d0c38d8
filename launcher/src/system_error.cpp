#include "launcher/system_error.h"

#include "classlib/cwinapp.h"

#include "platform/base.h"
#include "platform/dialog.h"

#include <string>
#include <vector>

namespace {

constexpr DWORD kMessageBufferSize = 400;

// The platform's text for `code`, cut to what the 400-byte buffer holds.
std::string messageText(DWORD code)
{
    constexpr DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
    std::vector<char> buffer(kMessageBufferSize);
    DWORD length = FormatMessageA(flags, nullptr, code, 0, buffer.data(), kMessageBufferSize, nullptr);
    if (length == 0 && GetLastError() == ERROR_INSUFFICIENT_BUFFER) {
        buffer.resize(64 * 1024);
        length = FormatMessageA(flags, nullptr, code, 0, buffer.data(), static_cast<DWORD>(buffer.size()), nullptr);
        if (length >= kMessageBufferSize)
            length = kMessageBufferSize - 1;
    }
    if (length == 0)
        return "Unknown error " + std::to_string(code) + ".";
    return std::string(buffer.data(), length);
}

}  // namespace

void ShowSystemError(DWORD code)
{
    if (code == 0)
        return;
    AfxMessageBox(messageText(code).c_str(), MB_ICONERROR);
}

void ShowLastError() { ShowSystemError(GetLastError()); }
