// Private profile functions over the atomic INI store.
#include "platform/base.h"

#include <algorithm>
#include <charconv>
#include <climits>
#include <cstring>

namespace zendrik::base {

std::string profilePath(std::string_view fileName)
{
    if (fileName.find_first_of("\\/") == std::string_view::npos)
        return configDirectory() + "/" + std::string(fileName);
    return resolvePath(fileName).path;
}

UINT profileIntFromString(std::string_view value)
{
    while (!value.empty() && (value.front() == ' ' || value.front() == '\t'))
        value.remove_prefix(1);
    bool negative = false;
    if (!value.empty() && (value.front() == '-' || value.front() == '+')) {
        negative = value.front() == '-';
        value.remove_prefix(1);
    }
    // from_chars takes no sign of its own here, so "+-5" and "--5" stay non-numbers.
    if (value.empty() || value.front() < '0' || value.front() > '9')
        return 0;
    std::uint64_t magnitude = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), magnitude, 10);
    (void)end;
    if (error != std::errc())
        return 0;
    if (negative) {
        if (magnitude > static_cast<std::uint64_t>(INT_MAX) + 1)
            return 0;
        return static_cast<UINT>(0u - static_cast<UINT>(magnitude));
    }
    return magnitude > UINT_MAX ? 0 : static_cast<UINT>(magnitude);
}

}  // namespace zendrik::base

namespace {

using zendrik::base::IniDocument;
using zendrik::base::IniStore;

// Copies strings as a list: each NUL-terminated, one more NUL at the end; a list too long is
// cut and ends with two NULs, the count then being size - 2.
DWORD copyList(const std::vector<std::string>& items, LPSTR buffer, DWORD size)
{
    if (size < 2) {
        if (size == 1)
            buffer[0] = '\0';
        return 0;
    }
    DWORD at = 0;
    for (const std::string& item : items) {
        for (char c : item) {
            if (at + 2 >= size) {
                buffer[at] = '\0';
                buffer[at + 1] = '\0';
                return size - 2;
            }
            buffer[at++] = c;
        }
        if (at + 2 >= size) {
            buffer[at] = '\0';
            buffer[at + 1] = '\0';
            return size - 2;
        }
        buffer[at++] = '\0';
    }
    buffer[at] = '\0';
    return at;
}

DWORD copyString(std::string_view text, LPSTR buffer, DWORD size)
{
    DWORD n = static_cast<DWORD>(std::min<std::size_t>(text.size(), size - 1));
    std::memcpy(buffer, text.data(), n);
    buffer[n] = '\0';
    return n;
}

}  // namespace

DWORD GetPrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR defaultValue, LPSTR buffer, DWORD size,
                               LPCSTR fileName)
{
    if (!buffer || size == 0)
        return 0;
    if (!fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        buffer[0] = '\0';
        return 0;
    }
    // An unreadable file reads as empty.
    IniStore store(zendrik::base::profilePath(fileName));
    if (!section)
        return copyList(store.sectionNames(), buffer, size);
    std::optional<std::string> found;
    if (!key) {
        if (auto names = store.keyNames(section))
            return copyList(*names, buffer, size);
    } else {
        found = store.value(section, key);
    }
    if (found) {
        SetLastError(ERROR_SUCCESS);
        return copyString(*found, buffer, size);
    }
    std::string_view fallback = defaultValue ? defaultValue : "";
    while (!fallback.empty() && fallback.back() == ' ')
        fallback.remove_suffix(1);
    SetLastError(ERROR_FILE_NOT_FOUND);
    return copyString(fallback, buffer, size);
}

UINT GetPrivateProfileIntA(LPCSTR section, LPCSTR key, INT defaultValue, LPCSTR fileName)
{
    if (!section || !key || !fileName)
        return static_cast<UINT>(defaultValue);
    std::optional<std::string> value = IniStore(zendrik::base::profilePath(fileName)).value(section, key);
    if (!value) {
        SetLastError(ERROR_FILE_NOT_FOUND);
        return static_cast<UINT>(defaultValue);
    }
    SetLastError(ERROR_SUCCESS);
    return zendrik::base::profileIntFromString(*value);
}

BOOL WritePrivateProfileStringA(LPCSTR section, LPCSTR key, LPCSTR value, LPCSTR fileName)
{
    if (!section && !key && !value)
        return TRUE;  // a request to flush: nothing is cached
    if (!section || !fileName) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return FALSE;
    }
    IniStore store(zendrik::base::profilePath(fileName));
    bool done = !key ? store.removeSection(section) : !value ? store.removeKey(section, key)
                                                             : store.setValue(section, key, value);
    return done ? TRUE : FALSE;
}
