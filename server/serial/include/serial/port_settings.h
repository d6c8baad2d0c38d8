// The port parameters of one automation object, with the codes of the serial driver, and
// their persistent form: eight integers in the profile section "Zendrik".
#pragma once

#include "platform/wintypes.h"

struct PortSettings {
    INT port = 1;              // 0..3 = COM1..COM4; any other value names no port
    DWORD baudRate = 9600;     // bit/s, passed unchanged to the driver
    BYTE parity = 0;           // 0 none, 1 odd, 2 even, 3 mark, 4 space
    BYTE byteSize = 8;         // data bits
    BYTE stopBits = 0;         // 0 one, 1 one and a half, 2 two (a code, not a count)
    BYTE handshake = 0;        // 0 none, 1 XON/XOFF, 2 RTS/CTS, 3 DTR/DSR
    DWORD rxQueueSize = 100;   // input queue in bytes; a tenth is the XON/XOFF threshold
    DWORD txQueueSize = 100;   // output queue in bytes
};

// Fills `settings` from the profile of the module's application object: absent keys and the
// sentinels (a port of 9999, a zero rate, data-bit count or queue size) give the defaults.
// Without an application object the record gets the defaults. Reading cannot fail.
void LoadPortSettings(PortSettings& settings);

// Writes all eight keys in their fixed order. A key that cannot be written is skipped
// silently; the others are written all the same.
void StorePortSettings(const PortSettings& settings);
