// platform/window: the window manager (classes, windows, per-thread message queues, send, post,
// peek and dispatch, registered messages, painting state, scroll bars), the drawing layer
// (device contexts over one software renderer, FreeType text) and the desktop that shows the
// windows. This header gathers the narrower ones under platform/window/; the headless desktop's
// test functions (pictures of the screen, injected input) are in
// platform/window/headless_desktop.h, and the dialog manager in platform/dialog.h.
//
// Error contract: functions at the Win32 surface return BOOL, a handle or a count and set the
// calling thread's last-error code on failure (Windows numbering, texts from base); nothing
// throws. Threading: every window belongs to the thread that created it; its window procedure
// runs only on that thread (messages from other threads are sent or posted to it).
#pragma once

#include "platform/window/desktop.h"
#include "platform/window/drawing.h"
#include "platform/window/manager.h"
#include "platform/window/messages.h"
#include "platform/window/pictures.h"
#include "platform/window/types.h"
