/*
 * Converts between virtual-key codes and characters of the US layout and keeps no state. Both
 * directions read the same digit and punctuation tables, so a change to a table changes both.
 * Numpad keys type characters, but the reverse lookup answers with main-block keys: '*' comes back
 * as Shift+8.
 */
#include "input/keyboard_layout.h"

#include "platform/window.h"

namespace zendrik::window {

namespace {

struct Punctuation {
    int key;
    char plain;
    char shifted;
};

constexpr Punctuation punctuation[] = {
    { VK_OEM_1, ';', ':' },      { VK_OEM_PLUS, '=', '+' },  { VK_OEM_COMMA, ',', '<' },
    { VK_OEM_MINUS, '-', '_' },  { VK_OEM_PERIOD, '.', '>' }, { VK_OEM_2, '/', '?' },
    { VK_OEM_3, '`', '~' },      { VK_OEM_4, '[', '{' },      { VK_OEM_5, '\\', '|' },
    { VK_OEM_6, ']', '}' },      { VK_OEM_7, '\'', '"' },
};

// Indexed by the digit, starting at 0, so entry 1 is '!'.
constexpr char shiftedDigits[] = ")!@#$%^&*(";

}  // namespace

char characterOfKey(int vk, bool shift, bool capsLock)
{
    // Shift and Caps Lock cancel each other out: both on gives lower case. Caps Lock affects
    // letters alone.
    if (vk >= 'A' && vk <= 'Z')
        return static_cast<char>((shift != capsLock) ? vk : vk - 'A' + 'a');
    if (vk >= '0' && vk <= '9')
        return shift ? shiftedDigits[vk - '0'] : static_cast<char>(vk);
    if (vk >= VK_NUMPAD0 && vk <= VK_NUMPAD0 + 9)
        return static_cast<char>('0' + vk - VK_NUMPAD0);
    switch (vk) {
    case VK_SPACE:
        return ' ';
    case VK_RETURN:
        return '\r';
    case VK_TAB:
        return '\t';
    case VK_BACK:
        return '\b';
    case VK_ESCAPE:
        return 0x1B;
    case VK_MULTIPLY:
        return '*';
    case VK_ADD:
        return '+';
    case VK_SUBTRACT:
        return '-';
    case VK_DECIMAL:
        return '.';
    case VK_DIVIDE:
        return '/';
    default:
        break;
    }
    for (const Punctuation& p : punctuation) {
        if (p.key == vk)
            return shift ? p.shifted : p.plain;
    }
    return 0;
}

// On failure vk is left untouched and shift is false. A line feed maps to Return as well, though
// Return itself types '\r'.
bool keyOfCharacter(char c, int& vk, bool& shift)
{
    shift = false;
    if (c >= 'a' && c <= 'z') {
        vk = c - 'a' + 'A';
        return true;
    }
    if (c >= 'A' && c <= 'Z') {
        vk = c;
        shift = true;
        return true;
    }
    if (c >= '0' && c <= '9') {
        vk = c;
        return true;
    }
    // Stops at ten entries so that the string's closing zero is not matched as a character.
    for (int d = 0; d < 10; ++d) {
        if (shiftedDigits[d] == c) {
            vk = '0' + d;
            shift = true;
            return true;
        }
    }
    switch (c) {
    case ' ':
        vk = VK_SPACE;
        return true;
    case '\r':
    case '\n':
        vk = VK_RETURN;
        return true;
    case '\t':
        vk = VK_TAB;
        return true;
    case '\b':
        vk = VK_BACK;
        return true;
    case 0x1B:
        vk = VK_ESCAPE;
        return true;
    default:
        break;
    }
    for (const Punctuation& p : punctuation) {
        if (p.plain == c || p.shifted == c) {
            vk = p.key;
            shift = p.shifted == c;
            return true;
        }
    }
    return false;
}

}  // namespace zendrik::window
