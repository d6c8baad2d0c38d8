// Positional arguments of an Invoke call, coerced to the member's declared kinds.
#include "platform/automation.h"
#include "variant_internal.h"

namespace zendrik::automation {

HRESULT getArgument(const DISPPARAMS& params, UINT position, VARTYPE type, VARIANT& out,
                    UINT* argErr)
{
    VariantInit(&out);
    if (params.cNamedArgs > params.cArgs || (params.cArgs > 0 && !params.rgvarg))
        return E_INVALIDARG;
    if (position >= params.cArgs - params.cNamedArgs)
        return DISP_E_PARAMNOTFOUND;
    const UINT index = params.cArgs - 1 - position;
    const VARIANT& argument = params.rgvarg[index];
    HRESULT hr = S_OK;
    VARIANT value;
    hr = dereferenceVariant(argument, value);
    if (SUCCEEDED(hr) && value.vt == VT_ERROR && value.scode == DISP_E_PARAMNOTFOUND &&
        type != VT_VARIANT && type != VT_ERROR)
        hr = DISP_E_PARAMNOTOPTIONAL;
    if (SUCCEEDED(hr))
        hr = VariantChangeType(&out, &argument, 0, type);
    if (FAILED(hr) && argErr)
        *argErr = index;
    return hr;
}

}  // namespace zendrik::automation
