#include "hex_dump.h"

namespace zendrik::exchange {

std::string hexDump(std::string_view bytes)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    std::string hex;
    std::string text;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (!hex.empty())
            hex += ' ';
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 0x0F];
        text += byte >= 0x20 && byte < 0x7F ? c : '.';
    }
    return hex + "  |" + text + "|";
}

}  // namespace zendrik::exchange
