// The dispatch interface of CCmdTarget: names to member ids by the chained dispatch maps, and
// Invoke with the automation conventions. No C++ exception leaves here.
#include "classlib/cmdtarget.h"

#include "classlib/cstring.h"

#include <cstring>
#include <new>
#include <string>

namespace {

const AFX_DISPMAP* baseOf(const AFX_DISPMAP* map) { return map->pfnGetBaseMap ? map->pfnGetBaseMap() : nullptr; }

// A NUL-terminated UTF-16 name (not a BSTR: no length prefix) as ANSI text.
std::string nameOf(const OLECHAR* name)
{
    std::string text;
    for (; *name; ++name) {
        char ansi = '?';
        if (*name < 0x80)
            ansi = static_cast<char>(*name);
        else
            WideCharToMultiByte(CP_ACP, 0, name, 1, &ansi, 1, nullptr, nullptr);
        text += ansi;
    }
    return text;
}

DISPID findName(const AFX_DISPMAP* map, const std::string& name)
{
    for (WORD level = 0; map; map = baseOf(map), ++level) {
        WORD position = 1;
        for (const AFX_DISPMAP_ENTRY* entry = map->lpEntries; entry->lpszName; ++entry, ++position)
            if (zendrik::classlib::compareNoCase(entry->lpszName, name) == 0)
                return static_cast<DISPID>(MAKELONG(position, level));
    }
    return DISPID_UNKNOWN;
}

const AFX_DISPMAP_ENTRY* findEntry(const AFX_DISPMAP* map, DISPID member)
{
    if (member <= 0)
        return nullptr;
    const WORD level = HIWORD(static_cast<DWORD>(member));
    const WORD position = LOWORD(static_cast<DWORD>(member));
    if (position == 0)
        return nullptr;
    for (WORD i = 0; i < level && map; ++i)
        map = baseOf(map);
    if (!map || position > map->nEntries)
        return nullptr;
    return &map->lpEntries[position - 1];
}

// Which operation a call asks of an entry, or the error that refuses it.
HRESULT operationFor(const AFX_DISPMAP_ENTRY& entry, WORD flags, const DISPPARAMS& params, AfxDispatchOp& op)
{
    const bool put = flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF);
    if (entry.kind == AFX_DISPMAP_ENTRY::Method) {
        // A plain property get must not run a method: clients use it to ask what a name is.
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        if (params.cNamedArgs != 0)
            return DISP_E_NONAMEDARGS;
        op = AfxDispatchOp::Call;
        return S_OK;
    }
    if (put) {
        if (params.cNamedArgs == 0)
            return DISP_E_PARAMNOTFOUND;
        if (params.cNamedArgs != 1 || !params.rgdispidNamedArgs || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
            return DISP_E_NONAMEDARGS;
        if (params.cArgs != 1)
            return DISP_E_BADPARAMCOUNT;
        op = AfxDispatchOp::Put;
        return S_OK;
    }
    if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)))
        return DISP_E_MEMBERNOTFOUND;
    if (params.cNamedArgs != 0)
        return DISP_E_NONAMEDARGS;
    if (params.cArgs != 0)
        return DISP_E_BADPARAMCOUNT;
    op = AfxDispatchOp::Get;
    return S_OK;
}

}  // namespace

HRESULT CCmdTarget::DispatchGetIDsOfNames(LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!names || !ids)
        return E_INVALIDARG;
    if (count == 0)
        return S_OK;
    try {
        // Parameters have no names here: a request that names any is refused as a whole.
        if (count > 1) {
            for (UINT i = 0; i < count; ++i)
                ids[i] = DISPID_UNKNOWN;
            return DISP_E_UNKNOWNNAME;
        }
        ids[0] = names[0] ? findName(GetDispatchMap(), nameOf(names[0])) : DISPID_UNKNOWN;
        return ids[0] == DISPID_UNKNOWN ? DISP_E_UNKNOWNNAME : S_OK;
    } catch (const std::bad_alloc&) {
        ids[0] = DISPID_UNKNOWN;
        return E_OUTOFMEMORY;
    }
}

HRESULT CCmdTarget::DispatchInvoke(DISPID member, WORD flags, DISPPARAMS* params, VARIANT* result, EXCEPINFO* exception,
                                   UINT* argErr)
{
    if (result)
        VariantInit(result);
    if (exception)
        std::memset(exception, 0, sizeof *exception);
    if (!params || params->cNamedArgs > params->cArgs || (params->cArgs && !params->rgvarg))
        return E_INVALIDARG;
    const AFX_DISPMAP_ENTRY* entry = findEntry(GetDispatchMap(), member);
    if (!entry)
        return DISP_E_MEMBERNOTFOUND;
    AfxDispatchOp op = AfxDispatchOp::Call;
    if (const HRESULT hr = operationFor(*entry, flags, *params, op); FAILED(hr))
        return hr;
    try {
        // The member holds a reference of its own while it runs: a script may release its
        // last one from inside a call (a message pumped by the member).
        InternalAddRef();
        const HRESULT hr = entry->pfnInvoke(this, op, *params, result, argErr);
        InternalRelease();
        return hr;
    } catch (const std::bad_alloc&) {
        InternalRelease();
        return E_OUTOFMEMORY;
    } catch (...) {
        InternalRelease();
        if (exception)
            exception->scode = E_FAIL;
        return DISP_E_EXCEPTION;
    }
}

// ---------------------------------------------------------------------------------------------
// The interface part.

HRESULT CCmdTarget::XDispatch::QueryInterface(REFIID riid, void** object)
{
    return m_outer->ExternalQueryInterface(&riid, object);
}

ULONG CCmdTarget::XDispatch::AddRef() { return m_outer->ExternalAddRef(); }

ULONG CCmdTarget::XDispatch::Release() { return m_outer->ExternalRelease(); }

HRESULT CCmdTarget::XDispatch::GetTypeInfoCount(UINT* count)
{
    if (!count)
        return E_INVALIDARG;
    *count = 0;  // no type information: clients bind by name
    return S_OK;
}

HRESULT CCmdTarget::XDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** typeInfo)
{
    if (typeInfo)
        *typeInfo = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT CCmdTarget::XDispatch::GetIDsOfNames(REFIID riid, LPOLESTR* names, UINT count, LCID, DISPID* ids)
{
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    return m_outer->DispatchGetIDsOfNames(names, count, ids);
}

HRESULT CCmdTarget::XDispatch::Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                      EXCEPINFO* exception, UINT* argErr)
{
    if (!IsEqualIID(riid, IID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    return m_outer->DispatchInvoke(member, flags, params, result, exception, argErr);
}
