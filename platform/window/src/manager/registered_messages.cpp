// Registered window messages: one process-wide table, names compared without regard to case.
#include "manager/core.h"

using namespace zendrik::window;

// A message's number is 0xC000 plus its index in the table, so the third name gets 0xC002. Entries
// must therefore never be removed or reordered.
UINT RegisterWindowMessageA(LPCSTR name)
{
    if (!name || !*name) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    Lock lock = lockState();
    auto& table = state().registeredMessages;
    for (std::size_t i = 0; i < table.size(); ++i) {
        if (equalsNoCase(table[i], name))
            return static_cast<UINT>(0xC000 + i);
    }
    // 0x4000 names fill 0xC000 to 0xFFFF exactly.
    if (table.size() >= 0x4000) {
        SetLastError(ERROR_NOT_ENOUGH_MEMORY);
        return 0;
    }
    table.emplace_back(name);
    return static_cast<UINT>(0xC000 + table.size() - 1);
}
