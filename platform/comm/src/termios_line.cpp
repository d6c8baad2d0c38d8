#include "termios_line.h"

#include <array>
#include <utility>

namespace zendrik::comm {

namespace {

constexpr std::array<std::pair<DWORD, speed_t>, 30> kSpeeds { {
    { 50, B50 }, { 75, B75 }, { 110, B110 }, { 134, B134 }, { 150, B150 }, { 200, B200 },
    { 300, B300 }, { 600, B600 }, { 1200, B1200 }, { 1800, B1800 }, { 2400, B2400 },
    { 4800, B4800 }, { 9600, B9600 }, { 19200, B19200 }, { 38400, B38400 }, { 57600, B57600 },
    { 115200, B115200 }, { 230400, B230400 }, { 460800, B460800 }, { 500000, B500000 },
    { 576000, B576000 }, { 921600, B921600 }, { 1000000, B1000000 }, { 1152000, B1152000 },
    { 1500000, B1500000 }, { 2000000, B2000000 }, { 2500000, B2500000 }, { 3000000, B3000000 },
    { 3500000, B3500000 }, { 4000000, B4000000 },
} };

tcflag_t sizeFlag(BYTE dataBits)
{
    switch (dataBits) {
    case 5: return CS5;
    case 6: return CS6;
    case 7: return CS7;
    default: return CS8;
    }
}

tcflag_t parityFlags(Parity parity)
{
    switch (parity) {
    case Parity::Odd: return PARENB | PARODD;
    case Parity::Even: return PARENB;
    case Parity::Mark: return PARENB | CMSPAR | PARODD;
    case Parity::Space: return PARENB | CMSPAR;
    case Parity::None: break;
    }
    return 0;
}

}  // namespace

std::optional<speed_t> standardSpeed(DWORD rate)
{
    for (const auto& [value, speed] : kSpeeds) {
        if (value == rate)
            return speed;
    }
    return std::nullopt;
}

bool encodeLine(const LineConfig& line, termios& tio)
{
    // INPCK stays off whatever the block says: Linux would replace a byte with a parity or
    // framing error by NUL, where the Windows driver passes it on and only reports the error.
    tio.c_iflag &= ~(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR | IGNCR | ICRNL
                     | IUCLC | IXON | IXANY | IXOFF | IMAXBEL | IUTF8);
    if (line.xonXoffOutput)
        tio.c_iflag |= IXON;
    if (line.xonXoffInput)
        tio.c_iflag |= IXOFF;
    tio.c_oflag = 0;
    tio.c_lflag &= ~(ISIG | ICANON | XCASE | ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL | ECHOPRT
                     | ECHOKE | NOFLSH | TOSTOP | IEXTEN | FLUSHO | PENDIN | EXTPROC);
    tio.c_cflag &= ~(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    tio.c_cflag |= CLOCAL | CREAD | sizeFlag(line.dataBits) | parityFlags(line.parity);
    if (line.stopBits != StopBits::One)
        tio.c_cflag |= CSTOPB;
    if (line.rtsCtsFlow)
        tio.c_cflag |= CRTSCTS;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    tio.c_cc[VSTART] = static_cast<cc_t>(line.xonChar);
    tio.c_cc[VSTOP] = static_cast<cc_t>(line.xoffChar);

    const auto speed = standardSpeed(line.rate);
    if (!speed)
        return false;
    cfsetispeed(&tio, *speed);
    cfsetospeed(&tio, *speed);
    return true;
}

LineConfig decodeLine(const termios& tio, LineConfig base)
{
    LineConfig line = base;
    switch (tio.c_cflag & CSIZE) {
    case CS5: line.dataBits = 5; break;
    case CS6: line.dataBits = 6; break;
    case CS7: line.dataBits = 7; break;
    default: line.dataBits = 8; break;
    }
    if (!(tio.c_cflag & PARENB))
        line.parity = Parity::None;
    else if (tio.c_cflag & CMSPAR)
        line.parity = (tio.c_cflag & PARODD) ? Parity::Mark : Parity::Space;
    else
        line.parity = (tio.c_cflag & PARODD) ? Parity::Odd : Parity::Even;
    if (!(tio.c_cflag & CSTOPB))
        line.stopBits = StopBits::One;
    else
        line.stopBits = line.dataBits == 5 ? StopBits::OneAndHalf : StopBits::Two;
    line.rtsCtsFlow = (tio.c_cflag & CRTSCTS) != 0;
    line.xonXoffOutput = (tio.c_iflag & IXON) != 0;
    line.xonXoffInput = (tio.c_iflag & IXOFF) != 0;
    line.xonChar = static_cast<char>(tio.c_cc[VSTART]);
    line.xoffChar = static_cast<char>(tio.c_cc[VSTOP]);
    return line;
}

}  // namespace zendrik::comm
