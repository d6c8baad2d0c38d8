// CCmdTarget: the base of every class that receives commands, window messages or automation
// calls. It carries three tables, each chained to the base class's table:
//   - the message map (classlib/msgmap.h: BEGIN_MESSAGE_MAP ... END_MESSAGE_MAP),
//   - the dispatch map (classlib/dispmap.h: BEGIN_DISPATCH_MAP ... END_DISPATCH_MAP),
//   - the interface map (BEGIN_INTERFACE_MAP ... END_INTERFACE_MAP, below).
// and the reference count of an automation object.
#pragma once

#include "classlib/cobject.h"

#include "platform/automation.h"
#include "platform/window.h"

#include <atomic>

class CCmdTarget;

// ---------------------------------------------------------------------------------------------
// Message maps. An entry matches a window message (nMessage, or the registered message whose
// id *pRegisteredMessage holds at dispatch time) or a command (nMessage WM_COMMAND with a
// notification code and a control-id range). The handler is a thunk generated from the
// member's own signature (classlib/msgmap.h), so a handler of the wrong shape does not compile.
struct AFX_MSGMAP_ENTRY {
    UINT nMessage;
    UINT nCode;
    UINT nID;
    UINT nLastID;
    const UINT* pRegisteredMessage;
    LRESULT (*pfn)(CCmdTarget* target, WPARAM wParam, LPARAM lParam);
};

struct AFX_MSGMAP {
    const AFX_MSGMAP* (*pfnGetBaseMap)();
    const AFX_MSGMAP_ENTRY* lpEntries;  // ends with an entry whose pfn is null
};

#define DECLARE_MESSAGE_MAP() \
protected: \
    static const AFX_MSGMAP* PASCAL GetThisMessageMap(); \
    const AFX_MSGMAP* GetMessageMap() const override; \
\
public:

// ---------------------------------------------------------------------------------------------
// Dispatch maps (entries made by the macros of classlib/dispmap.h).
enum class AfxDispatchOp { Call, Get, Put };

struct AFX_DISPMAP_ENTRY {
    const char* lpszName;  // null ends the table
    enum Kind : unsigned char { Method, Property } kind;
    HRESULT (*pfnInvoke)(CCmdTarget* target, AfxDispatchOp op, DISPPARAMS& params, VARIANT* result, UINT* argErr);
};

struct AFX_DISPMAP {
    const AFX_DISPMAP* (*pfnGetBaseMap)();
    const AFX_DISPMAP_ENTRY* lpEntries;
    UINT nEntries;  // without the terminating entry: a member id reaches its entry directly
};

#define DECLARE_DISPATCH_MAP() \
protected: \
    static const AFX_DISPMAP* PASCAL GetThisDispatchMap(); \
    const AFX_DISPMAP* GetDispatchMap() const override; \
\
public:

// ---------------------------------------------------------------------------------------------
// Interface maps: which interface identifiers an object answers, and with which of its parts.
struct AFX_INTERFACEMAP_ENTRY {
    const IID* piid;  // null ends the table
    IUnknown* (*pfnGetPart)(CCmdTarget* target);
};

struct AFX_INTERFACEMAP {
    const AFX_INTERFACEMAP* (*pfnGetBaseMap)();
    const AFX_INTERFACEMAP_ENTRY* pEntry;
};

#define DECLARE_INTERFACE_MAP() \
protected: \
    static const AFX_INTERFACEMAP* PASCAL GetThisInterfaceMap(); \
    const AFX_INTERFACEMAP* GetInterfaceMap() const override; \
\
public:

