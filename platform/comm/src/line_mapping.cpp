#include "platform/comm_line.h"

namespace zendrik::comm {

namespace {

std::optional<Parity> parityFromCode(BYTE code)
{
    switch (code) {
    case NOPARITY: return Parity::None;
    case ODDPARITY: return Parity::Odd;
    case EVENPARITY: return Parity::Even;
    case MARKPARITY: return Parity::Mark;
    case SPACEPARITY: return Parity::Space;
    default: return std::nullopt;
    }
}

// Linux has one stop-bit switch: with CS5 a UART sends 1.5 stop bits for it, with 6..8 two.
// Two stop bits with 5 data bits therefore cannot be asked for, as the Windows driver refuses
// 1.5 with more than 5.
std::optional<StopBits> stopBitsFromCode(BYTE code, BYTE dataBits)
{
    switch (code) {
    case ONESTOPBIT: return StopBits::One;
    case ONE5STOPBITS: return dataBits == 5 ? std::optional(StopBits::OneAndHalf) : std::nullopt;
    case TWOSTOPBITS: return dataBits == 5 ? std::nullopt : std::optional(StopBits::Two);
    default: return std::nullopt;
    }
}

}  // namespace

std::optional<LineConfig> lineFromDcb(const DCB& dcb)
{
    if (dcb.BaudRate == 0 || dcb.ByteSize < 5 || dcb.ByteSize > 8)
        return std::nullopt;
    const auto parity = parityFromCode(dcb.Parity);
    const auto stopBits = stopBitsFromCode(dcb.StopBits, dcb.ByteSize);
    if (!parity || !stopBits)
        return std::nullopt;
    if (dcb.fRtsControl == RTS_CONTROL_TOGGLE || dcb.fDtrControl > DTR_CONTROL_HANDSHAKE)
        return std::nullopt;
    if ((dcb.fOutX || dcb.fInX) && dcb.XonChar == dcb.XoffChar)
        return std::nullopt;

    LineConfig line;
    line.rate = dcb.BaudRate;
    line.dataBits = dcb.ByteSize;
    line.parity = *parity;
    line.stopBits = *stopBits;
    line.rtsCtsFlow = dcb.fOutxCtsFlow || dcb.fRtsControl == RTS_CONTROL_HANDSHAKE;
    line.xonXoffOutput = dcb.fOutX;
    line.xonXoffInput = dcb.fInX;
    line.xonChar = dcb.XonChar;
    line.xoffChar = dcb.XoffChar;
    line.dtrHigh = dcb.fDtrControl != DTR_CONTROL_DISABLE;
    line.rtsHigh = dcb.fRtsControl != RTS_CONTROL_DISABLE;
    line.dsrOutputFlow = dcb.fOutxDsrFlow;
    return line;
}

void storeLineInDcb(const LineConfig& line, DCB& dcb)
{
    dcb.BaudRate = line.rate;
    dcb.ByteSize = line.dataBits;
    dcb.Parity = static_cast<BYTE>(line.parity);
    dcb.StopBits = static_cast<BYTE>(line.stopBits);
    dcb.fOutxCtsFlow = line.rtsCtsFlow;
    dcb.fRtsControl = line.rtsCtsFlow ? RTS_CONTROL_HANDSHAKE : line.rtsHigh ? RTS_CONTROL_ENABLE : RTS_CONTROL_DISABLE;
    dcb.fOutX = line.xonXoffOutput;
    dcb.fInX = line.xonXoffInput;
    dcb.XonChar = line.xonChar;
    dcb.XoffChar = line.xoffChar;
    dcb.fDtrControl = line.dtrHigh ? DTR_CONTROL_ENABLE : DTR_CONTROL_DISABLE;
    dcb.fOutxDsrFlow = line.dsrOutputFlow;
}

bool rateAccepted(DWORD asked, DWORD held)
{
    const auto diff = asked > held ? asked - held : held - asked;
    return static_cast<std::uint64_t>(diff) * 100 <= static_cast<std::uint64_t>(asked) * 3;
}

}  // namespace zendrik::comm
