// The parts that PeekMessageA puts together: input aimed at windows, paint and timer
// messages made on demand.
#pragma once

#include "manager/core.h"

namespace zendrik::window {

// Aims the raw input at `index` of the calling thread's input queue at a window; hit tests
// (WM_NCHITTEST) run here, on the owner thread. Lock not held.
void resolveInput(ThreadQueue& queue, std::size_t index);
// Key state, cursor and activation follow an input message as it is taken. Lock held.
void noteInputTaken(const QueuedInput& input);

// Whether a message of the window `msgHwnd` passes the window filter of PeekMessageA. Lock held.
bool windowFilterMatches(HWND msgHwnd, HWND filter);

// The first window of the thread that needs painting and passes the filter. Lock held.
HWND findPaintWindow(const ThreadQueue& queue, HWND filter);

// A due timer as WM_TIMER; with `remove` its next time is set. Lock held.
bool takeTimer(ThreadQueue& queue, HWND filter, bool remove, MSG& out);
// Milliseconds until the next timer of the thread is due (-1: none). Lock held.
int nextTimerTimeout(const ThreadQueue& queue);
// Drops the timers of a window that is being destroyed. Lock held.
void killWindowTimers(ThreadQueue& queue, HWND hwnd);

}  // namespace zendrik::window
