// Automation strings: UTF-16 text with its 32-bit byte length stored just before the text and
// a NUL behind it, so a BSTR can be passed where a plain wide string is expected.
#include "platform/automation.h"
#include "platform/base.h"

#include <cstdlib>
#include <limits>

namespace {

constexpr std::size_t kPrefix = sizeof(std::uint32_t);

// Room for the prefix, `bytes` of text and a wide NUL; null when out of memory or when the
// length cannot be stored in the prefix.
BSTR allocateBytes(const void* source, std::size_t bytes)
{
    if (bytes > std::numeric_limits<std::uint32_t>::max() - kPrefix - sizeof(OLECHAR))
        return nullptr;
    auto* block = static_cast<unsigned char*>(std::malloc(kPrefix + bytes + sizeof(OLECHAR) + 1));
    if (!block)
        return nullptr;
    const auto length = static_cast<std::uint32_t>(bytes);
    std::memcpy(block, &length, kPrefix);
    unsigned char* text = block + kPrefix;
    if (source)
        std::memcpy(text, source, bytes);
    else
        std::memset(text, 0, bytes);
    // Two NUL bytes after an odd byte count too, so the text always ends in a wide NUL.
    text[bytes] = 0;
    text[bytes + 1] = 0;
    text[bytes + 2] = 0;
    return reinterpret_cast<BSTR>(text);
}

std::uint32_t storedBytes(const OLECHAR* text)
{
    std::uint32_t length = 0;
    std::memcpy(&length, reinterpret_cast<const unsigned char*>(text) - kPrefix, kPrefix);
    return length;
}

}  // namespace

extern "C" {

BSTR SysAllocString(const OLECHAR* text)
{
    if (!text)
        return nullptr;
    std::size_t length = 0;
    while (text[length] != 0)
        ++length;
    return allocateBytes(text, length * sizeof(OLECHAR));
}

BSTR SysAllocStringLen(const OLECHAR* text, UINT length)
{
    return allocateBytes(text, std::size_t{length} * sizeof(OLECHAR));
}

BSTR SysAllocStringByteLen(LPCSTR bytes, UINT length)
{
    return allocateBytes(bytes, length);
}

UINT SysStringLen(BSTR text)
{
    return text ? storedBytes(text) / sizeof(OLECHAR) : 0;
}

UINT SysStringByteLen(BSTR text)
{
    return text ? storedBytes(text) : 0;
}

void SysFreeString(BSTR text)
{
    if (text)
        std::free(reinterpret_cast<unsigned char*>(text) - kPrefix);
}

}  // extern "C"

namespace zendrik::automation {

std::u16string_view bstrView(const OLECHAR* text)
{
    if (!text)
        return {};
    return {text, storedBytes(text) / sizeof(OLECHAR)};
}

BSTR ansiToBstr(std::string_view ansi)
{
    if (ansi.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return nullptr;
    // Windows-1252 maps every byte to exactly one UTF-16 unit.
    BSTR result = SysAllocStringLen(nullptr, static_cast<UINT>(ansi.size()));
    if (!result || ansi.empty())
        return result;
    const int written = MultiByteToWideChar(CP_ACP, 0, ansi.data(), static_cast<int>(ansi.size()),
                                            result, static_cast<int>(ansi.size()));
    if (written != static_cast<int>(ansi.size())) {
        SysFreeString(result);
        return nullptr;
    }
    return result;
}

std::string bstrToAnsi(const OLECHAR* text)
{
    const std::u16string_view view = bstrView(text);
    if (view.empty())
        return {};
    std::string result(view.size(), '\0');
    const int written = WideCharToMultiByte(CP_ACP, 0, view.data(), static_cast<int>(view.size()),
                                            result.data(), static_cast<int>(result.size()), nullptr,
                                            nullptr);
    result.resize(written > 0 ? static_cast<std::size_t>(written) : 0);
    return result;
}

}  // namespace zendrik::automation
