// The desktop of this process: the presenter chosen once per process (ZENDRIK_DESKTOP=headless
// asks for the headless desktop, =none for none; otherwise X11 when DISPLAY answers; otherwise
// none). Without a desktop a top-level window cannot be created.
#pragma once

#include "platform/window/export.h"

namespace zendrik::window {

enum class DesktopKind { None, Headless, X11 };
// The kind of desktop of this process; chosen on first use and kept.
ZWINDOW_API DesktopKind desktopKind();

// The mouse buttons that a desktop reports.
enum class MouseButton { Left, Right, Middle };

}  // namespace zendrik::window
