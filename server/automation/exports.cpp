// The library's only exports. Each entry already runs with the library's own class-library
// state (the state is per module); the state guard keeps the entry points' customary shape.
#include "classlib/classlib.h"

#define ZENDRIK_EXPORT extern "C" __attribute__((visibility("default")))

ZENDRIK_EXPORT HRESULT DllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object)
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllGetClassObject(clsid, riid, object);
}

ZENDRIK_EXPORT HRESULT DllCanUnloadNow()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    return AfxDllCanUnloadNow();
}

// Registration trouble is not reported: the answer is S_OK whatever the store said.
ZENDRIK_EXPORT HRESULT DllRegisterServer()
{
    AFX_MANAGE_STATE(AfxGetStaticModuleState());
    COleObjectFactory::UpdateRegistryAll(TRUE);
    return S_OK;
}
