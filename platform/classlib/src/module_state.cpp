#include "module_state.h"

#include <new>

namespace zendrik::classlib {
namespace {

// Constructed on first use and never destroyed (see module_state.h).
template <typename T>
class Immortal {
public:
    Immortal() { new (m_storage) T(); }
    T& get() { return *std::launder(reinterpret_cast<T*>(m_storage)); }

private:
    alignas(T) unsigned char m_storage[sizeof(T)];
};

}  // namespace

ModuleState& moduleState()
{
    static Immortal<ModuleState> state;
    return state.get();
}

void addTerminationHook(void (*hook)())
{
    ModuleState& state = moduleState();
    std::lock_guard lock(state.factoryMutex);
    for (auto& slot : state.terminationHooks) {
        if (slot == hook)
            return;
        if (!slot) {
            slot = hook;
            return;
        }
    }
    contractFailure("too many termination hooks", __FILE__, __LINE__);
}

void runTerminationHooks()
{
    ModuleState& state = moduleState();
    for (int i = ModuleState::kMaxTerminationHooks - 1; i >= 0; --i)
        if (state.terminationHooks[i])
            state.terminationHooks[i]();
    state.resources.clear();
}

const void* moduleAnchor() { return reinterpret_cast<const void*>(&moduleAnchor); }

}  // namespace zendrik::classlib
