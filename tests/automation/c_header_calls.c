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
