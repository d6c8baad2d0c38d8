// The process-wide handle table. A handle is a slot of the table and that slot's generation,
// so a closed handle is refused even after its slot is reused, and looking one up takes no
// lock: every comm call and event operation does it, a polling loop thousands of times a
// second. Only registering and closing take the table's mutex.
#include "platform/base.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <vector>

namespace zendrik::base {
namespace {

// A handle's value is ((generation << kSlotBits) | slot) << 2: a multiple of four, as the
// platform's handles are, never null (generations start at 1) and never
// INVALID_HANDLE_VALUE. A slot is reused only after 2^42 closes of it.
constexpr unsigned kSlotBits = 20;
constexpr unsigned kChunkBits = 10;
constexpr std::uintptr_t kSlotMask = (std::uintptr_t{1} << kSlotBits) - 1;
constexpr std::size_t kChunkSize = std::size_t{1} << kChunkBits;
constexpr std::size_t kChunkCount = std::size_t{1} << (kSlotBits - kChunkBits);

struct Slot {
    std::atomic<std::uintptr_t> handle{0};  // the live handle naming this slot, or 0
    std::atomic<KernelObject*> object{nullptr};
    std::uintptr_t generation = 0;  // under the mutex
};

struct HandleTable {
    // Chunks are made as the table grows and never freed, so a lookup can read them unlocked.
    std::array<std::atomic<Slot*>, kChunkCount> chunks{};
    std::mutex mutex;
    std::vector<std::uint32_t> freeSlots;
    std::uint32_t usedSlots = 0;
    std::size_t live = 0;
};

// Never destroyed: objects may be closed from other libraries' static destructors.
HandleTable& table()
{
    static HandleTable* instance = new HandleTable;
    return *instance;
}

std::uintptr_t keyOf(HANDLE handle)
{
    return reinterpret_cast<std::uintptr_t>(handle);
}

// The slot a value would name, or null when it cannot name one.
Slot* slotOf(HandleTable& t, std::uintptr_t key)
{
    if (key == 0 || (key & 3) != 0)
        return nullptr;
    const std::uintptr_t index = (key >> 2) & kSlotMask;
    Slot* chunk = t.chunks[index >> kChunkBits].load(std::memory_order_acquire);
    return chunk ? &chunk[index & (kChunkSize - 1)] : nullptr;
}

}  // namespace

KernelObject::~KernelObject() = default;

HANDLE registerHandle(std::unique_ptr<KernelObject> object)
{
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    std::uint32_t index = 0;
    if (!t.freeSlots.empty()) {
        index = t.freeSlots.back();
        t.freeSlots.pop_back();
    } else {
        if (t.usedSlots > kSlotMask)
            std::abort();  // a million open handles: a leak, not a workload
        index = t.usedSlots++;
        auto& chunk = t.chunks[index >> kChunkBits];
        if (!chunk.load(std::memory_order_relaxed))
            chunk.store(new Slot[kChunkSize], std::memory_order_release);
    }
    Slot& slot = t.chunks[index >> kChunkBits].load(std::memory_order_relaxed)[index & (kChunkSize - 1)];
    ++slot.generation;
    const std::uintptr_t key = ((slot.generation << kSlotBits) | index) << 2;
    slot.object.store(object.release(), std::memory_order_relaxed);
    slot.handle.store(key, std::memory_order_release);
    ++t.live;
    return reinterpret_cast<HANDLE>(key);
}

KernelObject* objectOf(HANDLE handle)
{
    const std::uintptr_t key = keyOf(handle);
    if (Slot* slot = slotOf(table(), key); slot && slot->handle.load(std::memory_order_acquire) == key) {
        KernelObject* object = slot->object.load(std::memory_order_acquire);
        // Closed meanwhile: the slot no longer carries this handle.
        if (object && slot->handle.load(std::memory_order_acquire) == key)
            return object;
    }
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
}

std::size_t liveHandleCount()
{
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.live;
}

}  // namespace zendrik::base

BOOL CloseHandle(HANDLE handle)
{
    using namespace zendrik::base;
    std::unique_ptr<KernelObject> doomed;
    {
        HandleTable& t = table();
        std::lock_guard lock(t.mutex);
        const std::uintptr_t key = keyOf(handle);
        Slot* slot = slotOf(t, key);
        if (!slot || slot->handle.load(std::memory_order_relaxed) != key) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        slot->handle.store(0, std::memory_order_release);
        doomed.reset(slot->object.exchange(nullptr, std::memory_order_acq_rel));
        t.freeSlots.push_back(static_cast<std::uint32_t>(((key >> 2) & kSlotMask)));
        --t.live;
    }
    // Destroyed outside the lock: a destructor may close handles of its own.
    doomed.reset();
    return TRUE;
}
