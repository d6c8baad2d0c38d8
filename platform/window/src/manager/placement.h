// Showing, activating and focusing windows: the parts that creation and destruction use.
#pragma once

#include "manager/core.h"

namespace zendrik::window {

// Makes a top-level window of the calling thread the active and foreground window, with
// WM_NCACTIVATE and WM_ACTIVATE to the old and the new one. Lock not held.
void activateWindow(HWND hwnd, WPARAM how);
// After the active window was hidden or destroyed: activates its owner, or another visible
// top-level window of the thread. Lock not held.
void activateNext(HWND owner);
// Sends WM_SIZE when the client size differs from `before`. Lock not held.
void sendSizeIfChanged(HWND hwnd, SIZE before);
// The client size now. Lock held.
SIZE clientSizeOf(const Window& w);

}  // namespace zendrik::window
