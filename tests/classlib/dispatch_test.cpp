// Dispatch maps, interface maps and reference counting of CCmdTarget, driven through the
// dispatch interface as a late-binding client drives it.
#include "classlib/classlib.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr IID IID_IRecorder = {0x5A1E0001, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x01}};
constexpr IID IID_IRecorder2 = {0x5A1E0002, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x02}};
constexpr IID IID_IRecorder3 = {0x5A1E0003, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x03}};
constexpr IID IID_IUnrelated = {0x5A1E0004, 0x1111, 0x4222, {0x83, 0x33, 0x44, 0x44, 0x55, 0x55, 0x66, 0x04}};

int g_alive = 0;

class Recorder : public CCmdTarget {
    DECLARE_DYNCREATE(Recorder)
public:
    Recorder()
    {
        VariantInit(&m_value);
        EnableAutomation();
        AfxOleLockApp();
        ++g_alive;
    }
    ~Recorder() override
    {
        AfxOleUnlockApp();
        // Takes and drops a reference of its own: must not come back into the final release.
        GetIDispatch(TRUE)->Release();
        VariantClear(&m_value);
        --g_alive;
    }

    std::vector<std::string> calls;
    VARIANT m_value;
    short m_level = 3;

    short Pair(short number, LPCTSTR text)
    {
        calls.push_back("Pair " + std::to_string(number) + " " + text);
        return static_cast<short>(number * 2);
    }
    BOOL Triple(LPCTSTR text, short number, float ratio)
    {
        calls.push_back("Triple " + std::string(text) + " " + std::to_string(number) + " " + std::to_string(ratio));
        return number > 0;
    }
    float GetVersion() { return 1.5f; }
    void Poke() { calls.push_back("Poke"); }
    CString Echo(const CString& text) { return text + "!"; }
    LONG Widen(LONG value, BOOL flag) { return flag ? value : -value; }
    VARIANT Copy(const VARIANT& value)
    {
        VARIANT copy;
        VariantInit(&copy);
        VariantCopy(&copy, &value);
        return copy;
    }

    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
};

IMPLEMENT_DYNCREATE(Recorder, CCmdTarget)

