// A termios line's modem-line bits and error counters in their Windows meaning: pure
// functions, so the mapping is tested without a line that has modem lines.
#pragma once

#include "platform/comm.h"

#include <cstdint>

namespace zendrik::comm {

// The input lines of a TIOCMGET answer as MS_CTS_ON | MS_DSR_ON | MS_RING_ON | MS_RLSD_ON.
DWORD modemStatusFromLines(int lines);

// The kernel's error counters of a line (TIOCGICOUNT), as far as they are line errors.
struct LineCounts {
    std::uint32_t frame = 0;
    std::uint32_t parity = 0;
    std::uint32_t overrun = 0;        // the receiver lost bytes
    std::uint32_t bufferOverrun = 0;  // the kernel's input buffer was full
    std::uint32_t breaks = 0;
    // Transitions of the input lines, which catch a pulse between two looks (a ring).
    std::uint32_t cts = 0;
    std::uint32_t dsr = 0;
    std::uint32_t ring = 0;
    std::uint32_t carrier = 0;
};

// The CE_ flags of the errors counted between two readings (the counters may wrap).
DWORD lineErrorsBetween(const LineCounts& before, const LineCounts& now);
// The MS_ bits of the input lines that changed between two readings.
DWORD lineChangesBetween(const LineCounts& before, const LineCounts& now);

}  // namespace zendrik::comm
