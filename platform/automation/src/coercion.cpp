// VariantChangeType: the automation coercions between the kinds a script can pass and the
// kinds a member declares. By-reference sources are read through; an object gives the value
// of its default member (DISPID_VALUE), fetched with a property get.
#include "number.h"
#include "platform/automation.h"
#include "variant_internal.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace zendrik::automation {

namespace {

bool isNumericKind(VARTYPE type)
{
    switch (type) {
    case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
    case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
    case VT_R4: case VT_R8:
        return true;
    default:
        return false;
    }
}

// The number a by-value source stands for, or DISP_E_TYPEMISMATCH.
HRESULT numberOf(const VARIANT& value, Number& out)
{
    switch (value.vt) {
    case VT_EMPTY: out = Number::ofSigned(0); return S_OK;
    case VT_BOOL: out = Number::ofSigned(value.boolVal ? -1 : 0); return S_OK;
    case VT_I1: out = Number::ofSigned(static_cast<signed char>(value.cVal)); return S_OK;
    case VT_I2: out = Number::ofSigned(value.iVal); return S_OK;
    case VT_I4: out = Number::ofSigned(value.lVal); return S_OK;
    case VT_INT: out = Number::ofSigned(value.intVal); return S_OK;
    case VT_I8: out = Number::ofSigned(value.llVal); return S_OK;
    case VT_UI1: out = Number::ofUnsigned(value.bVal); return S_OK;
    case VT_UI2: out = Number::ofUnsigned(value.uiVal); return S_OK;
    case VT_UI4: out = Number::ofUnsigned(value.ulVal); return S_OK;
    case VT_UINT: out = Number::ofUnsigned(value.uintVal); return S_OK;
    case VT_UI8: out = Number::ofUnsigned(value.ullVal); return S_OK;
    case VT_R4: out = Number::ofReal(value.fltVal); return S_OK;
    case VT_R8: out = Number::ofReal(value.dblVal); return S_OK;
    case VT_DATE: out = Number::ofReal(value.date); return S_OK;
    case VT_CY: out = Number::ofReal(static_cast<double>(value.cyVal.int64) / 10000.0); return S_OK;
    case VT_BSTR: return parseNumber(bstrView(value.bstrVal), out);
    default: return DISP_E_TYPEMISMATCH;
    }
}

HRESULT storeText(const std::string& ascii, VARIANT& result)
{
    std::u16string wide(ascii.begin(), ascii.end());
    result.bstrVal = SysAllocStringLen(wide.data(), static_cast<UINT>(wide.size()));
    if (!result.bstrVal)
        return E_OUTOFMEMORY;
    result.vt = VT_BSTR;
    return S_OK;
}

HRESULT toText(const VARIANT& value, USHORT flags, VARIANT& result)
{
    if (value.vt == VT_EMPTY)
        return storeText({}, result);
    if (value.vt == VT_BOOL) {
        if (flags & VARIANT_ALPHABOOL)
            return storeText(value.boolVal ? "True" : "False", result);
        return storeText(value.boolVal ? "-1" : "0", result);
    }
    if (!isNumericKind(value.vt) && value.vt != VT_CY)
        return DISP_E_TYPEMISMATCH;
    Number number;
    if (const HRESULT hr = numberOf(value, number); FAILED(hr))
        return hr;
    return storeText(formatNumber(number, value.vt == VT_R4 ? 7 : 15), result);
}

HRESULT toBoolean(const VARIANT& value, VARIANT& result)
{
    bool truth = false;
    if (value.vt == VT_BSTR && parseBooleanWord(bstrView(value.bstrVal), truth)) {
        // "True" / "False" as words
    } else {
        if (value.vt != VT_EMPTY && value.vt != VT_BSTR && value.vt != VT_CY &&
            value.vt != VT_DATE && !isNumericKind(value.vt))
            return DISP_E_TYPEMISMATCH;
        Number number;
        if (const HRESULT hr = numberOf(value, number); FAILED(hr))
            return hr;
        truth = isNonZero(number);
    }
    result.vt = VT_BOOL;
    result.boolVal = truth ? VARIANT_TRUE : VARIANT_FALSE;
    return S_OK;
}

HRESULT toNumber(const VARIANT& value, VARTYPE type, VARIANT& result)
{
    Number number;
    if (const HRESULT hr = numberOf(value, number); FAILED(hr))
        return hr;
    std::int64_t s = 0;
    std::uint64_t u = 0;
    HRESULT hr = S_OK;
    switch (type) {
    case VT_I1: hr = toSigned(number, 8, s); result.cVal = static_cast<CHAR>(s); break;
    case VT_I2: hr = toSigned(number, 16, s); result.iVal = static_cast<SHORT>(s); break;
    case VT_I4: hr = toSigned(number, 32, s); result.lVal = static_cast<LONG>(s); break;
    case VT_INT: hr = toSigned(number, 32, s); result.intVal = static_cast<INT>(s); break;
    case VT_I8: hr = toSigned(number, 64, s); result.llVal = s; break;
    case VT_UI1: hr = toUnsigned(number, 8, u); result.bVal = static_cast<BYTE>(u); break;
    case VT_UI2: hr = toUnsigned(number, 16, u); result.uiVal = static_cast<USHORT>(u); break;
    case VT_UI4: hr = toUnsigned(number, 32, u); result.ulVal = static_cast<ULONG>(u); break;
    case VT_UINT: hr = toUnsigned(number, 32, u); result.uintVal = static_cast<UINT>(u); break;
    case VT_UI8: hr = toUnsigned(number, 64, u); result.ullVal = u; break;
    case VT_R8: result.dblVal = toDouble(number); break;
    case VT_R4: {
        const double d = toDouble(number);
        if (std::isfinite(d) && std::fabs(d) > std::numeric_limits<float>::max())
            hr = DISP_E_OVERFLOW;
        result.fltVal = static_cast<float>(d);
        break;
    }
    default: return DISP_E_TYPEMISMATCH;
    }
    if (FAILED(hr))
        return hr;
    result.vt = type;
    return S_OK;
}

HRESULT convert(const VARIANT& value, USHORT flags, VARTYPE type, VARIANT& result);

// The same object seen through IUnknown or IDispatch; a null object stays null.
HRESULT queryObject(IUnknown* object, VARTYPE type, VARIANT& result)
{
    IUnknown* interface = nullptr;
    if (object &&
        FAILED(object->QueryInterface(type == VT_DISPATCH ? IID_IDispatch : IID_IUnknown,
                                      reinterpret_cast<void**>(&interface))))
        return DISP_E_TYPEMISMATCH;
    result.vt = type;
    result.punkVal = interface;
    return S_OK;
}

// An object's default value, fetched with a property get on DISPID_VALUE and converted in turn
// (not followed further if it is an object again).
HRESULT fromObjectValue(IDispatch* object, USHORT flags, VARTYPE type, VARIANT& result)
{
    if (!object || (flags & VARIANT_NOVALUEPROP))
        return DISP_E_TYPEMISMATCH;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT fetched;
    VariantInit(&fetched);
    if (FAILED(object->Invoke(DISPID_VALUE, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_PROPERTYGET,
                              &none, &fetched, nullptr, nullptr))) {
        VariantClear(&fetched);
        return DISP_E_TYPEMISMATCH;
    }
    VARIANT value;
    HRESULT hr = dereferenceVariant(fetched, value);
    if (SUCCEEDED(hr))
        hr = convert(value, flags | VARIANT_NOVALUEPROP, type, result);
    VariantClear(&fetched);
    return hr;
}

constexpr VARTYPE kByteArray = VT_ARRAY | VT_UI1;

// Text and bytes convert into each other as the platform's vector conversions do: the BSTR's
// bytes, two per character, become the array's elements and back, unchanged.
HRESULT textToBytes(BSTR text, VARIANT& result)
{
    const UINT bytes = SysStringByteLen(text);
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, bytes);
    if (!array)
        return E_OUTOFMEMORY;
    if (bytes)
        std::memcpy(array->pvData, text, bytes);
    result.vt = kByteArray;
    result.parray = array;
    return S_OK;
}

