// The one hook slot; constant-initialised, so a hook installed by another file's static
// initialiser cannot be lost to initialisation order.
#include "queue/pump_hook.h"

#include <atomic>

namespace zendrik::window {

namespace {

constinit std::atomic<const PumpHook*> g_hook { nullptr };

}  // namespace

void setPumpHook(const PumpHook* hook)
{
    g_hook.store(hook, std::memory_order_release);
}

void servePumpHook()
{
    if (const PumpHook* hook = g_hook.load(std::memory_order_acquire); hook && hook->serve)
        hook->serve();
}

int pumpHookDescriptor()
{
    const PumpHook* hook = g_hook.load(std::memory_order_acquire);
    return hook && hook->descriptor ? hook->descriptor() : -1;
}

}  // namespace zendrik::window
