#include "serial/port_settings.h"

#include "classlib/cwinapp.h"

namespace {

constexpr LPCTSTR kSection = "Zendrik";
constexpr INT kNoPort = 9999;  // what an absent "Port" reads as; a stored 0 is COM1

}  // namespace

void LoadPortSettings(PortSettings& settings)
{
    settings = PortSettings {};
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    settings.port = static_cast<INT>(app->GetProfileInt(kSection, "Port", kNoPort));
    settings.baudRate = app->GetProfileInt(kSection, "Baudrate", 0);
    settings.parity = static_cast<BYTE>(app->GetProfileInt(kSection, "Parity", 0));
    settings.byteSize = static_cast<BYTE>(app->GetProfileInt(kSection, "Size", 0));
    settings.stopBits = static_cast<BYTE>(app->GetProfileInt(kSection, "Stopbits", 0));
    settings.handshake = static_cast<BYTE>(app->GetProfileInt(kSection, "Handshake", 0));
    settings.rxQueueSize = app->GetProfileInt(kSection, "Receive Buffer", 0);
    settings.txQueueSize = app->GetProfileInt(kSection, "Transmit Buffer", 0);

    // Each test looks at the field as stored: "Size" 256 keeps 0 in its 8 bits and becomes 8.
    if (settings.port == kNoPort)
        settings.port = 1;
    if (settings.baudRate == 0)
        settings.baudRate = 9600;
    if (settings.byteSize == 0)
        settings.byteSize = 8;
    if (settings.rxQueueSize == 0)
        settings.rxQueueSize = 100;
    if (settings.txQueueSize == 0)
        settings.txQueueSize = 100;
}

void StorePortSettings(const PortSettings& settings)
{
    CWinApp* app = AfxGetApp();
    if (!app)
        return;
    // Every key is written, changed or not; a failed write leaves the others to be written.
    app->WriteProfileInt(kSection, "Port", settings.port);
    app->WriteProfileInt(kSection, "Baudrate", static_cast<int>(settings.baudRate));
    app->WriteProfileInt(kSection, "Parity", settings.parity);
    app->WriteProfileInt(kSection, "Size", settings.byteSize);
    app->WriteProfileInt(kSection, "Stopbits", settings.stopBits);
    app->WriteProfileInt(kSection, "Handshake", settings.handshake);
    app->WriteProfileInt(kSection, "Receive Buffer", static_cast<int>(settings.rxQueueSize));
    app->WriteProfileInt(kSection, "Transmit Buffer", static_cast<int>(settings.txQueueSize));
}
