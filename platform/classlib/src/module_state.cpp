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

const void* moduleAnchor() { return reinterpret_cast<const void*>(&moduleAnchor); }

}  // namespace zendrik::classlib
