// A tiny automation object and its class factory for the tests: built into the test server
// library (loaded through the client runtime) and used directly by in-process tests.
//
// Members, by DISPID:
//   0 Value      property, read/write (the default member; keeps a copy of what is assigned)
//   1 Calls      property, read-only: how many methods ran
//   2 Closed     property, read-only Boolean
//   3 Echo(v)    returns its VARIANT argument unchanged
//   4 EchoShort(i2) -> i2       5 EchoText(text) -> text
//   6 Add(i2, i2) -> i2         7 Take() -> i2, counts down from 3 and then answers -3
//   8 Close()                   9 Version() -> r4 1.5
//  10 Fail()     refused with DISP_E_EXCEPTION and a description
// A plain property get of a method is refused with DISP_E_MEMBERNOTFOUND, so a client can
// probe names without running anything.
#pragma once

#include "platform/automation.h"

#include <array>
#include <atomic>
#include <string_view>

namespace automation_test {

// {5A8D0B1E-3C47-4F2A-9E61-0D7B2C4A8F10}
inline constexpr CLSID CLSID_TestObject = {0x5A8D0B1E, 0x3C47, 0x4F2A,
                                           {0x9E, 0x61, 0x0D, 0x7B, 0x2C, 0x4A, 0x8F, 0x10}};
inline constexpr const char* kTestProgId = "ZendrikTest.Object";

// Live objects, server locks and factory references of this module.
inline std::atomic<long>& moduleCount()
{
    static std::atomic<long> count{0};
    return count;
}

inline bool equalsAsciiNoCase(std::u16string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char16_t x = a[i];
        char y = b[i];
        if (x >= u'A' && x <= u'Z')
            x = static_cast<char16_t>(x - u'A' + u'a');
        if (y >= 'A' && y <= 'Z')
            y = static_cast<char>(y - 'A' + 'a');
        if (x != static_cast<unsigned char>(y))
            return false;
    }
    return true;
}

class TestObject final : public IDispatch {
public:
    enum Member : DISPID { Value, Calls, Closed, Echo, EchoShort, EchoText, Add, Take, Close, Version, Fail };

    TestObject()
    {
        VariantInit(&m_value);
        ++moduleCount();
    }

    ULONG references() const { return m_references; }

    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IDispatch))
            return E_NOINTERFACE;
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_references; }
    ULONG Release() override
    {
        const ULONG left = --m_references;
        if (left == 0) {
            m_references = 1;  // stabilised: nothing in the destructor can re-enter the delete
            delete this;
        }
        return left;
    }

    HRESULT GetTypeInfoCount(UINT* count) override
    {
        if (!count)
            return E_POINTER;
        *count = 0;
        return S_OK;
    }
    HRESULT GetTypeInfo(UINT, LCID, ITypeInfo** info) override
    {
        if (info)
            *info = nullptr;
        return DISP_E_BADINDEX;
    }
    HRESULT GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override
    {
        if (!names || !ids)
            return E_POINTER;
        for (UINT i = 0; i < count; ++i)
            ids[i] = DISPID_UNKNOWN;
        if (count == 0)
            return S_OK;
        std::u16string_view name(names[0]);
        for (std::size_t id = 0; id < kMembers.size(); ++id) {
            if (equalsAsciiNoCase(name, kMembers[id].name)) {
                ids[0] = static_cast<DISPID>(id);
                return count == 1 ? S_OK : DISP_E_UNKNOWNNAME;  // no named parameters
            }
        }
        return DISP_E_UNKNOWNNAME;
    }

    HRESULT Invoke(DISPID member, REFIID riid, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                   EXCEPINFO* exception, UINT* argErr) override
    {
        if (!IsEqualIID(riid, IID_NULL))
            return DISP_E_UNKNOWNINTERFACE;
        if (member < 0 || member >= static_cast<DISPID>(kMembers.size()) || !params)
            return DISP_E_MEMBERNOTFOUND;
        const MemberInfo& info = kMembers[static_cast<std::size_t>(member)];
        if (result)
            VariantInit(result);
        if (info.property)
            return invokeProperty(static_cast<Member>(member), info, flags, *params, result);
        if (!(flags & DISPATCH_METHOD))
            return DISP_E_MEMBERNOTFOUND;
        if (params->cNamedArgs != 0)
            return DISP_E_NONAMEDARGS;
        if (params->cArgs != info.arguments)
            return DISP_E_BADPARAMCOUNT;
        return invokeMethod(static_cast<Member>(member), *params, result, exception, argErr);
    }

