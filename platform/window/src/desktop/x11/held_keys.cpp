/*
 * Marks keys already down at a keymap notice as stale; their presses are dropped until a release,
 * itself swallowed, clears the mark.
 */
#include "held_keys.h"

namespace zendrik::window {

void HeldKeys::keymapNow(std::span<const std::uint8_t, 31> codes8To255)
{
    // Code 38 is bit 6 of byte 3.
    for (std::size_t code = 8; code < 256; ++code)
        m_stale.set(code, (codes8To255[code / 8 - 1] >> (code % 8)) & 1);
}

bool HeldKeys::passRelease(std::uint8_t code)
{
    if (!m_stale.test(code))
        return true;
    m_stale.reset(code);
    return false;
}

}  // namespace zendrik::window
