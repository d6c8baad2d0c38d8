// Work served inside the message functions of whichever thread pumps, plugged in from above
// the queue (the inspector installs one), so the queue knows nothing of what it serves.
#pragma once

namespace zendrik::window {

struct PumpHook {
    // Called by PeekMessageA / GetMessageA before they look, without the state lock.
    void (*serve)() = nullptr;
    // Readable while the hook has work; waits add it to their poll. -1 for none.
    int (*descriptor)() = nullptr;
};

// Installs the hook (a static object; null removes it). Safe during static initialisation.
void setPumpHook(const PumpHook* hook);

// What the queue calls.
void servePumpHook();
int pumpHookDescriptor();

}  // namespace zendrik::window
