// Keys that were already down when one of our windows got the keyboard: they act only after
// they were released and pressed again. A key left down by someone else (an input tool that
// ended between its press and its release) would otherwise repeat into every window that gets
// the focus, and an Escape held that way ends every dialog; nor does a key that opened a
// window act in it by repeating.
#pragma once

#include <bitset>
#include <cstdint>
#include <span>

namespace zendrik::window {

class HeldKeys {
public:
    // The server's keys-down vector as a keymap notice brings it after a focus change: bit k of
    // byte k / 8 for key code k; the notice leaves out the first byte (codes 0..7 do not exist).
    void keymapNow(std::span<const std::uint8_t, 31> codes8To255);
    // Whether a press or release of `code` reaches the windows. Repeats of a key held down
    // arrive as further presses (the keyboard extension's detectable auto-repeat).
    bool passPress(std::uint8_t code) const { return !m_stale.test(code); }
    bool passRelease(std::uint8_t code);

private:
    std::bitset<256> m_stale;  // down since before we had the keyboard
};

}  // namespace zendrik::window