private:
    struct MemberInfo {
        const char* name;
        bool property;
        bool writable;
        UINT arguments;
    };
    static constexpr std::array<MemberInfo, 11> kMembers = {{
        {"Value", true, true, 0},
        {"Calls", true, false, 0},
        {"Closed", true, false, 0},
        {"Echo", false, false, 1},
        {"EchoShort", false, false, 1},
        {"EchoText", false, false, 1},
        {"Add", false, false, 2},
        {"Take", false, false, 0},
        {"Close", false, false, 0},
        {"Version", false, false, 0},
        {"Fail", false, false, 0},
    }};

    ~TestObject()
    {
        VariantClear(&m_value);
        --moduleCount();
    }

    HRESULT invokeProperty(Member member, const MemberInfo& info, WORD flags, const DISPPARAMS& params,
                           VARIANT* result)
    {
        if (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)) {
            if (!info.writable)
                return DISP_E_MEMBERNOTFOUND;
            if (params.cArgs != 1)
                return DISP_E_BADPARAMCOUNT;
            if (params.cNamedArgs != 1 || params.rgdispidNamedArgs[0] != DISPID_PROPERTYPUT)
                return DISP_E_PARAMNOTFOUND;
            return VariantCopyInd(&m_value, &params.rgvarg[0]);
        }
        if (!(flags & (DISPATCH_PROPERTYGET | DISPATCH_METHOD)))
            return DISP_E_MEMBERNOTFOUND;
        if (params.cArgs != 0)
            return DISP_E_BADPARAMCOUNT;
        if (!result)
            return S_OK;
        switch (member) {
        case Value: return VariantCopy(result, &m_value);
        case Calls: result->vt = VT_I4; result->lVal = m_calls; return S_OK;
        default: result->vt = VT_BOOL; result->boolVal = m_closed ? VARIANT_TRUE : VARIANT_FALSE; return S_OK;
        }
    }

    HRESULT invokeMethod(Member member, const DISPPARAMS& params, VARIANT* result, EXCEPINFO* exception,
                         UINT* argErr)
    {
        VARIANT a, b;
        VariantInit(&a);
        VariantInit(&b);
        HRESULT hr = S_OK;
        switch (member) {
        case Echo: hr = zendrik::automation::getArgument(params, 0, VT_VARIANT, a, argErr); break;
        case EchoShort: hr = zendrik::automation::getArgument(params, 0, VT_I2, a, argErr); break;
        case EchoText: hr = zendrik::automation::getArgument(params, 0, VT_BSTR, a, argErr); break;
        case Add:
            hr = zendrik::automation::getArgument(params, 0, VT_I2, a, argErr);
            if (SUCCEEDED(hr))
                hr = zendrik::automation::getArgument(params, 1, VT_I2, b, argErr);
            if (SUCCEEDED(hr) && (a.iVal + b.iVal < -32768 || a.iVal + b.iVal > 32767))
                hr = DISP_E_OVERFLOW;
            break;
        default: break;
        }
        if (FAILED(hr)) {
            VariantClear(&a);
            VariantClear(&b);
            return hr;
        }
        ++m_calls;
        VARIANT out;
        VariantInit(&out);
        switch (member) {
        case Echo: case EchoShort: case EchoText: out = a; VariantInit(&a); break;
        case Add: out.vt = VT_I2; out.iVal = static_cast<SHORT>(a.iVal + b.iVal); break;
        case Take: out.vt = VT_I2; out.iVal = static_cast<SHORT>(m_stock > 0 ? m_stock-- : -3); break;
        case Close: m_closed = true; break;
        case Version: out.vt = VT_R4; out.fltVal = 1.5f; break;
        case Fail:
            if (exception) {
                *exception = EXCEPINFO{};
                exception->scode = E_FAIL;
                exception->bstrDescription = zendrik::automation::ansiToBstr("refused on purpose");
            }
            hr = DISP_E_EXCEPTION;
            break;
        default: break;
        }
        VariantClear(&a);
        VariantClear(&b);
        if (result)
            *result = out;
        else
            VariantClear(&out);
        return hr;
    }

    std::atomic<ULONG> m_references{1};
    VARIANT m_value;
    LONG m_calls = 0;
    SHORT m_stock = 3;
    bool m_closed = false;
};

// The factory is a static object: Release never deletes it; its references and server locks
// keep the module loaded.
class TestFactory final : public IClassFactory {
public:
    HRESULT QueryInterface(REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (!IsEqualIID(riid, IID_IUnknown) && !IsEqualIID(riid, IID_IClassFactory))
            return E_NOINTERFACE;
        *object = static_cast<IClassFactory*>(this);
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override
    {
        ++moduleCount();
        return ++m_references;
    }
    ULONG Release() override
    {
        --moduleCount();
        return --m_references;
    }
    HRESULT CreateInstance(IUnknown* outer, REFIID riid, void** object) override
    {
        if (!object)
            return E_POINTER;
        *object = nullptr;
        if (outer)
            return CLASS_E_NOAGGREGATION;
        auto* created = new TestObject;
        const HRESULT hr = created->QueryInterface(riid, object);
        created->Release();
        return hr;
    }
    HRESULT LockServer(BOOL lock) override
    {
        lock ? ++moduleCount() : --moduleCount();
        return S_OK;
    }

private:
    std::atomic<ULONG> m_references{0};
};

}  // namespace automation_test