HRESULT bytesToText(SAFEARRAY* array, VARIANT& result)
{
    if (!array) {
        result.vt = VT_BSTR;
        result.bstrVal = nullptr;
        return S_OK;
    }
    if (array->cDims != 1 || array->cbElements != 1)
        return DISP_E_TYPEMISMATCH;
    const ULONG bytes = array->rgsabound[0].cElements;
    result.bstrVal = SysAllocStringByteLen(static_cast<LPCSTR>(array->pvData), bytes);
    if (!result.bstrVal && bytes)
        return E_OUTOFMEMORY;
    result.vt = VT_BSTR;
    return S_OK;
}

HRESULT convert(const VARIANT& value, USHORT flags, VARTYPE type, VARIANT& result)
{
    if (type == VT_VARIANT || value.vt == type)
        return VariantCopy(&result, &value);
    if (type == kByteArray)
        return value.vt == VT_BSTR ? textToBytes(value.bstrVal, result) : DISP_E_TYPEMISMATCH;
    if (isArrayKind(value.vt))
        return value.vt == kByteArray && type == VT_BSTR ? bytesToText(value.parray, result)
                                                           : DISP_E_TYPEMISMATCH;
    if ((value.vt == VT_DISPATCH && type == VT_UNKNOWN) || (value.vt == VT_UNKNOWN && type == VT_DISPATCH))
        return queryObject(value.punkVal, type, result);
    if (value.vt == VT_DISPATCH && type != VT_DISPATCH)
        return fromObjectValue(value.pdispVal, flags, type, result);
    if (value.vt == VT_NULL || value.vt == VT_ERROR || value.vt == VT_UNKNOWN)
        return DISP_E_TYPEMISMATCH;
    if (type == VT_BSTR)
        return toText(value, flags, result);
    if (type == VT_BOOL)
        return toBoolean(value, result);
    if (isNumericKind(type))
        return toNumber(value, type, result);
    return DISP_E_TYPEMISMATCH;
}

bool isTargetKind(VARTYPE type)
{
    return type == VT_VARIANT || type == kByteArray || isValueKind(type);
}

}  // namespace

}  // namespace zendrik::automation

extern "C" HRESULT VariantChangeType(VARIANTARG* destination, const VARIANTARG* source,
                                     USHORT flags, VARTYPE type)
{
    using namespace zendrik::automation;
    if (!destination || !source)
        return E_INVALIDARG;
    if (!isTargetKind(type))
        return DISP_E_BADVARTYPE;
    VARIANT value;
    if (const HRESULT hr = dereferenceVariant(*source, value); FAILED(hr))
        return hr;
    VARIANT result;
    VariantInit(&result);
    if (const HRESULT hr = convert(value, flags, type, result); FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    // Cleared only now: the source may be the destination or be referenced from it.
    if (const HRESULT hr = VariantClear(destination); FAILED(hr)) {
        VariantClear(&result);
        return hr;
    }
    *destination = result;
    return S_OK;
}
