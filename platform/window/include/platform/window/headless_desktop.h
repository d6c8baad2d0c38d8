// The headless desktop's own functions for tests, tools and the inspector: pictures of the
// screen and of a window as composed in memory, and injected input, which takes the same path
// as real input. On any other desktop the pictures are empty and injected input goes nowhere.
#pragma once

#include "platform/window/export.h"

#include "platform/window/desktop.h"
#include "platform/window/pictures.h"
#include "platform/window/types.h"

#include <string>

namespace zendrik::window {

// The whole screen as composed now, or one top-level window's own picture (its window
// rectangle). Empty when there is no desktop or the window is not a shown top-level window.
ZWINDOW_API Picture screenPicture();
ZWINDOW_API Picture windowPicture(HWND hwnd);

// Injected input, in screen coordinates; it waits in the presenter until a thread pumps
// messages and then reaches the owner thread's queue of the window under the pointer (or of
// the capture window), as real input does.
ZWINDOW_API void injectMouseMove(int x, int y);
ZWINDOW_API void injectMouseButton(int x, int y, MouseButton button, bool down);
inline void injectClick(int x, int y, MouseButton button = MouseButton::Left)
{
    injectMouseButton(x, y, button, true);
    injectMouseButton(x, y, button, false);
}
// A key by virtual-key code; `character` is the ANSI character the key types (0: none; the
// US layout is used for letters, digits and punctuation when 0 is given for them). Keys go to
// the focus window of the foreground window's thread; with Alt (VK_MENU) held they arrive as
// WM_SYSKEYDOWN / WM_SYSKEYUP and their characters as WM_SYSCHAR.
ZWINDOW_API void injectKey(int virtualKey, bool down, char character = 0);
// Down and up of each character's key (with Shift around shifted characters).
ZWINDOW_API void injectText(const std::string& text);

}  // namespace zendrik::window
