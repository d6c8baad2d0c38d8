#include "classlib/olefactory.h"

#include "module_state.h"

#include "platform/base.h"

#include <climits>
#include <cstdlib>
#include <mutex>
#include <new>

using zendrik::classlib::moduleState;

IMPLEMENT_DYNAMIC(COleObjectFactory, CCmdTarget)

BEGIN_INTERFACE_MAP(COleObjectFactory, CCmdTarget)
    INTERFACE_PART(COleObjectFactory, IID_IClassFactory, ClassFactory)
END_INTERFACE_MAP()

COleObjectFactory::COleObjectFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, BOOL multiInstance, LPCTSTR progId)
    : m_clsid(clsid), m_pRuntimeClass(runtimeClass), m_bMultiInstance(multiInstance), m_lpszProgID(progId)
{
    auto& state = moduleState();
    std::lock_guard lock(state.factoryMutex);
    COleObjectFactory** link = &state.firstFactory;
    while (*link)
        link = &(*link)->m_pNextFactory;
    *link = this;  // at the end: the list keeps the order of construction
}

COleObjectFactory::~COleObjectFactory()
{
    auto& state = moduleState();
    std::lock_guard lock(state.factoryMutex);
    for (COleObjectFactory** link = &state.firstFactory; *link; link = &(*link)->m_pNextFactory) {
        if (*link == this) {
            *link = m_pNextFactory;
            break;
        }
    }
}

COleObjectFactory* PASCAL COleObjectFactory::GetFirstFactory() { return moduleState().firstFactory; }

BOOL COleObjectFactory::Register()
{
    m_bRegistered = TRUE;
    return TRUE;
}

void COleObjectFactory::Revoke() { m_bRegistered = FALSE; }

BOOL PASCAL COleObjectFactory::RegisterAll()
{
    BOOL all = TRUE;
    for (COleObjectFactory* factory = GetFirstFactory(); factory; factory = factory->m_pNextFactory)
        all = factory->Register() && all;
    return all;
}

void PASCAL COleObjectFactory::RevokeAll()
{
    for (COleObjectFactory* factory = GetFirstFactory(); factory; factory = factory->m_pNextFactory)
        factory->Revoke();
}

namespace {

// The module's file by its real path: the registry must name the library itself, not a link
// or a relative path that only the loading process could resolve.
std::string modulePath()
{
    return zendrik::base::resolvedPath(zendrik::base::moduleFilePath(zendrik::classlib::moduleAnchor()));
}

}  // namespace

BOOL COleObjectFactory::UpdateRegistry(BOOL bRegister)
{
    try {
        if (!bRegister)
            return SUCCEEDED(zendrik::automation::unregisterClass(m_clsid));
        if (!m_lpszProgID)
            return FALSE;
        zendrik::automation::ClassRegistration registration{m_clsid, m_lpszProgID, m_lpszProgID, modulePath()};
        return SUCCEEDED(zendrik::automation::registerClass(registration));
    } catch (const std::bad_alloc&) {
        return FALSE;
    }
}

BOOL PASCAL COleObjectFactory::UpdateRegistryAll(BOOL bRegister)
{
    BOOL all = TRUE;
    for (COleObjectFactory* factory = GetFirstFactory(); factory; factory = factory->m_pNextFactory)
        all = factory->UpdateRegistry(bRegister) && all;
    return all;
}

CCmdTarget* COleObjectFactory::OnCreateObject()
{
    if (!m_pRuntimeClass || !m_pRuntimeClass->IsDerivedFrom(RUNTIME_CLASS(CCmdTarget)))
        return nullptr;
    return static_cast<CCmdTarget*>(m_pRuntimeClass->CreateObject());
}

// ---------------------------------------------------------------------------------------------

HRESULT COleObjectFactory::XClassFactory::QueryInterface(REFIID riid, void** object)
{
    return m_outer->ExternalQueryInterface(&riid, object);
}

ULONG COleObjectFactory::XClassFactory::AddRef() { return m_outer->ExternalAddRef(); }

ULONG COleObjectFactory::XClassFactory::Release()
{
    // Never below the module's own reference, whatever a client does.
    return m_outer->GetReferenceCount() > 1 ? m_outer->ExternalRelease() : 1;
}

HRESULT COleObjectFactory::XClassFactory::CreateInstance(IUnknown* outer, REFIID riid, void** object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (outer)
        return CLASS_E_NOAGGREGATION;
    try {
        CCmdTarget* target = m_outer->OnCreateObject();
        if (!target)
            return E_OUTOFMEMORY;
        const HRESULT hr = target->ExternalQueryInterface(&riid, object);
        target->InternalRelease();  // the creator's count: the client's reference remains, if any
        return hr;
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    } catch (...) {
        return E_UNEXPECTED;
    }
}

HRESULT COleObjectFactory::XClassFactory::LockServer(BOOL lock)
{
    if (lock)
        AfxOleLockApp();
    else
        AfxOleUnlockApp();
    return S_OK;
}

// ---------------------------------------------------------------------------------------------

void AfxOleLockApp() { ++moduleState().lockCount; }

void AfxOleUnlockApp()
{
    auto& count = moduleState().lockCount;
    LONG value = count.load();
    while (value > 0 && !count.compare_exchange_weak(value, value - 1)) {
    }
}

LONG AfxOleGetLockCount() { return moduleState().lockCount.load(); }

BOOL AfxOleCanExitApp() { return AfxOleGetLockCount() == 0; }

HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    // A module whose start failed serves nothing, whatever its InitInstance registered.
    if (moduleState().phase == zendrik::classlib::ModulePhase::AttachFailed)
        return CLASS_E_CLASSNOTAVAILABLE;
    for (COleObjectFactory* factory = COleObjectFactory::GetFirstFactory(); factory; factory = factory->GetNextFactory())
        if (factory->IsRegistered() && IsEqualCLSID(factory->GetClassID(), clsid))
            return factory->ExternalQueryInterface(&riid, object);
    return CLASS_E_CLASSNOTAVAILABLE;
}

HRESULT AfxDllCanUnloadNow()
{
    if (AfxOleGetLockCount() != 0)
        return S_FALSE;
    for (COleObjectFactory* factory = COleObjectFactory::GetFirstFactory(); factory; factory = factory->GetNextFactory())
        if (factory->GetReferenceCount() > 1)
            return S_FALSE;
    return S_OK;
}
