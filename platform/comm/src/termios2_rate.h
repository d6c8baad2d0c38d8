// Rates that have no B-constant go through the kernel's termios2, whose header clashes with
// glibc's <termios.h>; this pair of files is the only place that includes it.
#pragma once

#include <cstdint>
#include <optional>

namespace zendrik::comm {

// The line flags and control characters to apply with a rate (copied from a glibc termios).
struct LineFlags {
    std::uint32_t iflag = 0;
    std::uint32_t oflag = 0;
    std::uint32_t cflag = 0;
    std::uint32_t lflag = 0;
    unsigned char lineDiscipline = 0;
    unsigned char cc[32] = {};
};

// Applies `flags` with `rate` bit/s in both directions in one call; 0 or an errno value.
int applyWithRate(int fd, const LineFlags& flags, std::uint32_t rate);

// The output rate that the driver holds, in bit/s; nothing (errno set) on failure.
std::optional<std::uint32_t> currentRate(int fd);

}  // namespace zendrik::comm
