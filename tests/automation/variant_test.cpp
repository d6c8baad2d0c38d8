// Automation strings and the VARIANT life cycle: lengths and terminators, ANSI conversion,
// deep copies, references on objects, by-reference forms.
#include "platform/automation.h"
#include "test_object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zendrik::automation::ansiToBstr;
using zendrik::automation::bstrToAnsi;
using zendrik::automation::bstrView;

TEST(BstrTest, KeepsItsLengthAndEndsWithANul)
{
    BSTR text = SysAllocString(u"abc");
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(SysStringLen(text), 3u);
    EXPECT_EQ(SysStringByteLen(text), 6u);
    EXPECT_EQ(text[3], 0);
    std::uint32_t prefix = 0;
    std::memcpy(&prefix, reinterpret_cast<const char*>(text) - 4, 4);
    EXPECT_EQ(prefix, 6u) << "byte length sits in front of the text";
    SysFreeString(text);

    const OLECHAR withNul[] = {u'a', 0, u'b'};
    text = SysAllocStringLen(withNul, 3);
    EXPECT_EQ(bstrView(text), std::u16string_view(withNul, 3));
    SysFreeString(text);

    text = SysAllocStringLen(nullptr, 4);
    EXPECT_EQ(bstrView(text), std::u16string(4, u'\0'));
    SysFreeString(text);

    text = SysAllocStringByteLen("xyz", 3);
    EXPECT_EQ(SysStringByteLen(text), 3u);
    EXPECT_EQ(SysStringLen(text), 1u);
    SysFreeString(text);

    EXPECT_EQ(SysAllocString(nullptr), nullptr);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(SysStringByteLen(nullptr), 0u);
    SysFreeString(nullptr);
}

TEST(BstrTest, AnsiTextCrossesAsWindows1252)
{
    struct Row {
        std::string ansi;
        std::u16string wide;
    };
    const Row rows[] = {
        {"", u""},
        {"Port COM1", u"Port COM1"},
        {"\x80", u"\u20AC"},           // euro sign
        {"\x81\x8D\x8F\x90\x9D", u"\u0081\u008D\u008F\u0090\u009D"},  // undefined in 1252: same value
        {"\xE4\xF6\xFC\xDF", u"\u00E4\u00F6\u00FC\u00DF"},
        {std::string("a\0b", 3), std::u16string(u"a\0b", 3)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.ansi);
        BSTR text = ansiToBstr(row.ansi);
        ASSERT_NE(text, nullptr);
        EXPECT_EQ(bstrView(text), row.wide);
        EXPECT_EQ(bstrToAnsi(text), row.ansi);
        SysFreeString(text);
    }
    EXPECT_EQ(bstrToAnsi(nullptr), "");
    BSTR chinese = SysAllocString(u"\u4E2D");
    EXPECT_EQ(bstrToAnsi(chinese), "?");
    SysFreeString(chinese);
}

class VariantTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        VariantInit(&m_source);
        VariantInit(&m_copy);
    }
    void TearDown() override
    {
        VariantClear(&m_copy);
        VariantClear(&m_source);
    }
    VARIANT m_source;
    VARIANT m_copy;
};

TEST_F(VariantTest, CopyDuplicatesStringsAndReplacesTheOldValue)
{
    m_source.vt = VT_BSTR;
    const OLECHAR text[] = {u'x', 0, u'y'};
    m_source.bstrVal = SysAllocStringLen(text, 3);
    m_copy.vt = VT_BSTR;
    m_copy.bstrVal = SysAllocString(u"old");  // freed by the copy (the leak checker sees it)

    ASSERT_EQ(VariantCopy(&m_copy, &m_source), S_OK);
    EXPECT_EQ(m_copy.vt, VT_BSTR);
    EXPECT_NE(m_copy.bstrVal, m_source.bstrVal);
    EXPECT_EQ(bstrView(m_copy.bstrVal), bstrView(m_source.bstrVal));
    EXPECT_EQ(VariantCopy(&m_copy, &m_copy), S_OK);

    m_source.bstrVal[0] = u'z';
    EXPECT_EQ(m_copy.bstrVal[0], u'x');
}

TEST_F(VariantTest, CopyAndClearCountReferencesOnObjects)
{
    auto* object = new automation_test::TestObject;
    m_source.vt = VT_DISPATCH;
    m_source.pdispVal = object;
    ASSERT_EQ(VariantCopy(&m_copy, &m_source), S_OK);
    EXPECT_EQ(object->references(), 2u);
    ASSERT_EQ(VariantClear(&m_copy), S_OK);
    EXPECT_EQ(m_copy.vt, VT_EMPTY);
    EXPECT_EQ(object->references(), 1u);
    // m_source's reference goes in TearDown.
}

TEST_F(VariantTest, CopyKeepsReferencesAndCopyIndReadsThrough)
{
    BSTR owned = SysAllocString(u"shared");
    m_source.vt = VT_BYREF | VT_BSTR;
    m_source.pbstrVal = &owned;

    ASSERT_EQ(VariantCopy(&m_copy, &m_source), S_OK);
    EXPECT_EQ(m_copy.vt, VT_BYREF | VT_BSTR);
    EXPECT_EQ(m_copy.pbstrVal, &owned);

    ASSERT_EQ(VariantCopyInd(&m_copy, &m_source), S_OK);
    EXPECT_EQ(m_copy.vt, VT_BSTR);
    EXPECT_NE(m_copy.bstrVal, owned);
    EXPECT_EQ(bstrView(m_copy.bstrVal), u"shared");
    SysFreeString(owned);

    VARIANT inner;
    VariantInit(&inner);
    inner.vt = VT_I2;
    inner.iVal = -7;
    m_source.vt = VT_BYREF | VT_VARIANT;
    m_source.pvarVal = &inner;
    ASSERT_EQ(VariantCopyInd(&m_copy, &m_source), S_OK);
    EXPECT_EQ(m_copy.vt, VT_I2);
    EXPECT_EQ(m_copy.iVal, -7);

    ASSERT_EQ(VariantCopyInd(&m_source, &m_source), S_OK) << "in place";
    EXPECT_EQ(m_source.vt, VT_I2);
}

TEST_F(VariantTest, UnknownKindsAndNullPointersAreRefused)
{
    m_source.vt = 0x7F;
    EXPECT_EQ(VariantCopy(&m_copy, &m_source), DISP_E_BADVARTYPE);
    EXPECT_EQ(VariantClear(&m_source), DISP_E_BADVARTYPE);
    m_source.vt = VT_ARRAY | VT_I4;
    EXPECT_EQ(VariantClear(&m_source), DISP_E_BADVARTYPE);
    m_source.vt = VT_BYREF | VT_I4;
    m_source.plVal = nullptr;
    EXPECT_EQ(VariantCopyInd(&m_copy, &m_source), E_INVALIDARG);
    m_source.vt = VT_EMPTY;
    EXPECT_EQ(VariantClear(nullptr), E_INVALIDARG);
    EXPECT_EQ(VariantCopy(nullptr, &m_source), E_INVALIDARG);
    EXPECT_EQ(VariantCopy(&m_copy, nullptr), E_INVALIDARG);
}

}  // namespace
