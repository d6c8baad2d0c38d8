// Blocking until something for the calling thread may have arrived.
#pragma once

#include "manager/core.h"

#include <poll.h>
#include <span>

namespace zendrik::window {

enum class WakeExpected {
    Unknown,
    SoonFromRunningPeer,  // a peer that is running now will answer within microseconds
};

// Waits until the queue is woken, the presenter has input pending or one of `extra` is
// ready for its events, at most `timeoutMs` (-1: no limit). Callers re-check their state
// afterwards.
void waitForWake(ThreadQueue& queue, int timeoutMs, std::span<const pollfd> extra,
                 WakeExpected expected = WakeExpected::Unknown);

}  // namespace zendrik::window
