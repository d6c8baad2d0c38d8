// TranslateMessage: a key message makes the character message that the key types.
#include "manager/core.h"
#include "input/keyboard_layout.h"

using namespace zendrik::window;

BOOL TranslateMessage(const MSG* msg)
{
    if (!msg)
        return FALSE;
    bool down = msg->message == WM_KEYDOWN || msg->message == WM_SYSKEYDOWN;
    bool up = msg->message == WM_KEYUP || msg->message == WM_SYSKEYUP;
    if (!down && !up)
        return FALSE;
    if (up)
        return TRUE;
    auto lp = static_cast<std::uint64_t>(msg->lParam);
    int vk = static_cast<int>(msg->wParam & 0xFF);
    bool shift = GetKeyState(VK_SHIFT) < 0;
    bool control = GetKeyState(VK_CONTROL) < 0;
    bool alt = GetKeyState(VK_MENU) < 0;
    bool caps = (GetKeyState(VK_CAPITAL) & 1) != 0;
    char c;
    if (control && !alt) {
        // Ctrl with a letter types its control character; Ctrl with anything else types none.
        c = vk >= 'A' && vk <= 'Z' ? static_cast<char>(vk - 'A' + 1) : 0;
    } else if (lp & (1ull << 40)) {
        c = static_cast<char>((lp >> 32) & 0xFF);
    } else {
        c = characterOfKey(vk, shift, caps);
    }
    if (c) {
        UINT charMessage = msg->message == WM_SYSKEYDOWN ? WM_SYSCHAR : WM_CHAR;
        PostMessageA(msg->hwnd, charMessage, static_cast<BYTE>(c), static_cast<LPARAM>(lp & 0xFFFFFFFFull));
    }
    return TRUE;
}
