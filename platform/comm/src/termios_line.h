// A line configuration as termios flags, and back: pure functions over struct termios.
#pragma once

#include "platform/comm_line.h"

#include <optional>
#include <termios.h>

namespace zendrik::comm {

// The B-constant of a standard rate, or nothing for a rate that needs termios2.
std::optional<speed_t> standardSpeed(DWORD rate);

// Makes `tio` a raw line (no echo, no line editing, no translation either way, no signals,
// CLOCAL and CREAD, reads return what is there) with the framing and flow control of `line`.
// Sets the speed when the rate is standard; returns false when it needs termios2.
bool encodeLine(const LineConfig& line, termios& tio);

// The framing and flow control that `tio` holds; rate and modem lines are left as in `base`.
LineConfig decodeLine(const termios& tio, LineConfig base = {});

}  // namespace zendrik::comm
