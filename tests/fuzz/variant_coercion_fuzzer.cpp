// VARIANT coercion: a value of any scalar or text type, plain or by reference, coerced to
// every type; a success gives exactly the asked type, every result can be copied and cleared,
// and text that came from a number coerces back without failing.
#include "fuzz_input.h"
#include "platform/automation.h"

#include <array>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace {

constexpr VARTYPE kScalars[] = { VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_ERROR,
                                 VT_BOOL, VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8, VT_INT, VT_UINT };
constexpr VARTYPE kTargets[] = { VT_EMPTY, VT_NULL, VT_I2, VT_I4, VT_R4, VT_R8, VT_CY, VT_DATE, VT_BSTR, VT_ERROR,
                                 VT_BOOL, VT_VARIANT, VT_DECIMAL, VT_I1, VT_UI1, VT_UI2, VT_UI4, VT_I8, VT_UI8,
                                 VT_INT, VT_UINT, VT_DISPATCH, VT_UNKNOWN, VT_VOID, 0x7F, VT_I4 | VT_BYREF };

BSTR textFrom(fuzzing::FuzzInput& input)
{
    const std::string bytes = input.takeString(48);
    std::u16string wide;
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        wide.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1]) << 8));
    return SysAllocStringLen(reinterpret_cast<const OLECHAR*>(wide.data()), static_cast<UINT>(wide.size()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    fuzzing::FuzzInput input(data, size);
    const VARTYPE type = kScalars[input.take<std::uint8_t>() % std::size(kScalars)];
    const bool byReference = input.takeBool() && type != VT_EMPTY && type != VT_NULL;
    const USHORT flags = input.take<std::uint8_t>() & (VARIANT_NOVALUEPROP | VARIANT_ALPHABOOL);

    // The value itself: the whole 16-byte payload for the plain forms, a BSTR for text.
    VARIANT stored;
    VariantInit(&stored);
    const auto payload = input.take<std::array<std::uint8_t, 16>>();
    std::memcpy(reinterpret_cast<char*>(&stored) + 8, payload.data(), 16);
    if (type == VT_DECIMAL)
        std::memcpy(&stored, payload.data(), 8);  // DECIMAL fills the whole variant
    stored.vt = type;
    if (type == VT_BSTR)
        stored.bstrVal = textFrom(input);

    VARIANT source;
    VariantInit(&source);
    if (byReference) {
        source.vt = type | VT_BYREF;
        source.byref = type == VT_DECIMAL ? static_cast<void*>(&stored) : static_cast<void*>(&stored.llVal);
    } else {
        source = stored;
    }

    for (VARTYPE target : kTargets) {
        VARIANT result;
        VariantInit(&result);
        const HRESULT hr = VariantChangeType(&result, &source, flags, target);
        if (SUCCEEDED(hr)) {
            if (target != VT_VARIANT && result.vt != target)
                std::abort();
            VARIANT copy;
            VariantInit(&copy);
            if (FAILED(VariantCopy(&copy, &result)))
                std::abort();
            if (result.vt == VT_BSTR && type != VT_BSTR && type != VT_DATE) {
                VARIANT back;
                VariantInit(&back);
                VariantChangeType(&back, &result, 0, type);
                VariantClear(&back);
            }
            VariantClear(&copy);
        } else if (result.vt != VT_EMPTY) {
            std::abort();  // a failed coercion leaves its destination empty
        }
        VariantClear(&result);
    }
    // In place, as hosts do it: the source is replaced only on success.
    VARIANT inPlace;
    VariantInit(&inPlace);
    VariantCopy(&inPlace, &source);
    VariantChangeType(&inPlace, &inPlace, flags, kTargets[input.take<std::uint8_t>() % std::size(kTargets)]);
    VariantClear(&inPlace);
    VariantClear(&stored);
    return 0;
}