BEGIN_DISPATCH_MAP(Recorder, CCmdTarget)
    DISP_PROPERTY(Recorder, "Value", m_value, VT_VARIANT)
    DISP_FUNCTION(Recorder, "Pair", Pair, VT_I2, VTS_I2 VTS_BSTR)
    DISP_FUNCTION(Recorder, "Triple", Triple, VT_BOOL, VTS_BSTR VTS_I2 VTS_R4)
    DISP_FUNCTION(Recorder, "GetVersion", GetVersion, VT_R4, VTS_NONE)
    DISP_FUNCTION(Recorder, "Poke", Poke, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(Recorder, "Echo", Echo, VT_BSTR, VTS_BSTR)
    DISP_FUNCTION(Recorder, "Widen", Widen, VT_I4, VTS_I4 VTS_BOOL)
    DISP_FUNCTION(Recorder, "Copy", Copy, VT_VARIANT, VTS_VARIANT)
    DISP_PROPERTY(Recorder, "Level", m_level, VT_I2)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(Recorder, CCmdTarget)
    INTERFACE_PART(Recorder, IID_IRecorder, Dispatch)
END_INTERFACE_MAP()

class Recorder2 : public Recorder {
    DECLARE_DYNCREATE(Recorder2)
public:
    Recorder2()
    {
        EnableAutomation();
        AfxOleLockApp();
    }
    ~Recorder2() override { AfxOleUnlockApp(); }
    void Extra() { calls.push_back("Extra"); }
    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
};

IMPLEMENT_DYNCREATE(Recorder2, Recorder)

BEGIN_DISPATCH_MAP(Recorder2, Recorder)
    DISP_FUNCTION(Recorder2, "Extra", Extra, VT_EMPTY, VTS_NONE)
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(Recorder2, Recorder)
    INTERFACE_PART(Recorder2, IID_IRecorder2, Dispatch)
END_INTERFACE_MAP()

class Recorder3 : public Recorder2 {
    DECLARE_DYNCREATE(Recorder3)
public:
    Recorder3()
    {
        EnableAutomation();
        AfxOleLockApp();
    }
    ~Recorder3() override { AfxOleUnlockApp(); }
    void Deep() { calls.push_back("Deep"); }
    void PokeAgain() { calls.push_back("Poke3"); }
    DECLARE_DISPATCH_MAP()
    DECLARE_INTERFACE_MAP()
};

IMPLEMENT_DYNCREATE(Recorder3, Recorder2)

BEGIN_DISPATCH_MAP(Recorder3, Recorder2)
    DISP_FUNCTION(Recorder3, "Deep", Deep, VT_EMPTY, VTS_NONE)
    DISP_FUNCTION(Recorder3, "Poke", PokeAgain, VT_EMPTY, VTS_NONE)  // hides the base's Poke
END_DISPATCH_MAP()

BEGIN_INTERFACE_MAP(Recorder3, Recorder2)
    INTERFACE_PART(Recorder3, IID_IRecorder3, Dispatch)
END_INTERFACE_MAP()

// ---------------------------------------------------------------------------------------------
// Client-side helpers.

struct Variant {
    VARIANT v;
    Variant() { VariantInit(&v); }
    ~Variant() { VariantClear(&v); }
    static Variant i2(short value)
    {
        Variant r;
        r.v.vt = VT_I2;
        r.v.iVal = value;
        return r;
    }
    static Variant i4(LONG value)
    {
        Variant r;
        r.v.vt = VT_I4;
        r.v.lVal = value;
        return r;
    }
    static Variant r8(double value)
    {
        Variant r;
        r.v.vt = VT_R8;
        r.v.dblVal = value;
        return r;
    }
    static Variant text(const char* ansi)
    {
        Variant r;
        r.v.vt = VT_BSTR;
        r.v.bstrVal = zendrik::automation::ansiToBstr(ansi);
        return r;
    }
    Variant(Variant&& other) noexcept : v(other.v) { VariantInit(&other.v); }
    Variant(const Variant&) = delete;
};

std::string ansi(const VARIANT& v) { return v.vt == VT_BSTR ? zendrik::automation::bstrToAnsi(v.bstrVal) : "<not text>"; }

DISPID idOf(IDispatch* dispatch, const char16_t* name)
{
    std::u16string copy(name);
    LPOLESTR names[] = {copy.data()};
    DISPID id = 12345;
    const HRESULT hr = dispatch->GetIDsOfNames(IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id);
    return SUCCEEDED(hr) ? id : (id == DISPID_UNKNOWN ? DISPID_UNKNOWN : -99);
}

// Calls with the arguments in the caller's order; they travel in reverse order.
struct Call {
    HRESULT hr = E_FAIL;
    Variant result;
    UINT argErr = 999;
};

Call invoke(IDispatch* dispatch, DISPID id, WORD flags, std::vector<VARIANT> args, DISPID named = 0, bool useNamed = false)
{
    std::vector<VARIANT> reversed(args.rbegin(), args.rend());
    DISPPARAMS params{reversed.data(), useNamed ? &named : nullptr, static_cast<UINT>(reversed.size()), useNamed ? 1u : 0u};
    Call call;
    call.hr = dispatch->Invoke(id, IID_NULL, LOCALE_USER_DEFAULT, flags, &params, &call.result.v, nullptr, &call.argErr);
    return call;
}

class DispatchTest : public ::testing::Test {
protected:
    void SetUp() override { lockBefore = AfxOleGetLockCount(); }
    void TearDown() override { EXPECT_EQ(AfxOleGetLockCount(), lockBefore); }
    LONG lockBefore = 0;
};

TEST_F(DispatchTest, MemberIdsComeFromPositionAndLevelAndNamesFoldCase)
{
    auto* object = new Recorder3;
    IDispatch* dispatch = object->GetIDispatch(FALSE);
    struct Row {
        const char16_t* name;
        DISPID id;
    };
    const Row rows[] = {
        {u"Deep", 1},          {u"deep", 1},          {u"Poke", 2},  // the own class first
        {u"Extra", 0x10001},   {u"EXTRA", 0x10001},   {u"Value", 0x20001},
        {u"Pair", 0x20002},    {u"gEtVeRsIoN", 0x20004}, {u"Level", 0x20009},
        {u"Nope", DISPID_UNKNOWN}, {u"", DISPID_UNKNOWN}, {u"Dee", DISPID_UNKNOWN},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.name, row.name + std::char_traits<char16_t>::length(row.name)));
        EXPECT_EQ(idOf(dispatch, row.name), row.id);
    }
    // The same name has other ids in objects of other classes.
    auto* base = new Recorder;
    EXPECT_EQ(idOf(base->GetIDispatch(FALSE), u"Pair"), 2);
    EXPECT_EQ(idOf(base->GetIDispatch(FALSE), u"Deep"), DISPID_UNKNOWN);
    base->ExternalRelease();
    object->ExternalRelease();
}

