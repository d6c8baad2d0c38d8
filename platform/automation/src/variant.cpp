// VARIANT life cycle: init, clear, copy. Copies are deep for strings and take a reference on
// objects; by-reference forms stay references unless the caller asks for the indirect copy.
#include "platform/automation.h"
#include "variant_internal.h"

using zendrik::automation::isArrayKind;
using zendrik::automation::isKnownKind;

namespace {

// Reads the value that a by-reference VARIANT points at into a by-value VARIANT, without
// taking ownership (the caller copies it). A reference to a VARIANT is followed once more.
HRESULT dereference(const VARIANT& source, VARIANT& value)
{
    if (!isKnownKind(source.vt))
        return DISP_E_BADVARTYPE;
    if (!(source.vt & VT_BYREF)) {
        value = source;
        return S_OK;
    }
    if (!source.byref)
        return E_INVALIDARG;
    const VARTYPE kind = source.vt & ~VT_BYREF;
    VariantInit(&value);
    value.vt = kind;
    if (isArrayKind(kind)) {
        value.parray = *source.pparray;
        return S_OK;
    }
    switch (kind) {
    case VT_VARIANT:
        // A referenced VARIANT must itself hold a value.
        if (!zendrik::automation::isValueKind(source.pvarVal->vt) && !isArrayKind(source.pvarVal->vt))
            return DISP_E_BADVARTYPE;
        value = *source.pvarVal;
        return S_OK;
    case VT_I1: case VT_UI1: value.bVal = *source.pbVal; break;
    case VT_I2: case VT_UI2: value.iVal = *source.piVal; break;
    case VT_I4: case VT_UI4: case VT_INT: case VT_UINT: case VT_ERROR: value.lVal = *source.plVal; break;
    case VT_I8: case VT_UI8: value.llVal = *source.pllVal; break;
    case VT_R4: value.fltVal = *source.pfltVal; break;
    case VT_R8: value.dblVal = *source.pdblVal; break;
    case VT_DATE: value.date = *source.pdate; break;
    case VT_CY: value.cyVal = *source.pcyVal; break;
    case VT_BOOL: value.boolVal = *source.pboolVal; break;
    case VT_BSTR: value.bstrVal = *source.pbstrVal; break;
    case VT_DISPATCH: value.pdispVal = *source.ppdispVal; break;
    case VT_UNKNOWN: value.punkVal = *source.ppunkVal; break;
    default: return DISP_E_BADVARTYPE;
    }
    return S_OK;
}

// Copies a by-value VARIANT: strings and arrays are duplicated, objects gain a reference.
HRESULT copyValue(VARIANT& destination, const VARIANT& source)
{
    VARIANT copy = source;
    if (source.vt == VT_BSTR && source.bstrVal) {
        copy.bstrVal = SysAllocStringByteLen(reinterpret_cast<LPCSTR>(source.bstrVal),
                                             SysStringByteLen(source.bstrVal));
        if (!copy.bstrVal)
            return E_OUTOFMEMORY;
    } else if (isArrayKind(source.vt)) {
        if (const HRESULT hr = SafeArrayCopy(source.parray, &copy.parray); FAILED(hr))
            return hr;
    } else if ((source.vt == VT_DISPATCH || source.vt == VT_UNKNOWN) && source.punkVal) {
        source.punkVal->AddRef();
    }
    destination = copy;
    return S_OK;
}

}  // namespace

namespace zendrik::automation {
HRESULT dereferenceVariant(const VARIANT& source, VARIANT& value) { return dereference(source, value); }
}  // namespace zendrik::automation

extern "C" {

void VariantInit(VARIANTARG* variant)
{
    if (!variant)
        return;
    variant->vt = VT_EMPTY;
    variant->wReserved1 = variant->wReserved2 = variant->wReserved3 = 0;
    variant->brecVal = {nullptr, nullptr};
}

HRESULT VariantClear(VARIANTARG* variant)
{
    if (!variant)
        return E_INVALIDARG;
    if (!isKnownKind(variant->vt))
        return DISP_E_BADVARTYPE;
    if (variant->vt == VT_BSTR) {
        SysFreeString(variant->bstrVal);
    } else if (isArrayKind(variant->vt)) {
        // A locked array is still being read: the variant keeps it, as the platform does.
        if (const HRESULT hr = SafeArrayDestroy(variant->parray); FAILED(hr))
            return hr;
    }
    else if ((variant->vt == VT_DISPATCH || variant->vt == VT_UNKNOWN) && variant->punkVal)
        variant->punkVal->Release();
    VariantInit(variant);
    return S_OK;
}

HRESULT VariantCopy(VARIANTARG* destination, const VARIANTARG* source)
{
    if (!destination || !source)
        return E_INVALIDARG;
    if (destination == source)
        return S_OK;
    if (!isKnownKind(source->vt))
        return DISP_E_BADVARTYPE;
    if (const HRESULT hr = VariantClear(destination); FAILED(hr))
        return hr;
    if (source->vt & VT_BYREF) {
        *destination = *source;  // the reference itself, not what it points at
        return S_OK;
    }
    return copyValue(*destination, *source);
}

HRESULT VariantCopyInd(VARIANT* destination, const VARIANTARG* source)
{
    if (!destination || !source)
        return E_INVALIDARG;
    if (!isKnownKind(source->vt))
        return DISP_E_BADVARTYPE;
    VARIANT value;
    if (const HRESULT hr = dereference(*source, value); FAILED(hr))
        return hr;
    VARIANT copy;
    VariantInit(&copy);
    if (const HRESULT hr = copyValue(copy, value); FAILED(hr))
        return hr;
    // Cleared only now: source may be destination, or point into it.
    if (const HRESULT hr = VariantClear(destination); FAILED(hr)) {
        VariantClear(&copy);
        return hr;
    }
    *destination = copy;
    return S_OK;
}

}  // extern "C"
