// VariantChangeType over the kinds a script passes and the kinds members declare, and the
// argument helper that servers use to read an Invoke call.
#include "platform/automation.h"
#include "test_object.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>
#include <string>

namespace {

using zendrik::automation::bstrView;

// A VARIANT described by value, so that table rows own nothing.
struct Value {
    Value() = default;
    Value(VARTYPE kind, std::int64_t i = 0, double r = 0, std::u16string t = {}, bool isNull = false)
        : vt(kind), integer(i), real(r), text(std::move(t)), nullText(isNull)
    {
    }
    VARTYPE vt = VT_EMPTY;
    std::int64_t integer = 0;
    double real = 0;
    std::u16string text;
    bool nullText = false;
};

Value empty() { return {VT_EMPTY}; }
Value null() { return {VT_NULL}; }
Value i2(std::int64_t v) { return {VT_I2, v}; }
Value i4(std::int64_t v) { return {VT_I4, v}; }
Value i8(std::int64_t v) { return {VT_I8, v}; }
Value ui1(std::int64_t v) { return {VT_UI1, v}; }
Value r4(double v) { return {VT_R4, 0, v}; }
Value r8(double v) { return {VT_R8, 0, v}; }
Value boolean(bool v) { return {VT_BOOL, v ? -1 : 0}; }
Value str(std::u16string v) { return {VT_BSTR, 0, 0, std::move(v)}; }
Value nullStr() { return {VT_BSTR, 0, 0, {}, true}; }
Value missing() { return {VT_ERROR, DISP_E_PARAMNOTFOUND}; }

VARIANT make(const Value& value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = value.vt;
    switch (value.vt) {
    case VT_I2: v.iVal = static_cast<SHORT>(value.integer); break;
    case VT_I4: case VT_ERROR: v.lVal = static_cast<LONG>(value.integer); break;
    case VT_I8: v.llVal = value.integer; break;
    case VT_UI1: v.bVal = static_cast<BYTE>(value.integer); break;
    case VT_R4: v.fltVal = static_cast<float>(value.real); break;
    case VT_R8: v.dblVal = value.real; break;
    case VT_BOOL: v.boolVal = static_cast<VARIANT_BOOL>(value.integer); break;
    case VT_BSTR:
        v.bstrVal = value.nullText ? nullptr
                                   : SysAllocStringLen(value.text.data(), static_cast<UINT>(value.text.size()));
        break;
    default: break;
    }
    return v;
}

void expectHolds(const VARIANT& actual, const Value& expected)
{
    ASSERT_EQ(actual.vt, expected.vt);
    switch (expected.vt) {
    case VT_I2: EXPECT_EQ(actual.iVal, expected.integer); break;
    case VT_I4: case VT_ERROR: EXPECT_EQ(actual.lVal, expected.integer); break;
    case VT_I8: EXPECT_EQ(actual.llVal, expected.integer); break;
    case VT_UI1: EXPECT_EQ(actual.bVal, expected.integer); break;
    case VT_R4: EXPECT_FLOAT_EQ(actual.fltVal, static_cast<float>(expected.real)); break;
    case VT_R8: EXPECT_DOUBLE_EQ(actual.dblVal, expected.real); break;
    case VT_BOOL: EXPECT_EQ(actual.boolVal, expected.integer); break;
    case VT_BSTR: EXPECT_EQ(bstrView(actual.bstrVal), expected.text); break;
    default: break;
    }
}

enum class Form { Value, ByRef, InVariant };

struct Case {
    const char* name;
    Value source;
    VARTYPE target;
    HRESULT hr;
    Value expected;
    Form form = Form::Value;
    USHORT flags = 0;
};

std::ostream& operator<<(std::ostream& out, const Case& c) { return out << c.name; }

class CoercionTest : public ::testing::TestWithParam<Case> {};

TEST_P(CoercionTest, ConvertsOrRefuses)
{
    const Case& c = GetParam();
    VARIANT source = make(c.source);
    VARIANT argument = source;
    VARIANT holder = source;  // for the VT_BYREF | VT_VARIANT form
    switch (c.form) {
    case Form::Value: break;
    case Form::ByRef:
        argument.vt = static_cast<VARTYPE>(VT_BYREF | source.vt);
        argument.byref = &source.llVal;  // every kind's value sits at the same offset
        break;
    case Form::InVariant:
        argument.vt = VT_BYREF | VT_VARIANT;
        argument.pvarVal = &holder;
        break;
    }
    VARIANT result;
    VariantInit(&result);
    EXPECT_EQ(VariantChangeType(&result, &argument, c.flags, c.target), c.hr);
    if (SUCCEEDED(c.hr))
        expectHolds(result, c.expected);
    else
        EXPECT_EQ(result.vt, VT_EMPTY) << "a refused coercion leaves the destination alone";
    VariantClear(&result);
    VariantClear(&source);
}

const double kNaN = std::numeric_limits<double>::quiet_NaN();

// clang-format off
const Case kToShort[] = {
    {"EmptyIsZero", empty(), VT_I2, S_OK, i2(0)},
    {"NullIsRefused", null(), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"MissingArgumentIsRefused", missing(), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"TrueIsMinusOne", boolean(true), VT_I2, S_OK, i2(-1)},
    {"FalseIsZero", boolean(false), VT_I2, S_OK, i2(0)},
    {"LongInRange", i4(-32768), VT_I2, S_OK, i2(-32768)},
    {"LongAboveRange", i4(32768), VT_I2, DISP_E_OVERFLOW, {}},
    {"HugeLong", i8(70000), VT_I2, DISP_E_OVERFLOW, {}},
    {"Byte", ui1(255), VT_I2, S_OK, i2(255)},
    {"HalfGoesToEvenDown", r8(2.5), VT_I2, S_OK, i2(2)},
    {"HalfGoesToEvenUp", r8(3.5), VT_I2, S_OK, i2(4)},
    {"NegativeHalfToEven", r8(-2.5), VT_I2, S_OK, i2(-2)},
    {"NegativeHalfToEvenAway", r8(-3.5), VT_I2, S_OK, i2(-4)},
    {"FloatHalf", r4(0.5), VT_I2, S_OK, i2(0)},
    {"BelowHalfDown", r8(1.49), VT_I2, S_OK, i2(1)},
    {"RoundsIntoOverflow", r8(32767.5), VT_I2, DISP_E_OVERFLOW, {}},
    {"RoundsToMinimum", r8(-32768.4), VT_I2, S_OK, i2(-32768)},
    {"NaNOverflows", r8(kNaN), VT_I2, DISP_E_OVERFLOW, {}},
    {"Digits", str(u"12"), VT_I2, S_OK, i2(12)},
    {"BlanksAround", str(u" \t12 \r\n"), VT_I2, S_OK, i2(12)},
    {"LeadingPlus", str(u"+7"), VT_I2, S_OK, i2(7)},
    {"LeadingMinus", str(u"-7"), VT_I2, S_OK, i2(-7)},
    {"DecimalRoundsToEven", str(u"2.5"), VT_I2, S_OK, i2(2)},
    {"Exponent", str(u"1e3"), VT_I2, S_OK, i2(1000)},
    {"PointOnly", str(u"5."), VT_I2, S_OK, i2(5)},
    {"Hex", str(u"&H1F"), VT_I2, S_OK, i2(31)},
    {"HexIsSixteenBitPattern", str(u"&hFFFF"), VT_I2, S_OK, i2(-1)},
    {"HexBeyondSixteenBits", str(u"&H10000"), VT_I2, DISP_E_OVERFLOW, {}},
    {"Octal", str(u"&O17"), VT_I2, S_OK, i2(15)},
    {"EmptyText", str(u""), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"BlankText", str(u"  "), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"NullTextIsEmpty", nullStr(), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"Letters", str(u"abc"), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"TrailingGarbage", str(u"12abc"), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"InnerBlank", str(u"1 2"), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"ThousandsSeparator", str(u"1,000"), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"CPrefixHex", str(u"0x10"), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"HexWithoutDigits", str(u"&H"), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"Infinity", str(u"inf"), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"NotANumber", str(u"nan"), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"DoubleSign", str(u"--1"), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"BooleanWord", str(u"True"), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"NonAsciiDigit", str(u"\u0661"), VT_I2, DISP_E_TYPEMISMATCH, {}},
    {"TextOutOfRange", str(u"99999"), VT_I2, DISP_E_OVERFLOW, {}},
    {"HugeExponent", str(u"1e400"), VT_I2, DISP_E_OVERFLOW, {}},
    {"TinyExponentIsZero", str(u"1e-400"), VT_I2, S_OK, i2(0)},
    {"TooManyDigits", str(u"123456789012345678901234567890"), VT_I2, DISP_E_OVERFLOW, {}},
    {"ByRefLong", i4(7), VT_I2, S_OK, i2(7), Form::ByRef},
    {"ByRefText", str(u"9"), VT_I2, S_OK, i2(9), Form::ByRef},
    {"ByRefBoolean", boolean(true), VT_I2, S_OK, i2(-1), Form::ByRef},
    {"VariantByRef", r8(2.5), VT_I2, S_OK, i2(2), Form::InVariant},
};

const Case kToText[] = {
    {"EmptyIsEmptyText", empty(), VT_BSTR, S_OK, str(u"")},
    {"NullIsRefused", null(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
    {"MissingArgumentIsRefused", missing(), VT_BSTR, DISP_E_TYPEMISMATCH, {}},
    {"Short", i2(-5), VT_BSTR, S_OK, str(u"-5")},
    {"LongLong", i8(1099511627776), VT_BSTR, S_OK, str(u"1099511627776")},
    {"Double", r8(1.5), VT_BSTR, S_OK, str(u"1.5")},
    {"DoubleShortestForm", r8(0.1), VT_BSTR, S_OK, str(u"0.1")},
    {"DoubleExponent", r8(1e20), VT_BSTR, S_OK, str(u"1E+20")},
    {"SmallExponent", r8(1.5e-7), VT_BSTR, S_OK, str(u"1.5E-07")},
    {"FifteenDigits", r8(1.0 / 3.0), VT_BSTR, S_OK, str(u"0.333333333333333")},
    {"NegativeZero", r8(-0.0), VT_BSTR, S_OK, str(u"0")},
    {"FloatSevenDigits", r4(0.1), VT_BSTR, S_OK, str(u"0.1")},
    {"TrueAsNumber", boolean(true), VT_BSTR, S_OK, str(u"-1")},
    {"FalseAsNumber", boolean(false), VT_BSTR, S_OK, str(u"0")},
    {"TrueAsWord", boolean(true), VT_BSTR, S_OK, str(u"True"), Form::Value, VARIANT_ALPHABOOL},
    {"TextIsCopied", str(u"a\u00E4"), VT_BSTR, S_OK, str(u"a\u00E4")},
    {"NullTextIsEmpty", nullStr(), VT_BSTR, S_OK, str(u"")},
    {"ByRefText", str(u"ref"), VT_BSTR, S_OK, str(u"ref"), Form::ByRef},
    {"ByRefLong", i4(42), VT_BSTR, S_OK, str(u"42"), Form::ByRef},
};

const Case kToOther[] = {
    {"BoolFromEmpty", empty(), VT_BOOL, S_OK, boolean(false)},
    {"BoolFromNonZero", i2(2), VT_BOOL, S_OK, boolean(true)},
    {"BoolFromFraction", r8(0.25), VT_BOOL, S_OK, boolean(true)},
    {"BoolFromWord", str(u" tRUe "), VT_BOOL, S_OK, boolean(true)},
    {"BoolFromFalseWord", str(u"False"), VT_BOOL, S_OK, boolean(false)},
    {"BoolFromNumberText", str(u"0"), VT_BOOL, S_OK, boolean(false)},
    {"BoolFromOtherWord", str(u"yes"), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
    {"BoolFromNull", null(), VT_BOOL, DISP_E_TYPEMISMATCH, {}},
    {"FloatFromText", str(u"1.5"), VT_R4, S_OK, r4(1.5)},
    {"FloatFromTrue", boolean(true), VT_R4, S_OK, r4(-1)},
    {"FloatOverflow", r8(1e39), VT_R4, DISP_E_OVERFLOW, {}},
    {"DoubleFromLongLong", i8(-3), VT_R8, S_OK, r8(-3)},
    {"LongFromHexPattern", str(u"&HFFFFFFFF"), VT_I4, S_OK, i4(-1)},
    {"LongFromSixteenBitHex", str(u"&HFFFF"), VT_I4, S_OK, i4(-1)},
    {"LongFromWideHex", str(u"&H10000"), VT_I4, S_OK, i4(65536)},
    {"LongOverflow", str(u"2147483648"), VT_I4, DISP_E_OVERFLOW, {}},
    {"LongLongMaximum", str(u"9223372036854775807"), VT_I8, S_OK, i8(std::numeric_limits<std::int64_t>::max())},
    {"LongLongMinimum", str(u"-9223372036854775808"), VT_I8, S_OK, i8(std::numeric_limits<std::int64_t>::min())},
    {"LongLongOverflow", str(u"9223372036854775808"), VT_I8, DISP_E_OVERFLOW, {}},
    {"ByteFromNegative", i2(-1), VT_UI1, DISP_E_OVERFLOW, {}},
    {"ByteFromNegativeHalf", r8(-0.5), VT_UI1, S_OK, ui1(0)},
    {"VariantKeepsKind", i4(5), VT_VARIANT, S_OK, i4(5)},
    {"VariantReadsThroughReference", str(u"deref"), VT_VARIANT, S_OK, str(u"deref"), Form::ByRef},
    {"VariantKeepsMissingArgument", missing(), VT_VARIANT, S_OK, missing()},
    {"ObjectFromNumber", i4(1), VT_DISPATCH, DISP_E_TYPEMISMATCH, {}},
    {"EmptyFromNumber", i4(1), VT_EMPTY, DISP_E_TYPEMISMATCH, {}},
    {"DateIsNotSupported", i4(1), VT_DATE, DISP_E_TYPEMISMATCH, {}},
    {"ArrayTarget", i4(1), VT_ARRAY | VT_I4, DISP_E_BADVARTYPE, {}},
    {"ByRefTarget", i4(1), VT_BYREF | VT_I4, DISP_E_BADVARTYPE, {}},
    {"UnknownSource", {0x7F}, VT_I4, DISP_E_BADVARTYPE, {}},
};
// clang-format on

std::string caseName(const ::testing::TestParamInfo<Case>& info) { return info.param.name; }

INSTANTIATE_TEST_SUITE_P(ToShort, CoercionTest, ::testing::ValuesIn(kToShort), caseName);
INSTANTIATE_TEST_SUITE_P(ToText, CoercionTest, ::testing::ValuesIn(kToText), caseName);
INSTANTIATE_TEST_SUITE_P(ToOther, CoercionTest, ::testing::ValuesIn(kToOther), caseName);

TEST(CoercionInPlaceTest, ReplacesTheSourceAndFreesItsString)
{
    VARIANT v = make(str(u"12"));
    ASSERT_EQ(VariantChangeType(&v, &v, 0, VT_I2), S_OK);
    expectHolds(v, i2(12));
    v = make(str(u"x"));
    EXPECT_EQ(VariantChangeType(&v, &v, 0, VT_I2), DISP_E_TYPEMISMATCH);
    expectHolds(v, str(u"x"));
    VariantClear(&v);
    EXPECT_EQ(VariantChangeType(nullptr, &v, 0, VT_I2), E_INVALIDARG);
    EXPECT_EQ(VariantChangeType(&v, nullptr, 0, VT_I2), E_INVALIDARG);
}

// An object converts through its default member, fetched with a property get.
class ObjectCoercionTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_object = new automation_test::TestObject;
        VariantInit(&m_source);
        m_source.vt = VT_DISPATCH;
        m_source.pdispVal = m_object;
        VariantInit(&m_result);
    }
    void TearDown() override
    {
        VariantClear(&m_result);
        VariantClear(&m_source);
    }
    void setDefault(const Value& value)
    {
        VARIANT v = make(value);
        DISPID named = DISPID_PROPERTYPUT;
        DISPPARAMS put{&v, &named, 1, 1};
        ASSERT_EQ(m_object->Invoke(DISPID_VALUE, IID_NULL, 0, DISPATCH_PROPERTYPUT, &put, nullptr, nullptr,
                                   nullptr),
                  S_OK);
        VariantClear(&v);
    }
    automation_test::TestObject* m_object = nullptr;
    VARIANT m_source;
    VARIANT m_result;
};

TEST_F(ObjectCoercionTest, DefaultValueIsConvertedInTurn)
{
    setDefault(str(u"2.5"));
    ASSERT_EQ(VariantChangeType(&m_result, &m_source, 0, VT_I2), S_OK);
    expectHolds(m_result, i2(2));
    EXPECT_EQ(VariantChangeType(&m_result, &m_source, VARIANT_NOVALUEPROP, VT_I2), DISP_E_TYPEMISMATCH);
    setDefault(str(u"many"));
    EXPECT_EQ(VariantChangeType(&m_result, &m_source, 0, VT_I2), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(m_object->references(), 1u);
}

TEST_F(ObjectCoercionTest, ObjectTargetsShareTheObject)
{
    ASSERT_EQ(VariantChangeType(&m_result, &m_source, 0, VT_DISPATCH), S_OK);
    EXPECT_EQ(m_result.pdispVal, m_object);
    EXPECT_EQ(m_object->references(), 2u);
    ASSERT_EQ(VariantChangeType(&m_result, &m_source, 0, VT_UNKNOWN), S_OK);
    EXPECT_EQ(m_result.vt, VT_UNKNOWN);
    EXPECT_EQ(m_object->references(), 2u) << "the earlier copy was released";
    m_source.pdispVal = nullptr;
    EXPECT_EQ(VariantChangeType(&m_result, &m_source, 0, VT_I2), DISP_E_TYPEMISMATCH);
    m_source.pdispVal = m_object;
}

// f(3, "x", 2.5, <missing>) as a caller passes it: last argument first.
class ArgumentTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_arguments[0] = make(missing());
        m_arguments[1] = make(r8(2.5));
        m_arguments[2] = make(str(u"x"));
        m_arguments[3] = make(i2(3));
        VariantInit(&m_out);
    }
    void TearDown() override
    {
        for (VARIANT& v : m_arguments)
            VariantClear(&v);
        VariantClear(&m_out);
    }
    HRESULT get(UINT position, VARTYPE type)
    {
        VariantClear(&m_out);
        m_argErr = 99;
        return zendrik::automation::getArgument(m_params, position, type, m_out, &m_argErr);
    }
    VARIANT m_arguments[4];
    DISPPARAMS m_params{m_arguments, nullptr, 4, 0};
    VARIANT m_out;
    UINT m_argErr = 99;
};

TEST_F(ArgumentTest, PositionsCountFromTheFirstArgument)
{
    struct Row {
        UINT position;
        VARTYPE type;
        HRESULT hr;
        Value expected;
        UINT argErr;
    };
    const Row rows[] = {
        {0, VT_I2, S_OK, i2(3), 99},
        {1, VT_BSTR, S_OK, str(u"x"), 99},
        {1, VT_I2, DISP_E_TYPEMISMATCH, {}, 2},
        {2, VT_I2, S_OK, i2(2), 99},
        {2, VT_BSTR, S_OK, str(u"2.5"), 99},
        {3, VT_I2, DISP_E_PARAMNOTOPTIONAL, {}, 0},
        {3, VT_VARIANT, S_OK, missing(), 99},
        {4, VT_I2, DISP_E_PARAMNOTFOUND, {}, 99},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(::testing::Message() << "position " << row.position << " type " << row.type);
        EXPECT_EQ(get(row.position, row.type), row.hr);
        EXPECT_EQ(m_argErr, row.argErr);
        if (SUCCEEDED(row.hr))
            expectHolds(m_out, row.expected);
    }
}

TEST_F(ArgumentTest, NamedArgumentsAreNotPositional)
{
    DISPID named = DISPID_PROPERTYPUT;
    m_params.rgdispidNamedArgs = &named;
    m_params.cNamedArgs = 1;  // the missing argument in front is the named one
    EXPECT_EQ(get(0, VT_I2), S_OK);
    expectHolds(m_out, i2(3));
    EXPECT_EQ(get(3, VT_VARIANT), DISP_E_PARAMNOTFOUND);
    m_params.cNamedArgs = 5;
    EXPECT_EQ(get(0, VT_I2), E_INVALIDARG);
}

}  // namespace
