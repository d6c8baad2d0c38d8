// The module's resources. Each module that links the class library has its own table (the
// library's globals are per module); the module fills it before its application object runs,
// normally from a static registrar next to its resource definitions:
//
//     static const zendrik::classlib::StringResource kStrings[] = {{102, "Setup"}, {103, "..."}};
//     static zendrik::classlib::ResourceRegistrar s_strings(kStrings);
//
// Strings are 8-bit ANSI texts found by id (CString::LoadString). Other kinds (dialog
// templates, icons, bitmaps, version data) are kept under a kind name chosen by the layer that
// reads them, an id and a language; the table stores a pointer to the caller's static data and
// never copies or frees it.
#pragma once

#include "classlib/types.h"

#include <cstddef>
#include <initializer_list>
#include <map>
#include <span>
#include <string>
#include <string_view>
#include <tuple>

namespace zendrik::classlib {

struct StringResource {
    UINT id;
    const char* text;
};

// A resource of any other kind: the caller's data, its size, and its language (0 = neutral).
struct ResourceData {
    const void* data = nullptr;
    std::size_t size = 0;
    WORD language = 0;
};

class ResourceTable {
public:
    void addString(UINT id, std::string text);
    void addStrings(std::span<const StringResource> strings);
    // Null when the module has no string with this id.
    const std::string* findString(UINT id) const;

    void add(std::string_view kind, UINT id, ResourceData data);
    // The entry in `language` if there is one, else the neutral one, else any language of the
    // id (the lowest language number first); null when the id has no entry of this kind.
    const ResourceData* find(std::string_view kind, UINT id, WORD language = 0) const;

    void clear();

private:
    std::map<UINT, std::string> m_strings;
    std::map<std::tuple<std::string, UINT, WORD>, ResourceData, std::less<>> m_entries;
};

// The table of the module that calls it (this static library's copy).
ResourceTable& moduleResources();

// Adds a string table to the module's resources at static initialisation.
class ResourceRegistrar {
public:
    explicit ResourceRegistrar(std::span<const StringResource> strings) { moduleResources().addStrings(strings); }
};

}  // namespace zendrik::classlib
