// Bytes as a line for a person: hexadecimal, then the printable characters.
#pragma once

#include <string>
#include <string_view>

namespace zendrik::exchange {

// "48 49 0D 0A  |HI..|"
std::string hexDump(std::string_view bytes);

}  // namespace zendrik::exchange
