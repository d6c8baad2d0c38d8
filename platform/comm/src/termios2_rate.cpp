#include "termios2_rate.h"

#include <asm/termbits.h>
#include <cerrno>
#include <cstring>
#include <sys/ioctl.h>

namespace zendrik::comm {

int applyWithRate(int fd, const LineFlags& flags, std::uint32_t rate)
{
    termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return errno;
    tio.c_iflag = flags.iflag;
    tio.c_oflag = flags.oflag;
    tio.c_lflag = flags.lflag;
    tio.c_line = flags.lineDiscipline;
    tio.c_cflag = (flags.cflag & ~(CBAUD | (CBAUD << IBSHIFT))) | BOTHER | (BOTHER << IBSHIFT);
    tio.c_ispeed = rate;
    tio.c_ospeed = rate;
    static_assert(sizeof tio.c_cc <= sizeof flags.cc);
    std::memcpy(tio.c_cc, flags.cc, sizeof tio.c_cc);
    return ioctl(fd, TCSETS2, &tio) == 0 ? 0 : errno;
}

std::optional<std::uint32_t> currentRate(int fd)
{
    termios2 tio {};
    if (ioctl(fd, TCGETS2, &tio) != 0)
        return std::nullopt;
    return tio.c_ospeed;
}

}  // namespace zendrik::comm
