// The atomic INI store every per-user store is written through.
#include "platform/base.h"
#include "store_files.h"

#include <cerrno>

namespace zendrik::base {

std::optional<IniDocument> IniStore::load() const
{
    std::string bytes;
    if (!store::readAll(m_path, bytes)) {
        setLastErrorFromErrno(errno);
        return std::nullopt;
    }
    return IniDocument::parse(bytes);
}

bool IniStore::update(const Edit& edit)
{
    // A linked store is locked and replaced where its target lives, so writers through the
    // link and through the target exclude each other and the link stays a link.
    const std::string target = store::followLinks(m_path);
    store::StoreLock lock(target);
    if (!lock.held()) {
        // The lock file sits next to the store, so "no such file" means a missing folder.
        const int error = errno;
        setLastErrorDetail(error == ENOENT ? ERROR_PATH_NOT_FOUND : windowsErrorFromErrno(error),
                           m_path + ": cannot take the lock " + m_path + ".lock: " + errnoText(error));
        return false;
    }
    store::removeStaleTemporaries(target);
    std::string before;
    if (!store::readAll(target, before)) {
        const int error = errno;  // never replace what could not be read
        setLastErrorDetail(windowsErrorFromErrno(error), m_path + ": cannot be read: " + errnoText(error));
        return false;
    }
    IniDocument document = IniDocument::parse(before);
    if (!edit(document))
        return true;
    std::string after = document.text();
    if (after == before)
        return true;
    if (!store::mayReplace(target) || !store::replaceFile(target, after)) {
        const int error = errno;
        setLastErrorDetail(windowsErrorFromErrno(error), m_path + ": cannot be written: " + errnoText(error));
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
    return update([&](IniDocument& d) { return d.setValue(section, key, value); });
}

bool IniStore::removeKey(std::string_view section, std::string_view key)
{
    return update([&](IniDocument& d) { d.removeKey(section, key); return true; });
}

bool IniStore::removeSection(std::string_view section)
{
    return update([&](IniDocument& d) { d.removeSection(section); return true; });
}

}  // namespace zendrik::base
