// Class factories of an in-process automation server and the application lock.
//
// A factory is a static object of the module: it links itself into the module's factory list
// when constructed and unlinks itself when destroyed; Release never deletes it. Its count
// starts at 1 (the module's own reference); a count above 1 means a client holds it.
//
//     IMPLEMENT_OLECREATE(CV24Auto, "V24Auto.Auto",
//                         0x12345678, 0x1234, 0x1234, 0x12, 0x34, 0x56, 0x78, 0x9A, 0xBC, 0xDE, 0xF0)
//
// defines CV24Auto::factory (declared with DECLARE_OLECREATE(CV24Auto) in the class), built
// with the CLSID, RUNTIME_CLASS(CV24Auto), the multiple-instance flag FALSE and the ProgID.
#pragma once

#include "classlib/cmdtarget.h"

class COleObjectFactory : public CCmdTarget {
    DECLARE_DYNAMIC(COleObjectFactory)
public:
    COleObjectFactory(REFCLSID clsid, CRuntimeClass* runtimeClass, BOOL multiInstance, LPCTSTR progId);
    ~COleObjectFactory() override;

    REFCLSID GetClassID() const { return m_clsid; }
    LPCTSTR GetProgID() const { return m_lpszProgID; }
    BOOL IsRegistered() const { return m_bRegistered; }

    // Marks the factory (all factories of the module) as available to AfxDllGetClassObject.
    BOOL Register();
    void Revoke();
    static BOOL PASCAL RegisterAll();
    static void PASCAL RevokeAll();

    // Writes (or removes) the class's registry entries: ProgID -> CLSID, CLSID -> ProgID, the
    // ProgID as readable name, CLSID -> the module's full path. TRUE when every write worked.
    virtual BOOL UpdateRegistry(BOOL bRegister = TRUE);
    static BOOL PASCAL UpdateRegistryAll(BOOL bRegister = TRUE);

    // A new object of the run-time class by its default constructor (count 1), or null.
    virtual CCmdTarget* OnCreateObject();

    // Factories are static: the last release never deletes them.
    void OnFinalRelease() override {}

    // The first factory of the module's list, and the next one (for AfxDll* and tests).
    static COleObjectFactory* PASCAL GetFirstFactory();
    COleObjectFactory* GetNextFactory() const { return m_pNextFactory; }

    CLSID m_clsid;
    CRuntimeClass* m_pRuntimeClass;
    BOOL m_bMultiInstance;
    LPCTSTR m_lpszProgID;
    BOOL m_bRegistered = FALSE;

protected:
    class XClassFactory final : public IClassFactory {
    public:
        explicit XClassFactory(COleObjectFactory* outer) : m_outer(outer) {}
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override;
        HRESULT LockServer(BOOL lock) override;

    private:
        COleObjectFactory* m_outer;
    };
    XClassFactory m_xClassFactory{this};

    DECLARE_INTERFACE_MAP()

private:
    COleObjectFactory* m_pNextFactory = nullptr;
};

#define DECLARE_OLECREATE(class_name) \
public: \
    static COleObjectFactory factory; \
    static const GUID guid;

#define IMPLEMENT_OLECREATE(class_name, external_name, l, w1, w2, b1, b2, b3, b4, b5, b6, b7, b8) \
    const GUID class_name::guid = {l, w1, w2, {b1, b2, b3, b4, b5, b6, b7, b8}}; \
    COleObjectFactory class_name::factory(class_name::guid, RUNTIME_CLASS(class_name), FALSE, external_name);

// ---- The application lock: live object levels and client server-locks of the module.
void AfxOleLockApp();
// Never goes below zero: an unbalanced unlock from a client cannot make the module look idle.
void AfxOleUnlockApp();
// The current count (AfxOleCanExitApp is true at 0).
LONG AfxOleGetLockCount();
BOOL AfxOleCanExitApp();

// ---- The module's entry points, for its DllGetClassObject and DllCanUnloadNow.
// The factory of a registered factory with exactly this CLSID, asked for `riid`; otherwise the
// out-pointer null and CLASS_E_CLASSNOTAVAILABLE.
HRESULT AfxDllGetClassObject(REFCLSID clsid, REFIID riid, LPVOID* object);
// S_OK when the lock is at zero and no client holds a factory; S_FALSE otherwise.
HRESULT AfxDllCanUnloadNow();
