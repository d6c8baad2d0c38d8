// Reads and sets the rate, stop bits and flow control of a terminal through the kernel's
// termios2, which carries any rate as a number (a program may set one without a B-constant).
#pragma once

#include "relay_line.h"

#include <optional>

namespace zendrik::portmon {

// nullopt (errno set) when the descriptor is no terminal.
std::optional<TerminalLine> readTerminalLine(int fd);
// Sets `line`, keeping every other setting; false (errno set) on failure.
bool writeTerminalLine(int fd, const TerminalLine& line);

}  // namespace zendrik::portmon
