// GUID text in the registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}".
#include "platform/automation.h"

#include <charconv>

namespace zendrik::automation {

namespace {

constexpr std::size_t kGuidTextLength = 38;  // with braces, without NUL

void putHex(std::string& text, std::uint64_t value, int digits)
{
    static constexpr char kDigits[] = "0123456789ABCDEF";
    for (int shift = (digits - 1) * 4; shift >= 0; shift -= 4)
        text.push_back(kDigits[(value >> shift) & 0xF]);
}

bool readHex(std::string_view text, std::size_t offset, int digits, std::uint64_t& value)
{
    const char* first = text.data() + offset;
    const char* last = first + digits;
    for (const char* p = first; p != last; ++p) {
        const bool hex = (*p >= '0' && *p <= '9') || (*p >= 'a' && *p <= 'f') || (*p >= 'A' && *p <= 'F');
        if (!hex)
            return false;
    }
    return std::from_chars(first, last, value, 16).ptr == last;
}

}  // namespace

std::string guidToString(REFGUID guid)
{
    std::string text;
    text.reserve(kGuidTextLength);
    text.push_back('{');
    putHex(text, guid.Data1, 8);
    text.push_back('-');
    putHex(text, guid.Data2, 4);
    text.push_back('-');
    putHex(text, guid.Data3, 4);
    text.push_back('-');
    putHex(text, guid.Data4[0], 2);
    putHex(text, guid.Data4[1], 2);
    text.push_back('-');
    for (int i = 2; i < 8; ++i)
        putHex(text, guid.Data4[i], 2);
    text.push_back('}');
    return text;
}

std::optional<GUID> parseGuid(std::string_view text)
{
    if (text.size() != kGuidTextLength || text.front() != '{' || text.back() != '}' ||
        text[9] != '-' || text[14] != '-' || text[19] != '-' || text[24] != '-')
        return std::nullopt;
    GUID guid{};
    std::uint64_t value = 0;
    if (!readHex(text, 1, 8, value))
        return std::nullopt;
    guid.Data1 = static_cast<std::uint32_t>(value);
    if (!readHex(text, 10, 4, value))
        return std::nullopt;
    guid.Data2 = static_cast<std::uint16_t>(value);
    if (!readHex(text, 15, 4, value))
        return std::nullopt;
    guid.Data3 = static_cast<std::uint16_t>(value);
    static constexpr std::size_t kByteOffsets[8] = {20, 22, 25, 27, 29, 31, 33, 35};
    for (int i = 0; i < 8; ++i) {
        if (!readHex(text, kByteOffsets[i], 2, value))
            return std::nullopt;
        guid.Data4[i] = static_cast<std::uint8_t>(value);
    }
    return guid;
}

}  // namespace zendrik::automation

extern "C" {

HRESULT CLSIDFromString(LPCOLESTR text, LPCLSID clsid)
{
    if (!clsid)
        return E_INVALIDARG;
    *clsid = CLSID_NULL;
    if (!text)
        return S_OK;  // a null text names the null class
    std::string ascii;
    for (const OLECHAR* p = text; *p && ascii.size() <= zendrik::automation::kGuidTextLength; ++p)
        ascii.push_back(*p < 0x80 ? static_cast<char>(*p) : '?');
    const std::optional<GUID> guid = zendrik::automation::parseGuid(ascii);
    if (!guid)
        return CO_E_CLASSSTRING;
    *clsid = *guid;
    return S_OK;
}

int StringFromGUID2(REFGUID guid, LPOLESTR buffer, int capacity)
{
    const std::string text = zendrik::automation::guidToString(guid);
    if (!buffer || capacity < static_cast<int>(text.size()) + 1)
        return 0;
    for (std::size_t i = 0; i < text.size(); ++i)
        buffer[i] = static_cast<OLECHAR>(text[i]);
    buffer[text.size()] = 0;
    return static_cast<int>(text.size()) + 1;
}

}  // extern "C"
