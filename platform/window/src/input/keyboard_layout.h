// The US keyboard layout: the character a key types, and the key that types a character.
// Used where the presenter gives no character of its own (headless input, plain key codes).
#pragma once

namespace zendrik::window {

// 0 when the key types no character.
char characterOfKey(int virtualKey, bool shift, bool capsLock);
// The key and Shift state that type `c` on the US layout; false when no key does.
bool keyOfCharacter(char c, int& virtualKey, bool& shift);

}  // namespace zendrik::window
