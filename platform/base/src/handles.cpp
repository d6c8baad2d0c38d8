// The process-wide handle table. Handle values are never reused, so a stale handle is
// always refused instead of naming a newer object.
#include "platform/base.h"

#include <cstdint>
#include <mutex>
#include <unordered_map>

namespace zendrik::base {
namespace {

struct HandleTable {
    std::mutex mutex;
    std::unordered_map<std::uintptr_t, std::unique_ptr<KernelObject>> objects;
    std::uintptr_t next = 1;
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

}  // namespace

HANDLE registerHandle(std::unique_ptr<KernelObject> object)
{
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    std::uintptr_t key = (t.next++) << 2;  // multiples of four, as the platform's handles are
    t.objects.emplace(key, std::move(object));
    return reinterpret_cast<HANDLE>(key);
}

KernelObject* objectOf(HANDLE handle)
{
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    auto it = t.objects.find(keyOf(handle));
    if (it == t.objects.end()) {
        SetLastError(ERROR_INVALID_HANDLE);
        return nullptr;
    }
    return it->second.get();
}

std::size_t liveHandleCount()
{
    HandleTable& t = table();
    std::lock_guard lock(t.mutex);
    return t.objects.size();
}

}  // namespace zendrik::base

BOOL CloseHandle(HANDLE handle)
{
    using namespace zendrik::base;
    std::unique_ptr<KernelObject> doomed;
    {
        HandleTable& t = table();
        std::lock_guard lock(t.mutex);
        auto it = t.objects.find(keyOf(handle));
        if (it == t.objects.end()) {
            SetLastError(ERROR_INVALID_HANDLE);
            return FALSE;
        }
        doomed = std::move(it->second);
        t.objects.erase(it);
    }
    // Destroyed outside the lock: a destructor may close handles of its own.
    doomed.reset();
    return TRUE;
}
