/*
 * Opens the port by its COM name and reports how far the connection gets. Without a signature it
 * counts as a raw connection, and the test ends there with success. With one, the line settings
 * are read, printed and set again unchanged, and the result of that set decides the exit status.
 * Failure texts are built from the last error and its detail, so both are fetched before further
 * calls on the handle.
 */
#include "network_port_test.h"

#include "error_text.h"
#include "platform/comm.h"

namespace zendrik::ports {

namespace {

// Gives text such as "9600 8-N-1, flow none". A parity beyond the table shows as '?', and when
// several kinds of flow control are on, only the first one tested is named, so RTS/CTS hides
// XON/XOFF.
std::string lineText(const DCB& dcb)
{
    static constexpr char kParity[] = { 'N', 'O', 'E', 'M', 'S' };
    const char parity = dcb.Parity < sizeof kParity ? kParity[dcb.Parity] : '?';
    const char* stop = dcb.StopBits == ONESTOPBIT ? "1" : dcb.StopBits == TWOSTOPBITS ? "2" : "1.5";
    const char* flow = dcb.fOutxCtsFlow ? "RTS/CTS" : dcb.fOutX || dcb.fInX ? "XON/XOFF" : dcb.fOutxDsrFlow ? "DSR" : "none";
    return std::to_string(dcb.BaudRate) + " " + std::to_string(dcb.ByteSize) + "-" + parity + "-" + stop + ", flow "
        + flow;
}

// The failure's detail without the "COMn (value): " that the report line already starts with.
std::string detailAfter(const std::string& prefix)
{
    std::string detail = base::lastErrorDetail();
    // A detail that starts in any other way is kept whole.
    if (detail.compare(0, prefix.size(), prefix) == 0)
        detail.erase(0, prefix.size());
    return detail;
}

}  // namespace

int testNetworkPort(const std::string& name, const std::string& value, std::FILE* out, std::FILE* err)
{
    // Also the prefix that detailAfter() strips, so a change to this form makes the detail repeat
    // the port name.
    const std::string label = name + " (" + value + ")";
    HANDLE handle = CreateFileA(name.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const std::string reason = tools::lastErrorText();
        const std::string detail = detailAfter(label + ": ");
        std::fprintf(err, "%s: %s%s%s\n", label.c_str(), reason.c_str(), detail.empty() ? "" : " ",
                     detail.empty() ? "" : ("(" + detail + ")").c_str());
        return 1;
    }
    const auto signature = comm::networkPortSignature(handle);
    if (!signature) {
        std::fprintf(out, "%s: connected (raw: bytes only, no line settings, modem lines or purges)\n", label.c_str());
        CloseHandle(handle);
        return 0;
    }
    DCB dcb {};
    // The structure's size has to be filled in before the call, as the Win32 interface asks.
    dcb.DCBlength = sizeof dcb;
    GetCommState(handle, &dcb);
    std::fprintf(out, "%s: connected, server \"%s\", line %s\n", label.c_str(), signature->c_str(),
                 lineText(dcb).c_str());
    // Setting the line the server reported sends every setting once and waits for its answers.
    const bool confirmed = SetCommState(handle, &dcb);
    // Fetched before CloseHandle, since a later call may replace the last error.
    const std::string reason = confirmed ? "" : tools::lastErrorText() + " " + detailAfter(label + ": ");
    CloseHandle(handle);
    if (!confirmed) {
        std::fprintf(err, "%s: the server does not confirm its own line: %s\n", label.c_str(), reason.c_str());
        return 1;
    }
    std::fprintf(out, "%s: the server confirms rate, data bits, parity, stop bits and flow control\n", label.c_str());
    return 0;
}

}  // namespace zendrik::ports
