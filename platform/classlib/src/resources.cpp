#include "classlib/resources.h"

#include "module_state.h"

namespace zendrik::classlib {

void ResourceTable::addString(UINT id, std::string text) { m_strings[id] = std::move(text); }

void ResourceTable::addStrings(std::span<const StringResource> strings)
{
    for (const StringResource& entry : strings)
        addString(entry.id, entry.text ? entry.text : "");
}

const std::string* ResourceTable::findString(UINT id) const
{
    const auto it = m_strings.find(id);
    return it == m_strings.end() ? nullptr : &it->second;
}

void ResourceTable::add(std::string_view kind, UINT id, ResourceData data)
{
    m_entries[std::make_tuple(std::string(kind), id, data.language)] = data;
}

const ResourceData* ResourceTable::find(std::string_view kind, UINT id, WORD language) const
{
    const std::string key(kind);
    if (auto it = m_entries.find(std::make_tuple(key, id, language)); it != m_entries.end())
        return &it->second;
    if (auto it = m_entries.find(std::make_tuple(key, id, WORD(0))); it != m_entries.end())
        return &it->second;
    const auto it = m_entries.lower_bound(std::make_tuple(key, id, WORD(0)));
    if (it != m_entries.end() && std::get<0>(it->first) == key && std::get<1>(it->first) == id)
        return &it->second;
    return nullptr;
}

void ResourceTable::clear()
{
    m_strings.clear();
    m_entries.clear();
}

ResourceTable& moduleResources() { return moduleState().resources; }

}  // namespace zendrik::classlib
