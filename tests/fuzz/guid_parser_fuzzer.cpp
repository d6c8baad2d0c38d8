// The GUID parser: any text either fails or names a GUID whose canonical spelling parses back
// to it and equals the text up to the case of its hex digits; CLSIDFromString agrees.
#include "fuzz_input.h"
#include "platform/automation.h"

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<GUID> guid = zendrik::automation::parseGuid(text);
    if (guid) {
        const std::string canonical = zendrik::automation::guidToString(*guid);
        const auto back = zendrik::automation::parseGuid(canonical);
        if (!back || !(*back == *guid) || canonical.size() != text.size())
            std::abort();
        for (std::size_t i = 0; i < text.size(); ++i) {
            const char c = text[i] >= 'a' && text[i] <= 'f' ? static_cast<char>(text[i] - 'a' + 'A') : text[i];
            if (c != canonical[i])
                std::abort();
        }
    }
    // The C entry point over the same text widened to UTF-16, stopping at its first NUL.
    std::u16string wide;
    for (unsigned char c : text)
        wide.push_back(c);
    CLSID clsid {};
    const HRESULT hr = CLSIDFromString(reinterpret_cast<LPCOLESTR>(wide.c_str()), &clsid);
    if (SUCCEEDED(hr) && text.find('\0') == std::string_view::npos && guid && !(clsid == *guid))
        std::abort();
    return 0;
}
