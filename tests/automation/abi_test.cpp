// The binary shape that C and ctypes clients rely on: interface vtables, VARIANT layout,
// GUID text, HRESULT helpers.
#include "platform/automation.h"
#include "platform/base.h"
#include "test_object.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

// The dispatch vtable as a C client sees it: functions taking the object first.
struct CDispatchVtbl {
    HRESULT (*QueryInterface)(void*, const IID*, void**);
    ULONG (*AddRef)(void*);
    ULONG (*Release)(void*);
    HRESULT (*GetTypeInfoCount)(void*, UINT*);
    HRESULT (*GetTypeInfo)(void*, UINT, LCID, ITypeInfo**);
    HRESULT (*GetIDsOfNames)(void*, const IID*, LPOLESTR*, UINT, LCID, DISPID*);
    HRESULT (*Invoke)(void*, DISPID, const IID*, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*, UINT*);
};

TEST(AbiTest, DispatchIsCallableThroughAPlainCVtable)
{
    auto* object = new automation_test::TestObject;
    void* self = static_cast<IDispatch*>(object);
    const CDispatchVtbl* vtbl = *static_cast<CDispatchVtbl* const*>(self);

    EXPECT_EQ(vtbl->AddRef(self), 2u);
    void* unknown = nullptr;
    ASSERT_EQ(vtbl->QueryInterface(self, &IID_IUnknown, &unknown), S_OK);
    EXPECT_EQ(unknown, self);
    EXPECT_EQ(vtbl->Release(self), 2u);
    EXPECT_EQ(vtbl->Release(self), 1u);

    OLECHAR name[] = u"eChO";
    LPOLESTR names[] = {name};
    DISPID id = 99;
    ASSERT_EQ(vtbl->GetIDsOfNames(self, &IID_NULL, names, 1, LOCALE_USER_DEFAULT, &id), S_OK);
    EXPECT_EQ(id, automation_test::TestObject::Echo);

    VARIANT argument;
    VariantInit(&argument);
    argument.vt = VT_I4;
    argument.lVal = 1234;
    DISPPARAMS params{&argument, nullptr, 1, 0};
    VARIANT result;
    VariantInit(&result);
    ASSERT_EQ(vtbl->Invoke(self, id, &IID_NULL, LOCALE_USER_DEFAULT, DISPATCH_METHOD, &params, &result,
                           nullptr, nullptr),
              S_OK);
    EXPECT_EQ(result.vt, VT_I4);
    EXPECT_EQ(result.lVal, 1234);
    EXPECT_EQ(vtbl->Release(self), 0u);
}

extern "C" HRESULT c_header_call_with_integer(void* object, const OLECHAR* name, LONG argument, VARTYPE* type,
                                             LONG* value);
extern "C" UINT c_header_bstr_length(const OLECHAR* text);
extern "C" LONG c_header_byte_array_sum(const BYTE* bytes, ULONG count);

// The installed C header (zendrik/automation.h), used from C against a real object.
TEST(AbiTest, TheCHeaderCallsTheSameObjects)
{
    auto* object = new automation_test::TestObject;
    VARTYPE type = VT_EMPTY;
    LONG value = 0;
    EXPECT_EQ(c_header_call_with_integer(static_cast<IDispatch*>(object), u"Echo", -77, &type, &value), S_OK);
    EXPECT_EQ(type, VT_I4);
    EXPECT_EQ(value, -77);
    EXPECT_EQ(c_header_call_with_integer(static_cast<IDispatch*>(object), u"NoSuchMember", 1, &type, &value),
              DISP_E_UNKNOWNNAME);
    EXPECT_EQ(c_header_bstr_length(u"V24Auto.Auto"), 12u);
    const BYTE bytes[] = {0, 1, 0xFF, 0x80};
    EXPECT_EQ(c_header_byte_array_sum(bytes, 4), 0x180);
    object->Release();
}

TEST(AbiTest, LayoutsHaveTheirWindowsWidths)
{
    static_assert(sizeof(HRESULT) == 4 && sizeof(DISPID) == 4 && sizeof(LCID) == 4);
    static_assert(sizeof(VARIANT) == 24 && offsetof(VARIANT, vt) == 0 && offsetof(VARIANT, llVal) == 8);
    static_assert(sizeof(DISPPARAMS) == 24 && offsetof(DISPPARAMS, cArgs) == 16);
    static_assert(sizeof(EXCEPINFO) == 64 && offsetof(EXCEPINFO, scode) == 56);
    static_assert(sizeof(VARIANT_BOOL) == 2 && VARIANT_TRUE == -1);
    EXPECT_EQ(static_cast<std::uint32_t>(HRESULT_FROM_WIN32(ERROR_MOD_NOT_FOUND)), 0x8007007Eu);
    EXPECT_EQ(HRESULT_FROM_WIN32(0), S_OK);
    EXPECT_TRUE(SUCCEEDED(S_FALSE));
    EXPECT_TRUE(FAILED(DISP_E_TYPEMISMATCH));
}

TEST(AbiTest, GuidTextRoundTripsAndRejectsMalformedText)
{
    const std::string text = zendrik::automation::guidToString(IID_IDispatch);
    EXPECT_EQ(text, "{00020400-0000-0000-C000-000000000046}");
    OLECHAR wide[39];
    ASSERT_EQ(StringFromGUID2(automation_test::CLSID_TestObject, wide, 39), 39);
    CLSID parsed{};
    ASSERT_EQ(CLSIDFromString(wide, &parsed), S_OK);
    EXPECT_TRUE(IsEqualCLSID(parsed, automation_test::CLSID_TestObject));
    EXPECT_EQ(StringFromGUID2(IID_IDispatch, wide, 38), 0) << "no room for the NUL";

    for (const char* bad : {"", "00020400-0000-0000-C000-000000000046", "{00020400-0000-0000-C000-00000000004}",
                            "{00020400-0000-0000-C000-0000000000467}", "{0002040G-0000-0000-C000-000000000046}",
                            "{00020400+0000-0000-C000-000000000046}", "{+0020400-0000-0000-C000-000000000046}",
                            "{00020400-0000-0000-C000-000000000046"}) {
        SCOPED_TRACE(bad);
        EXPECT_FALSE(zendrik::automation::parseGuid(bad).has_value());
    }
    EXPECT_TRUE(zendrik::automation::parseGuid("{00020400-0000-0000-c000-000000000046}").has_value());
    EXPECT_EQ(CLSIDFromString(u"{nonsense}", &parsed), CO_E_CLASSSTRING);
    EXPECT_TRUE(IsEqualCLSID(parsed, CLSID_NULL));
    EXPECT_EQ(CLSIDFromString(u"{}", nullptr), E_INVALIDARG);
}

}  // namespace
