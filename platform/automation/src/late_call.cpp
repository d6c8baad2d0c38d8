#include "platform/automation.h"

HRESULT DispatchCallWithoutArguments(IDispatch* object, DISPID member, VARIANT* result, EXCEPINFO* exception)
{
    if (!object)
        return E_POINTER;
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    return object->Invoke(member, IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none,
                          result, exception, nullptr);
}
