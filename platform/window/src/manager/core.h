// What the manager's files share beyond the model: messaging and painting state. Some of
// these are served by the queue (send, post); the manager reaches them only through here.
#pragma once

#include "model/window_geometry.h"
#include "model/window_model.h"

namespace zendrik::window {

// Messaging helpers.
LRESULT sendTo(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
void postToQueue(ThreadQueue& queue, const MSG& msg);  // lock held
// Serves messages that other threads sent to the calling thread.
void deliverSentMessages(ThreadQueue& queue);

// Painting state (lock held).
void invalidateLocked(Window& w, const RECT* rect, bool erase, bool children);
void invalidateFrameLocked(Window& w);
bool needsPaint(const Window& w);
// The first window of the thread that needs painting and passes the filter.
HWND findPaintWindow(const ThreadQueue& queue, HWND filter);

}  // namespace zendrik::window
