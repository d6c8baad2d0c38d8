// The atomic INI store every per-user store is written through.
#include "platform/base.h"
#include "store_files.h"

#include <cerrno>
#include <mutex>

namespace zendrik::base {
namespace {

std::mutex g_faultMutex;
testing::StoreWriteFault g_fault;

bool faultInjected(std::string_view path, std::string_view section, std::string_view key)
{
    testing::StoreWriteFault fault;
    {
        std::lock_guard lock(g_faultMutex);
        fault = g_fault;
    }
    return fault && fault(path, section, key);
}

}  // namespace

std::optional<IniDocument> IniStore::load() const
{
    std::string bytes;
    if (!store::readAll(m_path, bytes)) {
        setLastErrorFromErrno(errno);
        return std::nullopt;
    }
    return IniDocument::parse(bytes);
}

bool IniStore::update(const Edit& edit, std::string_view section, std::string_view key)
{
    if (faultInjected(m_path, section, key)) {
        SetLastError(ERROR_WRITE_FAULT);
        return false;
    }
    // A linked store is locked and replaced where its target lives, so writers through the
    // link and through the target exclude each other and the link stays a link.
    const std::string target = store::followLinks(m_path);
    store::StoreLock lock(target);
    if (!lock.held()) {
        // The lock file sits next to the store, so "no such file" means a missing folder.
        SetLastError(errno == ENOENT ? ERROR_PATH_NOT_FOUND : windowsErrorFromErrno(errno));
        return false;
    }
    store::removeStaleTemporaries(target);
    std::string before;
    if (!store::readAll(target, before)) {
        setLastErrorFromErrno(errno);  // never replace what could not be read
        return false;
    }
    IniDocument document = IniDocument::parse(before);
    if (!edit(document))
        return true;
    std::string after = document.text();
    if (after == before)
        return true;
    if (!store::mayReplace(target) || !store::replaceFile(target, after)) {
        setLastErrorFromErrno(errno);
        return false;
    }
    return true;
}

bool IniStore::setValue(std::string_view section, std::string_view key, std::string_view value)
{
    if (!IniDocument::isStorableSection(section) || !IniDocument::isStorableKey(key)
        || !IniDocument::isStorableValue(value)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return false;
    }
    return update([&](IniDocument& d) { return d.setValue(section, key, value); }, section, key);
}

bool IniStore::removeKey(std::string_view section, std::string_view key)
{
    return update([&](IniDocument& d) { d.removeKey(section, key); return true; }, section, key);
}

bool IniStore::removeSection(std::string_view section)
{
    return update([&](IniDocument& d) { d.removeSection(section); return true; }, section, {});
}

namespace testing {

void failProfileWrites(StoreWriteFault predicate)
{
    std::lock_guard lock(g_faultMutex);
    g_fault = std::move(predicate);
}

}  // namespace testing

}  // namespace zendrik::base
