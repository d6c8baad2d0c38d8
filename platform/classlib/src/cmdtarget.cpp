#include "classlib/cmdtarget.h"

#include "classlib/cstring.h"

#include <new>
#include <string>

IMPLEMENT_DYNAMIC(CCmdTarget, CObject)

namespace {

const AFX_MSGMAP_ENTRY kNoMessages[] = {{0, 0, 0, 0, nullptr, nullptr}};
const AFX_MSGMAP kCmdTargetMessageMap = {nullptr, &kNoMessages[0]};
const AFX_DISPMAP_ENTRY kNoDispatch[] = {{nullptr, AFX_DISPMAP_ENTRY::Method, nullptr}};
const AFX_DISPMAP kCmdTargetDispatchMap = {nullptr, &kNoDispatch[0], 0};
const AFX_INTERFACEMAP_ENTRY kNoInterfaces[] = {{nullptr, nullptr}};
const AFX_INTERFACEMAP kCmdTargetInterfaceMap = {nullptr, &kNoInterfaces[0]};

const AFX_MSGMAP* baseOf(const AFX_MSGMAP* map) { return map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr; }
const AFX_INTERFACEMAP* baseOf(const AFX_INTERFACEMAP* map)
{
    return map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr;
}

}  // namespace

CCmdTarget::CCmdTarget() = default;
CCmdTarget::~CCmdTarget() = default;

const AFX_MSGMAP* PASCAL CCmdTarget::GetThisMessageMap() { return &kCmdTargetMessageMap; }
const AFX_MSGMAP* CCmdTarget::GetMessageMap() const { return GetThisMessageMap(); }
const AFX_DISPMAP* PASCAL CCmdTarget::GetThisDispatchMap() { return &kCmdTargetDispatchMap; }
const AFX_DISPMAP* CCmdTarget::GetDispatchMap() const { return GetThisDispatchMap(); }
const AFX_INTERFACEMAP* PASCAL CCmdTarget::GetThisInterfaceMap() { return &kCmdTargetInterfaceMap; }
const AFX_INTERFACEMAP* CCmdTarget::GetInterfaceMap() const { return GetThisInterfaceMap(); }

// ---------------------------------------------------------------------------------------------
// Messages and commands.

const AFX_MSGMAP_ENTRY* CCmdTarget::FindMessageEntry(UINT message) const
{
    if (message == WM_COMMAND)
        return nullptr;  // commands go through OnCmdMsg with their code and id
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = baseOf(map)) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
            const UINT id = entry->pRegisteredMessage ? *entry->pRegisteredMessage : entry->nMessage;
            // A registered message whose global is still 0 (registration failed) matches nothing.
            if (id == message && (id != 0 || !entry->pRegisteredMessage) && entry->nMessage != WM_COMMAND)
                return entry;
        }
    }
    return nullptr;
}

BOOL CCmdTarget::OnCmdMsg(UINT nID, int nCode, void* pExtra, AFX_CMDHANDLERINFO* pHandlerInfo)
{
    for (const AFX_MSGMAP* map = GetMessageMap(); map; map = baseOf(map)) {
        for (const AFX_MSGMAP_ENTRY* entry = map->lpEntries; entry->pfn; ++entry) {
            if (entry->nMessage != WM_COMMAND || entry->pRegisteredMessage || entry->nCode != static_cast<UINT>(nCode) ||
                nID < entry->nID || nID > entry->nLastID)
                continue;
            if (pHandlerInfo) {
                pHandlerInfo->pTarget = this;
                pHandlerInfo->pEntry = entry;
                return TRUE;
            }
            entry->pfn(this, MAKEWPARAM(static_cast<WORD>(nID), static_cast<WORD>(nCode)), reinterpret_cast<LPARAM>(pExtra));
            return TRUE;
        }
    }
    return FALSE;
}

// ---------------------------------------------------------------------------------------------
// Reference counting and interfaces.

void CCmdTarget::EnableAutomation() { m_automation = true; }

LPDISPATCH CCmdTarget::GetIDispatch(BOOL addRef)
{
    if (!m_automation)
        return nullptr;
    if (addRef)
        ExternalAddRef();
    return &m_xDispatch;
}

CCmdTarget* PASCAL CCmdTarget::FromIDispatch(LPDISPATCH dispatch)
{
    // Compared by vtable, not dynamic_cast: a foreign object (a C client's) has no type info.
    static XDispatch probe(nullptr);
    if (!dispatch || *reinterpret_cast<void* const*>(dispatch) != *reinterpret_cast<void* const*>(&probe))
        return nullptr;
    return static_cast<XDispatch*>(dispatch)->outer();
}

ULONG CCmdTarget::InternalAddRef() { return static_cast<ULONG>(++m_dwRef); }

ULONG CCmdTarget::InternalRelease()
{
    // An over-release of an object already at zero (its final release running) changes nothing.
    LONG count = m_dwRef.load();
    do {
        if (count <= 0)
            return 0;
    } while (!m_dwRef.compare_exchange_weak(count, count - 1));
    if (count - 1 != 0)
        return static_cast<ULONG>(count - 1);
    // Stabilise: references that the destructor takes and drops must not come back here.
    m_dwRef.store(1);
    OnFinalRelease();
    return 0;
}

void CCmdTarget::OnFinalRelease() { delete this; }

HRESULT CCmdTarget::InternalQueryInterface(const IID* iid, LPVOID* object)
{
    if (!object)
        return E_POINTER;
    *object = nullptr;
    if (!iid)
        return E_INVALIDARG;
    IUnknown* part = nullptr;
    if (m_automation && (IsEqualIID(*iid, IID_IDispatch) || IsEqualIID(*iid, IID_IUnknown)))
        part = &m_xDispatch;
    for (const AFX_INTERFACEMAP* map = GetInterfaceMap(); map && !part; map = baseOf(map)) {
        for (const AFX_INTERFACEMAP_ENTRY* entry = map->pEntry; entry->piid; ++entry) {
            // Without a dispatch part, IUnknown is the first part of the most derived table.
            if (IsEqualIID(*entry->piid, *iid) || IsEqualIID(*iid, IID_IUnknown)) {
                part = entry->pfnGetPart(this);
                break;
            }
        }
    }
    if (!part)
        return E_NOINTERFACE;
    InternalAddRef();
    *object = part;
    return S_OK;
}
