// The device-control block as a line configuration: one pure mapping with a verdict for every
// field, shared by the termios device (which turns the configuration into termios flags) and
// the fake device (which records it). No device or store is needed to run it.
#pragma once

#include "platform/comm/export.h"

#include "platform/comm.h"

#include <cstdint>
#include <optional>

namespace zendrik::comm {

enum class Parity : std::uint8_t { None, Odd, Even, Mark, Space };
enum class StopBits : std::uint8_t { One, OneAndHalf, Two };

// What a line can carry. Fields the block has but Linux cannot act on are not here; the
// device keeps the whole block for GetCommState.
struct LineConfig {
    DWORD rate = 9600;
    BYTE dataBits = 8;
    Parity parity = Parity::None;
    StopBits stopBits = StopBits::One;  // OneAndHalf only with 5 data bits (CS5 with CSTOPB)
    bool rtsCtsFlow = false;            // CRTSCTS: output waits for CTS, RTS follows the input
    bool xonXoffOutput = false;         // IXON
    bool xonXoffInput = false;          // IXOFF
    char xonChar = 0x11;                // VSTART
    char xoffChar = 0x13;               // VSTOP
    bool dtrHigh = true;                // DTR level while open (handshake keeps it high)
    bool rtsHigh = true;                // RTS level while open, unless rtsCtsFlow drives it
    bool dsrOutputFlow = false;         // a write waits for DSR (done by the layer, not the kernel)

    bool operator==(const LineConfig&) const = default;
};

// The verdict on a block: the configuration, or nothing when a value cannot be carried
// (SetCommState then fails with ERROR_INVALID_PARAMETER).
//   BaudRate     0 refused; standard rates become B-constants, others go through termios2
//   ByteSize     5..8, else refused
//   Parity       0..4 (3 and 4 with CMSPAR), else refused
//   StopBits     0 one, 2 two (not with 5 data bits: CS5 with CSTOPB is sent as 1.5),
//                1 one and a half only with 5 data bits, else refused
//   fOutxCtsFlow, fRtsControl = HANDSHAKE   either one switches on CRTSCTS (one switch on Linux)
//   fRtsControl  TOGGLE refused (no such line mode)
//   fDtrControl  3 refused; HANDSHAKE keeps DTR high (no DTR input flow control on Linux)
//   fOutxDsrFlow a write waits for DSR before and while it hands bytes over
//   fOutX/fInX   IXON/IXOFF; refused when XonChar equals XoffChar
//   fParity      no INPCK: Linux would turn bytes with parity or framing errors into NUL
//   fBinary, fTXContinueOnXoff, fDsrSensitivity, fErrorChar, fNull, fAbortOnError, ErrorChar,
//   EofChar, EvtChar, XonLim, XoffLim: kept in the block, no effect on the line
ZCOMM_API std::optional<LineConfig> lineFromDcb(const DCB& dcb);

// Writes the fields that a line configuration determines into `dcb`, leaving the others.
ZCOMM_API void storeLineInDcb(const LineConfig& line, DCB& dcb);

// Whether a rate that a driver or server holds is the one asked for: within 3 %, a UART's
// tolerance. A rate rounded further was not really accepted.
ZCOMM_API bool rateAccepted(DWORD asked, DWORD held);

}  // namespace zendrik::comm
