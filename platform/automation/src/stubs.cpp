// Entry points not yet filled in; each answers E_NOTIMPL until its implementation lands.
#include "platform/automation.h"

extern "C" {
BSTR SysAllocString(const OLECHAR*) { return nullptr; }
BSTR SysAllocStringLen(const OLECHAR*, UINT) { return nullptr; }
BSTR SysAllocStringByteLen(LPCSTR, UINT) { return nullptr; }
UINT SysStringLen(BSTR) { return 0; }
UINT SysStringByteLen(BSTR) { return 0; }
void SysFreeString(BSTR) {}
void VariantInit(VARIANTARG* v) { if (v) v->vt = VT_EMPTY; }
HRESULT VariantClear(VARIANTARG*) { return E_NOTIMPL; }
HRESULT VariantCopy(VARIANTARG*, const VARIANTARG*) { return E_NOTIMPL; }
HRESULT VariantCopyInd(VARIANT*, const VARIANTARG*) { return E_NOTIMPL; }
HRESULT VariantChangeType(VARIANTARG*, const VARIANTARG*, USHORT, VARTYPE) { return E_NOTIMPL; }
HRESULT CLSIDFromProgID(LPCOLESTR, LPCLSID) { return E_NOTIMPL; }
HRESULT CLSIDFromString(LPCOLESTR, LPCLSID) { return E_NOTIMPL; }
int StringFromGUID2(REFGUID, LPOLESTR, int) { return 0; }
HRESULT CoInitialize(LPVOID) { return S_OK; }
HRESULT CoInitializeEx(LPVOID, DWORD) { return S_OK; }
void CoUninitialize() {}
HRESULT CoGetClassObject(REFCLSID, DWORD, LPVOID, REFIID, LPVOID*) { return E_NOTIMPL; }
HRESULT CoCreateInstance(REFCLSID, LPUNKNOWN, DWORD, REFIID, LPVOID*) { return E_NOTIMPL; }
void CoFreeUnusedLibraries() {}
}
