// The non-client area at work: drawing it, and the mouse tracking of the close box and of the
// standard scroll bars that DefWindowProcA runs.
#pragma once

#include "manager/core.h"

namespace zendrik::window {

// Draws frame, caption, close box and scroll bars into the window's surface. Lock not held.
void paintNonClient(HWND hwnd);

// Modal loops inside DefWindowProcA, as on the platform: they return on the button's release.
void trackCloseBox(HWND hwnd);
void trackScrollBar(HWND hwnd, int bar, POINT screenPoint);

}  // namespace zendrik::window
