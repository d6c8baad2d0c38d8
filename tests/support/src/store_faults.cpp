// The test program's rename(): the store publishes every write by renaming its temporary
// file over the store, so this is where a write can be made to fail, knowing what it changes.
#include "store_faults.h"

#include "platform/base.h"
#include "test_support.h"

#include <cerrno>
#include <dlfcn.h>
#include <mutex>
#include <string>

namespace testsupport {
namespace {

using zendrik::base::IniDocument;

std::mutex g_mutex;
StoreWriteFault g_fault;

// Whether the predicate refuses any key that the write from `before` to `after` changes.
bool refused(const StoreWriteFault& fault, std::string_view path, const IniDocument& before, const IniDocument& after)
{
    for (const IniDocument* side : { &before, &after }) {
        for (const std::string& section : side->sectionNames()) {
            if (!before.hasSection(section) || !after.hasSection(section)) {
                if (!after.hasSection(section) && fault(path, section, {}))
                    return true;
            }
            for (const std::string& key : side->keyNames(section)) {
                if (before.value(section, key) != after.value(section, key) && fault(path, section, key))
                    return true;
            }
        }
    }
    return false;
}

}  // namespace

void failStoreWrites(StoreWriteFault predicate)
{
    std::lock_guard lock(g_mutex);
    g_fault = std::move(predicate);
}

}  // namespace testsupport

extern "C" int rename(const char* from, const char* to)
{
    using Rename = int (*)(const char*, const char*);
    static const auto real = reinterpret_cast<Rename>(dlsym(RTLD_NEXT, "rename"));
    testsupport::StoreWriteFault fault;
    {
        std::lock_guard lock(testsupport::g_mutex);
        fault = testsupport::g_fault;
    }
    const std::string_view source(from ? from : "");
    const std::string target(to ? to : "");
    if (fault && source.rfind(target + ".tmp-", 0) == 0) {
        const auto before = zendrik::base::IniDocument::parse(testsupport::readFile(to));
        const auto after = zendrik::base::IniDocument::parse(testsupport::readFile(from));
        if (testsupport::refused(fault, target, before, after)) {
            errno = ENOSPC;
            return -1;
        }
    }
    return real(from, to);
}
