/* The installed C header, compiled as C: the test calls these against a real object, so the
 * header's layouts and vtable order are checked against the server's. */
#include "zendrik/automation.h"

_Static_assert(sizeof(DISPPARAMS) == 24 && offsetof(DISPPARAMS, cArgs) == 16, "DISPPARAMS layout");
_Static_assert(sizeof(EXCEPINFO) == 64 && offsetof(EXCEPINFO, scode) == 56, "EXCEPINFO layout");
_Static_assert(sizeof(GUID) == 16, "GUID layout");

/* Calls the member `name` with one 32-bit integer through the C vtable; the result's type and
 * value go to *type and *value. */
HRESULT c_header_call_with_integer(IDispatch* object, const OLECHAR* name, LONG argument, VARTYPE* type, LONG* value)
{
    const IID null = ZENDRIK_IID_NULL;
    LPOLESTR names[1] = {(LPOLESTR)name};
    DISPID id = 0;
    HRESULT hr = object->lpVtbl->GetIDsOfNames(object, &null, names, 1, LOCALE_USER_DEFAULT, &id);
    if (FAILED(hr))
        return hr;
    VARIANT arg;
    VariantInit(&arg);
    arg.vt = VT_I4;
    arg.u.lVal = argument;
    DISPPARAMS params = {&arg, NULL, 1, 0};
    VARIANT result;
    VariantInit(&result);
    hr = object->lpVtbl->Invoke(object, id, &null, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result, NULL, NULL);
    *type = result.vt;
    *value = result.u.lVal;
    VariantClear(&result);
    return hr;
}

/* A BSTR made and measured through the header's declarations. */
UINT c_header_bstr_length(const OLECHAR* text)
{
    BSTR copy = SysAllocString(text);
    const UINT length = SysStringLen(copy);
    SysFreeString(copy);
    return length;
}

/* A byte array made, filled, measured and released through the header: the sum of its
 * bytes, or -1 when a call or a layout disagrees. */
LONG c_header_byte_array_sum(const BYTE* bytes, ULONG count)
{
    VARIANT holder;
    VariantInit(&holder);
    holder.vt = VT_ARRAY | VT_UI1;
    holder.u.parray = SafeArrayCreateVector(VT_UI1, 0, count);
    if (!holder.u.parray)
        return -1;
    BYTE* data = NULL;
    if (FAILED(SafeArrayAccessData(holder.u.parray, (void**)&data)))
        return -1;
    for (ULONG i = 0; i < count; ++i)
        data[i] = bytes[i];
    SafeArrayUnaccessData(holder.u.parray);
    LONG lower = -1, upper = -1;
    SafeArrayGetLBound(holder.u.parray, 1, &lower);
    SafeArrayGetUBound(holder.u.parray, 1, &upper);
    if (lower != 0 || upper != (LONG)count - 1 || holder.u.parray->rgsabound[0].cElements != count)
        return -1;
    LONG sum = 0;
    for (ULONG i = 0; i < count; ++i)
        sum += ((const BYTE*)holder.u.parray->pvData)[i];
    return SUCCEEDED(VariantClear(&holder)) ? sum : -1;
}
