// Late-bound calls in one foreign call each, for hosts that pay for every foreign argument
// and every structure they build (a ctypes client).
#include "platform/automation.h"

#include <cstring>

HRESULT DispatchCallWithoutArguments(IDispatch* object, DISPID member, VARIANT* result, EXCEPINFO* exception)
{
    if (!object)
        return E_POINTER;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none,
                          result, exception, nullptr);
}

namespace {

std::uint64_t textLength(const VARIANT& argument)
{
    return reinterpret_cast<std::uintptr_t>(argument.brecVal.pRecInfo);
}

// Turns the text arguments into BSTRs, kept in `made` as well: they are ours to free
// whatever the member does with its argument slots.
HRESULT makeTexts(VARIANT* arguments, UINT count, const OLECHAR* texts, BSTR* made)
{
    for (UINT i = 0; i < count; ++i) {
        VARIANT& argument = arguments[i];
        if (argument.vt != VT_LPWSTR)
            continue;
        const std::uint64_t length = textLength(argument);
        if (length > 0xFFFFFFFFu / sizeof(OLECHAR) || (!texts && length))
            return E_INVALIDARG;
        made[i] = SysAllocStringLen(texts ? texts + argument.ullVal : nullptr, static_cast<UINT>(length));
        if (!made[i])
            return E_OUTOFMEMORY;
        argument.vt = VT_BSTR;
        argument.brecVal.pRecInfo = nullptr;
        argument.bstrVal = made[i];
    }
    return S_OK;
}

void freeTexts(VARIANT* arguments, UINT count, BSTR* made)
{
    for (UINT i = 0; i < count; ++i) {
        if (!made[i])
            continue;
        SysFreeString(made[i]);
        VariantInit(&arguments[i]);
        arguments[i].llVal = 0;
    }
}

void copyOutText(DISPATCHFRAME& frame)
{
    VARIANT& result = frame.result;
    if (result.vt != VT_BSTR || !frame.text)
        return;
    const UINT length = SysStringLen(result.bstrVal);
    if (length > frame.textCapacity)
        return;
    if (length)
        std::memcpy(frame.text, result.bstrVal, std::size_t{length} * sizeof(OLECHAR));
    SysFreeString(result.bstrVal);
    result.vt = VT_LPWSTR;
    result.ullVal = length;
}

}  // namespace

HRESULT DispatchCall(IDispatch* object, DISPID member, WORD flags, UINT count, const OLECHAR* texts,
                     DISPATCHFRAME* frame)
{
    if (!object || !frame)
        return E_POINTER;
    if (count > DISPATCHFRAME_ARGUMENTS)
        return E_INVALIDARG;
    VariantInit(&frame->result);
    std::memset(&frame->exception, 0, sizeof frame->exception);
    frame->argumentError = 0xFFFFFFFFu;
    BSTR made[DISPATCHFRAME_ARGUMENTS] = {};
    HRESULT hr = makeTexts(frame->arguments, count, texts, made);
    if (FAILED(hr)) {
        freeTexts(frame->arguments, count, made);
        return hr;
    }
    DISPID named = DISPID_PROPERTYPUT;
    const bool put = (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) != 0;
    DISPPARAMS params{count ? frame->arguments : nullptr, put ? &named : nullptr, count, put ? 1u : 0u};
    hr = object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, put ? nullptr : &frame->result,
                        &frame->exception, &frame->argumentError);
    freeTexts(frame->arguments, count, made);
    if (SUCCEEDED(hr))
        copyOutText(*frame);
    return hr;
}
