// Shared by copy, clear and coercion: which VARTYPE values this layer knows, and reading
// through a by-reference VARIANT.
#pragma once

#include "platform/automation.h"

namespace zendrik::automation {

// A plain kind that a VARIANT may hold by value (no VT_BYREF, no VT_ARRAY).
constexpr bool isValueKind(VARTYPE type)
{
    switch (type) {
    case VT_EMPTY: case VT_NULL: case VT_I2: case VT_I4: case VT_R4: case VT_R8: case VT_CY:
    case VT_DATE: case VT_BSTR: case VT_DISPATCH: case VT_ERROR: case VT_BOOL: case VT_UNKNOWN:
    case VT_I1: case VT_UI1: case VT_UI2: case VT_UI4: case VT_I8: case VT_UI8: case VT_INT:
    case VT_UINT:
        return true;
    default:
        return false;
    }
}

// The one array kind a VARIANT holds here: bytes by value (VT_ARRAY | VT_UI1), the form in
// which binary data crosses the automation boundary. Other arrays stay DISP_E_BADVARTYPE.
constexpr bool isArrayKind(VARTYPE type)
{
    return type == (VT_ARRAY | VT_UI1);
}

// A kind that a VARIANT may reference with VT_BYREF: the value kinds except EMPTY and NULL,
// plus VT_VARIANT.
constexpr bool isReferenceKind(VARTYPE type)
{
    return type == VT_VARIANT || isArrayKind(type) ||
           (isValueKind(type) && type != VT_EMPTY && type != VT_NULL);
}

constexpr bool isKnownKind(VARTYPE type)
{
    return (type & VT_BYREF) ? isReferenceKind(type & ~VT_BYREF) : isValueKind(type) || isArrayKind(type);
}

// The value a VARIANT holds, read through VT_BYREF (one level, plus the VARIANT a
// VT_BYREF | VT_VARIANT points at) into `value`, which does not own it: copy it to keep it.
// E_INVALIDARG for a null reference, DISP_E_BADVARTYPE for an unknown kind.
HRESULT dereferenceVariant(const VARIANT& source, VARIANT& value);

}  // namespace zendrik::automation