#define BEGIN_INTERFACE_MAP(theClass, theBase) \
    const AFX_INTERFACEMAP* theClass::GetInterfaceMap() const { return GetThisInterfaceMap(); } \
    const AFX_INTERFACEMAP* PASCAL theClass::GetThisInterfaceMap() \
    { \
        using ThisClass [[maybe_unused]] = theClass; \
        using TheBaseClass = theBase; \
        static const AFX_INTERFACEMAP_ENTRY _interfaceEntries[] = {

// The part is the member m_x<localClass> of theClass: m_xDispatch for the dispatch interface.
#define INTERFACE_PART(theClass, iid, localClass) \
    {&(iid), [](CCmdTarget* target) -> IUnknown* { \
         return static_cast<IUnknown*>(&static_cast<ThisClass*>(target)->m_x##localClass); }},

#define END_INTERFACE_MAP() \
            {nullptr, nullptr}}; \
        static const AFX_INTERFACEMAP interfaceMap = {&TheBaseClass::GetThisInterfaceMap, &_interfaceEntries[0]}; \
        return &interfaceMap; \
    }

// ---------------------------------------------------------------------------------------------
struct AFX_CMDHANDLERINFO {
    CCmdTarget* pTarget;
    const AFX_MSGMAP_ENTRY* pEntry;
};

class CCmdTarget : public CObject {
    DECLARE_DYNAMIC(CCmdTarget)
public:
    CCmdTarget();
    ~CCmdTarget() override;

    // Commands (WM_COMMAND and its notifications): looks for an entry with this id and code in
    // the message map chain and runs it. With pHandlerInfo, only reports the handler found.
    virtual BOOL OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo);
    // The entry of the map chain for a window message, or null.
    const AFX_MSGMAP_ENTRY* FindMessageEntry(UINT message) const;

    // ---- Automation.
    // Gives the object its dispatch interface. Objects are reference counted from the start
    // (count 1 for the creator); the last ExternalRelease runs OnFinalRelease.
    void EnableAutomation();
    BOOL IsAutomationEnabled() const { return m_automation; }
    // The object's dispatch interface (null unless automation is enabled).
    LPDISPATCH GetIDispatch(BOOL addRef);
    // The object behind a dispatch interface of this module's class library, or null.
    static CCmdTarget* PASCAL FromIDispatch(LPDISPATCH dispatch);

    ULONG InternalAddRef();
    ULONG InternalRelease();
    HRESULT InternalQueryInterface(const IID* iid, LPVOID* object);
    ULONG ExternalAddRef() { return InternalAddRef(); }
    ULONG ExternalRelease() { return InternalRelease(); }
    HRESULT ExternalQueryInterface(const IID* iid, LPVOID* object) { return InternalQueryInterface(iid, object); }
    LONG GetReferenceCount() const { return m_dwRef.load(); }

    // Runs when the last reference goes (with the count held at 1 so that the destructor may
    // take and drop references of its own): deletes the object.
    virtual void OnFinalRelease();

    // The dispatch interface's two lookups, callable directly (tests, in-module callers).
    HRESULT DispatchGetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids);
    HRESULT DispatchInvoke(DISPID member, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                           UINT* argErr);

protected:
    static const AFX_MSGMAP* PASCAL GetThisMessageMap();
    virtual const AFX_MSGMAP* GetMessageMap() const;
    static const AFX_DISPMAP* PASCAL GetThisDispatchMap();
    virtual const AFX_DISPMAP* GetDispatchMap() const;
    static const AFX_INTERFACEMAP* PASCAL GetThisInterfaceMap();
    virtual const AFX_INTERFACEMAP* GetInterfaceMap() const;

    // The dispatch interface part. Its vtable is the interface's; it forwards every call to
    // the object that holds it.
    class XDispatch final : public IDispatch {
    public:
        explicit XDispatch(CCmdTarget* outer) : m_outer(outer) {}
        CCmdTarget* outer() const { return m_outer; }
        HRESULT QueryInterface(REFIID riid, void** object) override;
        ULONG AddRef() override;
        ULONG Release() override;
        HRESULT GetTypeInfoCount(UINT* count) override;
        HRESULT GetTypeInfo(UINT index, LCID lcid, ITypeInfo** typeInfo) override;
        HRESULT GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID lcid, DISPID* ids) override;
        HRESULT Invoke(DISPID member, REFIID riid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                       EXCEPINFO* exception, UINT* argErr) override;

    private:
        CCmdTarget* m_outer;
    };
    XDispatch m_xDispatch{this};

    std::atomic<LONG> m_dwRef{1};

private:
    bool m_automation = false;
};
