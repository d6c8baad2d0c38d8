// The parts that PeekMessageA puts together: input aimed at windows (served by input/), timer
// messages made on demand, the presenter's input taken in.
#pragma once

#include "manager/core.h"
#include "model/presenter.h"

namespace zendrik::window {

// Aims the raw input at `index` of the calling thread's input queue at a window; hit tests
// (WM_NCHITTEST) run here, on the owner thread. Lock not held.
void resolveInput(ThreadQueue& queue, std::size_t index);
// Key state, cursor and activation follow an input message as it is taken. Lock held.
void noteInputTaken(const QueuedInput& input);
// A due timer as WM_TIMER; with `remove` its next time is set. Lock held.
bool takeTimer(ThreadQueue& queue, HWND filter, bool remove, MSG& out);
// Milliseconds until the next timer of the thread is due (-1: none). Lock held.
int nextTimerTimeout(const ThreadQueue& queue);
// Moves pending presenter input into the owner threads' queues (input/). Lock not held.
void pumpPresenter();

}  // namespace zendrik::window
