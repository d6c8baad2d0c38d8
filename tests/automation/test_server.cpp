// A small in-process server for the client runtime and the Python client: one class, the
// test object, with the three exports an in-process server offers.
#include "platform/base.h"
#include "test_object.h"

namespace {
automation_test::TestFactory g_factory;
}

extern "C" {

__attribute__((visibility("default"))) HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid,
                                                                  LPVOID* object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!IsEqualCLSID(clsid, automation_test::CLSID_TestObject))
        return CLASS_E_CLASSNOTAVAILABLE;
    return g_factory.QueryInterface(riid, object);
}

__attribute__((visibility("default"))) HRESULT DllCanUnloadNow()
{
    return automation_test::moduleCount() == 0 ? S_OK : S_FALSE;
}

__attribute__((visibility("default"))) HRESULT DllRegisterServer()
{
    const zendrik::automation::ClassRegistration registration{
        automation_test::CLSID_TestObject, automation_test::kTestProgId, "Zendrik test object",
        zendrik::base::moduleFilePath(reinterpret_cast<const void*>(&DllRegisterServer))};
    return zendrik::automation::registerClass(registration);
}

}  // extern "C"