TEST_F(DispatchTest, SeveralNamesAreRefusedWithEveryIdUnknown)
{
    auto* object = new Recorder;
    std::u16string member = u"Pair", parameter = u"number";
    LPOLESTR names[] = {member.data(), parameter.data()};
    DISPID ids[2] = {7, 7};
    EXPECT_EQ(object->GetIDispatch(FALSE)->GetIDsOfNames(IID_NULL, names, 2, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    EXPECT_EQ(object->GetIDispatch(FALSE)->GetIDsOfNames(IID_IRecorder, names, 1, 0, ids), DISP_E_UNKNOWNINTERFACE);
    object->ExternalRelease();
}

TEST_F(DispatchTest, ArgumentsArriveInTheCallersOrderAndCoerced)
{
    auto* object = new Recorder;
    IDispatch* dispatch = object->GetIDispatch(FALSE);
    Variant n = Variant::r8(21.4), t = Variant::text("caf\xE9");  // a double for a short: coerced
    Call pair = invoke(dispatch, 2, DISPATCH_METHOD, {n.v, t.v});
    ASSERT_EQ(pair.hr, S_OK);
    EXPECT_EQ(pair.result.v.vt, VT_I2);
    EXPECT_EQ(pair.result.v.iVal, 42);

    Variant text = Variant::text("x"), number = Variant::text("7"), ratio = Variant::i4(2);
    Call triple = invoke(dispatch, 3, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {text.v, number.v, ratio.v});
    ASSERT_EQ(triple.hr, S_OK);
    EXPECT_EQ(triple.result.v.vt, VT_BOOL);
    EXPECT_EQ(triple.result.v.boolVal, VARIANT_TRUE);  // True is -1 for the client
    Variant negative = Variant::i2(-1);
    Call falseResult = invoke(dispatch, 3, DISPATCH_METHOD, {text.v, negative.v, ratio.v});
    EXPECT_EQ(falseResult.result.v.boolVal, VARIANT_FALSE);

    EXPECT_EQ(object->calls,
              (std::vector<std::string>{"Pair 21 caf\xE9", "Triple x 7 2.000000", "Triple x -1 2.000000"}));
    object->ExternalRelease();
}

TEST_F(DispatchTest, RefusedCallsNameTheArgumentAndRunNothing)
{
    auto* object = new Recorder;
    IDispatch* dispatch = object->GetIDispatch(FALSE);
    Variant good = Variant::text("x"), n = Variant::i2(1), r = Variant::r8(0.5);
    Variant bad = Variant::text("not a number"), huge = Variant::i4(100000);
    VARIANT missing;
    missing.vt = VT_ERROR;
    missing.scode = DISP_E_PARAMNOTFOUND;
    struct Row {
        const char* what;
        std::vector<VARIANT> args;
        HRESULT hr;
        UINT argErr;  // index in the reversed array: the last argument is 0
    };
    const Row rows[] = {
        {"second of three cannot be coerced", {good.v, bad.v, r.v}, DISP_E_TYPEMISMATCH, 1},
        {"third of three cannot be coerced", {good.v, n.v, bad.v}, DISP_E_TYPEMISMATCH, 0},
        {"second overflows a short", {good.v, huge.v, r.v}, DISP_E_OVERFLOW, 1},
        {"first missing", {missing, n.v, r.v}, DISP_E_PARAMNOTOPTIONAL, 2},
        {"too few", {good.v, n.v}, DISP_E_BADPARAMCOUNT, 999},
        {"too many", {good.v, n.v, r.v, r.v}, DISP_E_BADPARAMCOUNT, 999},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Call call = invoke(dispatch, 3, DISPATCH_METHOD, row.args);
        EXPECT_EQ(call.hr, row.hr);
        EXPECT_EQ(call.argErr, row.argErr);
        EXPECT_EQ(call.result.v.vt, VT_EMPTY);
    }
    EXPECT_TRUE(object->calls.empty());
    object->ExternalRelease();
}

TEST_F(DispatchTest, FlagsAndNamedArgumentsFollowTheConventions)
{
    auto* object = new Recorder;
    IDispatch* dispatch = object->GetIDispatch(FALSE);
    Variant one = Variant::i2(1);
    struct Row {
        const char* what;
        DISPID id;
        WORD flags;
        std::vector<VARIANT> args;
        bool named;
        DISPID namedId;
        HRESULT hr;
    };
    const Row rows[] = {
        {"a property get never runs a method", 5, DISPATCH_PROPERTYGET, {}, false, 0, DISP_E_MEMBERNOTFOUND},
        {"nor does a put", 5, DISPATCH_PROPERTYPUT, {one.v}, true, DISPID_PROPERTYPUT, DISP_E_MEMBERNOTFOUND},
        {"named arguments of a method", 2, DISPATCH_METHOD, {one.v, one.v}, true, 1, DISP_E_NONAMEDARGS},
        {"a put without its named argument", 9, DISPATCH_PROPERTYPUT, {one.v}, false, 0, DISP_E_PARAMNOTFOUND},
        {"a put with another named argument", 9, DISPATCH_PROPERTYPUT, {one.v}, true, 3, DISP_E_NONAMEDARGS},
        {"a get with arguments", 9, DISPATCH_PROPERTYGET, {one.v}, false, 0, DISP_E_BADPARAMCOUNT},
        {"unknown id", 99, DISPATCH_METHOD, {}, false, 0, DISP_E_MEMBERNOTFOUND},
        {"unknown level", 0x50001, DISPATCH_METHOD, {}, false, 0, DISP_E_MEMBERNOTFOUND},
        {"position 0", 0x10000, DISPATCH_METHOD, {}, false, 0, DISP_E_MEMBERNOTFOUND},
        {"the value id", DISPID_VALUE, DISPATCH_PROPERTYGET, {}, false, 0, DISP_E_MEMBERNOTFOUND},
        {"a negative id", -5, DISPATCH_METHOD, {}, false, 0, DISP_E_MEMBERNOTFOUND},
        {"a method call of a method", 5, DISPATCH_METHOD, {}, false, 0, S_OK},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        EXPECT_EQ(invoke(dispatch, row.id, row.flags, row.args, row.namedId, row.named).hr, row.hr);
    }
    EXPECT_EQ(object->calls, std::vector<std::string>{"Poke"});
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    EXPECT_EQ(dispatch->Invoke(5, IID_IRecorder, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), DISP_E_UNKNOWNINTERFACE);
    EXPECT_EQ(dispatch->Invoke(5, IID_NULL, 0, DISPATCH_METHOD, nullptr, nullptr, nullptr, nullptr), E_INVALIDARG);
    // No result and no error pointers: accepted, also for a refused argument.
    EXPECT_EQ(dispatch->Invoke(4, IID_NULL, 0, DISPATCH_METHOD, &none, nullptr, nullptr, nullptr), S_OK);
    Variant bad = Variant::text("?");
    DISPPARAMS one_bad{&bad.v, nullptr, 1, 0};
    EXPECT_EQ(dispatch->Invoke(0x0006, IID_NULL, 0, DISPATCH_METHOD, &one_bad, nullptr, nullptr, nullptr), S_OK);
    object->ExternalRelease();
}

TEST_F(DispatchTest, ResultKinds)
{
    auto* object = new Recorder;
    IDispatch* dispatch = object->GetIDispatch(FALSE);
    Call version = invoke(dispatch, 4, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {});
    EXPECT_EQ(version.result.v.vt, VT_R4);
    EXPECT_EQ(version.result.v.fltVal, 1.5f);
    Call poke = invoke(dispatch, 5, DISPATCH_METHOD, {});
    EXPECT_EQ(poke.result.v.vt, VT_EMPTY);
    Variant text = Variant::text("hi");
    Call echo = invoke(dispatch, 6, DISPATCH_METHOD, {text.v});
    EXPECT_EQ(ansi(echo.result.v), "hi!");
    Variant value = Variant::i4(5), flag = Variant::text("False");
    Call widen = invoke(dispatch, 7, DISPATCH_METHOD, {value.v, flag.v});
    EXPECT_EQ(widen.result.v.vt, VT_I4);
    EXPECT_EQ(widen.result.v.lVal, -5);
    Call copy = invoke(dispatch, 8, DISPATCH_METHOD, {text.v});
    EXPECT_EQ(ansi(copy.result.v), "hi");
    object->ExternalRelease();
}

TEST_F(DispatchTest, PropertyCopiesInAndOutAndDereferences)
{
    auto* object = new Recorder;
    IDispatch* dispatch = object->GetIDispatch(FALSE);
    EXPECT_EQ(invoke(dispatch, 1, DISPATCH_PROPERTYGET, {}).result.v.vt, VT_EMPTY);

    Variant text = Variant::text("first");
    ASSERT_EQ(invoke(dispatch, 1, DISPATCH_PROPERTYPUT, {text.v}, DISPID_PROPERTYPUT, true).hr, S_OK);
    Call got = invoke(dispatch, 1, DISPATCH_PROPERTYGET, {});
    EXPECT_EQ(ansi(got.result.v), "first");
    EXPECT_NE(got.result.v.bstrVal, object->m_value.bstrVal);  // a copy, not the member itself
    EXPECT_NE(object->m_value.bstrVal, text.v.bstrVal);        // stored as a copy too

    LONG caller = 17;
    VARIANT byRef;
    byRef.vt = VT_BYREF | VT_I4;
    byRef.plVal = &caller;
    ASSERT_EQ(invoke(dispatch, 1, DISPATCH_PROPERTYPUT, {byRef}, DISPID_PROPERTYPUT, true).hr, S_OK);
    caller = 99;  // the property must not keep a pointer into the caller's memory
    EXPECT_EQ(object->m_value.vt, VT_I4);
    EXPECT_EQ(invoke(dispatch, 1, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}).result.v.lVal, 17);

    Variant level = Variant::text("12");
    ASSERT_EQ(invoke(dispatch, 9, DISPATCH_PROPERTYPUT, {level.v}, DISPID_PROPERTYPUT, true).hr, S_OK);
    EXPECT_EQ(object->m_level, 12);
    Variant bad = Variant::text("twelve");
    Call refused = invoke(dispatch, 9, DISPATCH_PROPERTYPUT, {bad.v}, DISPID_PROPERTYPUT, true);
    EXPECT_EQ(refused.hr, DISP_E_TYPEMISMATCH);
    EXPECT_EQ(refused.argErr, 0u);
    EXPECT_EQ(object->m_level, 12);
    object->ExternalRelease();
}

TEST_F(DispatchTest, EveryInterfaceOfTheChainIsTheSameDispatchInterface)
{
    auto* object = new Recorder3;
    IDispatch* expected = object->GetIDispatch(FALSE);
    for (const IID* iid : {&IID_IRecorder3, &IID_IRecorder2, &IID_IRecorder, &IID_IDispatch, &IID_IUnknown}) {
        void* part = nullptr;
        EXPECT_EQ(expected->QueryInterface(*iid, &part), S_OK);
        EXPECT_EQ(part, static_cast<void*>(expected));
        static_cast<IUnknown*>(part)->Release();
    }
    void* part = reinterpret_cast<void*>(1);
    EXPECT_EQ(expected->QueryInterface(IID_IUnrelated, &part), E_NOINTERFACE);
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(expected->QueryInterface(IID_IClassFactory, &part), E_NOINTERFACE);
    EXPECT_EQ(CCmdTarget::FromIDispatch(expected), object);
    EXPECT_EQ(object->GetReferenceCount(), 1);

    // A base-class object does not answer a derived class's identifier.
    auto* base = new Recorder;
    EXPECT_EQ(base->GetIDispatch(FALSE)->QueryInterface(IID_IRecorder2, &part), E_NOINTERFACE);
    base->ExternalRelease();
    object->ExternalRelease();
}

TEST_F(DispatchTest, LastReleaseDestroysOnceAndGivesBackTheLock)
{
    const int alive = g_alive;
    auto* object = new Recorder3;
    EXPECT_EQ(AfxOleGetLockCount(), lockBefore + 3);  // one count per class level
    IDispatch* dispatch = object->GetIDispatch(TRUE);
    EXPECT_EQ(dispatch->AddRef(), 3u);
    EXPECT_EQ(dispatch->Release(), 2u);
    EXPECT_EQ(dispatch->Release(), 1u);
    EXPECT_EQ(g_alive, alive + 1);
    EXPECT_EQ(dispatch->Release(), 0u);  // the destructor's own AddRef/Release pair is harmless
    EXPECT_EQ(g_alive, alive);
    EXPECT_EQ(AfxOleGetLockCount(), lockBefore);
}

TEST_F(DispatchTest, ObjectsWithoutAutomationHaveNoDispatchInterface)
{
    CCmdTarget plain;
    EXPECT_EQ(plain.GetIDispatch(FALSE), nullptr);
    void* part = reinterpret_cast<void*>(1);
    EXPECT_EQ(plain.ExternalQueryInterface(&IID_IDispatch, &part), E_NOINTERFACE);
    EXPECT_EQ(part, nullptr);
    EXPECT_EQ(plain.ExternalQueryInterface(&IID_IDispatch, nullptr), E_POINTER);
}

// The interface as a C client sees it: a pointer to a table of plain functions.
struct DispatchVtbl {
    HRESULT (*QueryInterface)(void*, const IID*, void**);
    ULONG (*AddRef)(void*);
    ULONG (*Release)(void*);
    HRESULT (*GetTypeInfoCount)(void*, UINT*);
    HRESULT (*GetTypeInfo)(void*, UINT, LCID, void**);
    HRESULT (*GetIDsOfNames)(void*, const IID*, char16_t**, UINT, LCID, DISPID*);
    HRESULT (*Invoke)(void*, DISPID, const IID*, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
};

TEST_F(DispatchTest, CallableThroughAPlainCVtable)
{
    auto* object = new Recorder;
    void* raw = object->GetIDispatch(FALSE);
    const DispatchVtbl* vtbl = *static_cast<const DispatchVtbl* const*>(raw);
    char16_t name[] = u"getversion";
    char16_t* names[] = {name};
    DISPID id = 0;
    ASSERT_EQ(vtbl->GetIDsOfNames(raw, &IID_NULL, names, 1, 0, &id), S_OK);
    EXPECT_EQ(id, 4);
    DISPPARAMS none{nullptr, nullptr, 0, 0};
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(vtbl->Invoke(raw, id, &IID_NULL, 0, DISPATCH_METHOD | DISPATCH_PROPERTYGET, &none, &result, nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.fltVal, 1.5f);
    UINT count = 7;
    EXPECT_EQ(vtbl->GetTypeInfoCount(raw, &count), S_OK);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(vtbl->AddRef(raw), 2u);
    EXPECT_EQ(vtbl->Release(raw), 1u);
    EXPECT_EQ(vtbl->Release(raw), 0u);
}

}  // namespace
