// A port record built in one line, and its text for failure messages, shared by the parameter
// dialog's mapping and dialog tests.
#pragma once

#include "serial/port_settings.h"

#include <sstream>
#include <string>

namespace uitest {

inline PortSettings record(INT port, DWORD baud, BYTE parity, BYTE byteSize, BYTE stopBits, BYTE handshake,
                           DWORD rx = 1024, DWORD tx = 1024)
{
    PortSettings s{};
    s.port = port;
    s.baudRate = baud;
    s.parity = parity;
    s.byteSize = byteSize;
    s.stopBits = stopBits;
    s.handshake = handshake;
    s.rxQueueSize = rx;
    s.txQueueSize = tx;
    return s;
}

inline std::string describe(const PortSettings& s)
{
    std::ostringstream out;
    out << "port " << s.port << " baud " << s.baudRate << " parity " << int(s.parity) << " size "
        << int(s.byteSize) << " stop " << int(s.stopBits) << " hs " << int(s.handshake) << " rx "
        << s.rxQueueSize << " tx " << s.txQueueSize;
    return out.str();
}

}  // namespace uitest
