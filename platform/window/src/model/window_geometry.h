// Where windows are, read from the model (lock held): origins, visibility, ancestry.
#pragma once

#include "model/frame_layout.h"
#include "model/window_model.h"

namespace zendrik::window {

// Geometry under the lock.
RECT clientRectOf(const Window& w);       // client coordinates (0, 0, width, height)
POINT clientOriginOnScreen(const Window& w);
POINT windowOriginOnScreen(const Window& w);
Window* topLevelOf(Window* w);
bool isEffectivelyVisible(const Window& w);
bool isDescendantOf(const Window* w, const Window* ancestor);
// Whether a message of the window `msgHwnd` passes the window filter of PeekMessageA.
bool windowFilterMatches(HWND msgHwnd, HWND filter);

}  // namespace zendrik::window
