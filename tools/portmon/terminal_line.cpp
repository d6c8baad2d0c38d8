// The kernel's termios2 header clashes with glibc's <termios.h>: this is the one file of the
// monitor that includes it.
#include "terminal_line.h"

#include <asm/termbits.h>
#include <sys/ioctl.h>

namespace zendrik::portmon {

std::optional<TerminalLine> readTerminalLine(int fd)
{
    termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return std::nullopt;
    TerminalLine line;
    line.rate = tio.c_ospeed;
    line.twoStopBits = (tio.c_cflag & CSTOPB) != 0;
    line.rtscts = (tio.c_cflag & CRTSCTS) != 0;
    line.xonxoff = (tio.c_iflag & (IXON | IXOFF)) != 0;
    return line;
}

bool writeTerminalLine(int fd, const TerminalLine& line)
{
    termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return false;
    tio.c_cflag &= ~(CBAUD | (CBAUD << IBSHIFT) | CSTOPB | CRTSCTS);
    tio.c_cflag |= BOTHER | (BOTHER << IBSHIFT) | (line.twoStopBits ? CSTOPB : 0) | (line.rtscts ? CRTSCTS : 0);
    tio.c_ispeed = tio.c_ospeed = line.rate;
    tio.c_iflag &= ~(IXON | IXOFF);
    tio.c_iflag |= line.xonxoff ? IXON | IXOFF : 0;
    return ioctl(fd, TCSETS2, &tio) == 0;
}

}  // namespace zendrik::portmon
