#include "termios_modem.h"

#include <sys/ioctl.h>

namespace zendrik::comm {

DWORD modemStatusFromLines(int lines)
{
    DWORD status = 0;
    if (lines & TIOCM_CTS)
        status |= MS_CTS_ON;
    if (lines & TIOCM_DSR)
        status |= MS_DSR_ON;
    if (lines & TIOCM_RNG)
        status |= MS_RING_ON;
    if (lines & TIOCM_CAR)
        status |= MS_RLSD_ON;
    return status;
}

DWORD lineErrorsBetween(const LineCounts& before, const LineCounts& now)
{
    DWORD errors = 0;
    if (now.bufferOverrun != before.bufferOverrun)
        errors |= CE_RXOVER;
    if (now.overrun != before.overrun)
        errors |= CE_OVERRUN;
    if (now.parity != before.parity)
        errors |= CE_RXPARITY;
    if (now.frame != before.frame)
        errors |= CE_FRAME;
    if (now.breaks != before.breaks)
        errors |= CE_BREAK;
    return errors;
}

DWORD lineChangesBetween(const LineCounts& before, const LineCounts& now)
{
    DWORD changed = 0;
    if (now.cts != before.cts)
        changed |= MS_CTS_ON;
    if (now.dsr != before.dsr)
        changed |= MS_DSR_ON;
    if (now.ring != before.ring)
        changed |= MS_RING_ON;
    if (now.carrier != before.carrier)
        changed |= MS_RLSD_ON;
    return changed;
}

}  // namespace zendrik::comm
