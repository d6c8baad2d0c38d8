// Byte arrays: the descriptor's layout as a C or ctypes host reads it, locking, and arrays in
// variant copies, clears and coercions.
#include "platform/automation.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

using zendrik::automation::bstrView;

SAFEARRAY* bytes(std::string_view data)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_UI1, 0, static_cast<ULONG>(data.size()));
    if (array && !data.empty())
        std::memcpy(array->pvData, data.data(), data.size());
    return array;
}

std::string contents(SAFEARRAY* array)
{
    void* data = nullptr;
    if (FAILED(SafeArrayAccessData(array, &data)))
        return "<no access>";
    std::string text(static_cast<const char*>(data), array->rgsabound[0].cElements);
    SafeArrayUnaccessData(array);
    return text;
}

TEST(SafeArrayTest, VectorsHaveTheirBoundsSizeAndKind)
{
    struct Row {
        VARTYPE type;
        LONG lower;
        ULONG count;
        UINT size;
    };
    const Row rows[] = {{VT_UI1, 0, 5, 1}, {VT_I2, -3, 4, 2}, {VT_BOOL, 1, 1, 2}, {VT_I4, 7, 0, 4},
                        {VT_R8, 0, 3, 8}, {VT_UI8, 2, 2, 8}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        SAFEARRAY* array = SafeArrayCreateVector(row.type, row.lower, row.count);
        ASSERT_NE(array, nullptr);
        EXPECT_EQ(SafeArrayGetDim(array), 1u);
        EXPECT_EQ(SafeArrayGetElemsize(array), row.size);
        LONG lower = 99, upper = 99;
        EXPECT_EQ(SafeArrayGetLBound(array, 1, &lower), S_OK);
        EXPECT_EQ(SafeArrayGetUBound(array, 1, &upper), S_OK);
        EXPECT_EQ(lower, row.lower);
        EXPECT_EQ(upper, row.lower + static_cast<LONG>(row.count) - 1);
        EXPECT_EQ(SafeArrayGetLBound(array, 2, &lower), DISP_E_BADINDEX);
        EXPECT_EQ(SafeArrayGetUBound(array, 0, &upper), DISP_E_BADINDEX);
        VARTYPE kind = VT_EMPTY;
        EXPECT_EQ(SafeArrayGetVartype(array, &kind), S_OK);
        EXPECT_EQ(kind, row.type);
        // The layout a host reads without calling in: kind in front, data pointer at 16.
        std::uint32_t stored = 0;
        std::memcpy(&stored, reinterpret_cast<const char*>(array) - 4, 4);
        EXPECT_EQ(stored, row.type);
        EXPECT_EQ(*reinterpret_cast<void* const*>(reinterpret_cast<const char*>(array) + 16), array->pvData);
        EXPECT_NE(array->pvData, nullptr);
        EXPECT_EQ(SafeArrayDestroy(array), S_OK);
    }
    for (const VARTYPE refused : std::initializer_list<VARTYPE>{VT_BSTR, VT_VARIANT, VT_DISPATCH, VT_EMPTY, VT_ARRAY | VT_UI1})
        EXPECT_EQ(SafeArrayCreateVector(refused, 0, 1), nullptr) << refused;
}

TEST(SafeArrayTest, AnAccessedArrayIsLockedAgainstDestruction)
{
    SAFEARRAY* array = bytes("abc");
    void* data = nullptr;
    ASSERT_EQ(SafeArrayAccessData(array, &data), S_OK);
    EXPECT_EQ(data, array->pvData);
    EXPECT_EQ(SafeArrayDestroy(array), DISP_E_ARRAYISLOCKED);
    VARIANT holder;
    VariantInit(&holder);
    holder.vt = VT_ARRAY | VT_UI1;
    holder.parray = array;
    EXPECT_EQ(VariantClear(&holder), DISP_E_ARRAYISLOCKED);
    EXPECT_EQ(holder.vt, VT_ARRAY | VT_UI1);  // still holds it
    EXPECT_EQ(SafeArrayUnaccessData(array), S_OK);
    EXPECT_EQ(SafeArrayUnaccessData(array), E_UNEXPECTED);
    EXPECT_EQ(VariantClear(&holder), S_OK);
    EXPECT_EQ(holder.vt, VT_EMPTY);

    EXPECT_EQ(SafeArrayAccessData(nullptr, &data), E_INVALIDARG);
    EXPECT_EQ(data, nullptr);
    EXPECT_EQ(SafeArrayDestroy(nullptr), S_OK);
    // A host's own descriptor on its stack is not freed.
    unsigned char stackData[2] = {1, 2};
    SAFEARRAY onStack{1, 0x0002 /* FADF_STATIC */, 1, 0, stackData, {{2, 0}}};
    EXPECT_EQ(SafeArrayDestroy(&onStack), S_OK);
}

TEST(SafeArrayTest, VariantsCopyAndClearByteArraysDeeply)
{
    const std::string all = [] {
        std::string s;
        for (int i = 0; i < 256; ++i)
            s.push_back(static_cast<char>(i));
        return s;
    }();
    VARIANT source, copy, indirect, reference;
    VariantInit(&source);
    VariantInit(&copy);
    VariantInit(&indirect);
    VariantInit(&reference);
    source.vt = VT_ARRAY | VT_UI1;
    source.parray = bytes(all);
    ASSERT_EQ(VariantCopy(&copy, &source), S_OK);
    ASSERT_EQ(copy.vt, VT_ARRAY | VT_UI1);
    EXPECT_NE(copy.parray, source.parray);
    EXPECT_EQ(contents(copy.parray), all);

    reference.vt = VT_BYREF | VT_ARRAY | VT_UI1;
    reference.pparray = &source.parray;
    ASSERT_EQ(VariantCopyInd(&indirect, &reference), S_OK);
    EXPECT_EQ(indirect.vt, VT_ARRAY | VT_UI1);
    EXPECT_NE(indirect.parray, source.parray);
    EXPECT_EQ(contents(indirect.parray), all);

    EXPECT_EQ(VariantClear(&source), S_OK);
    EXPECT_EQ(contents(copy.parray), all);  // the copy owns its own bytes
    EXPECT_EQ(VariantClear(&copy), S_OK);
    EXPECT_EQ(VariantClear(&indirect), S_OK);
}

TEST(SafeArrayTest, TextAndBytesCoerceByTheirRawBytes)
{
    VARIANT text, array, back;
    VariantInit(&text);
    VariantInit(&array);
    VariantInit(&back);
    const OLECHAR wide[] = {u'A', 0, 0x20AC};
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocStringLen(wide, 3);
    ASSERT_EQ(VariantChangeType(&array, &text, 0, VT_ARRAY | VT_UI1), S_OK);
    ASSERT_EQ(array.vt, VT_ARRAY | VT_UI1);
    EXPECT_EQ(contents(array.parray), std::string("A\0\0\0\xAC\x20", 6));
    ASSERT_EQ(VariantChangeType(&back, &array, 0, VT_BSTR), S_OK);
    ASSERT_EQ(back.vt, VT_BSTR);
    EXPECT_EQ(bstrView(back.bstrVal), std::u16string_view(wide, 3));

    VARIANT number, out;
    VariantInit(&number);
    VariantInit(&out);
    number.vt = VT_I4;
    number.lVal = 5;
    EXPECT_EQ(VariantChangeType(&out, &number, 0, VT_ARRAY | VT_UI1), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &array, 0, VT_I4), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(VariantChangeType(&out, &array, 0, VT_ARRAY | VT_I4), DISP_E_BADVARTYPE);
    EXPECT_EQ(out.vt, VT_EMPTY);
    ASSERT_EQ(VariantChangeType(&out, &array, 0, VT_VARIANT), S_OK);
    EXPECT_EQ(contents(out.parray), contents(array.parray));
    VariantClear(&out);
    VariantClear(&text);
    VariantClear(&array);
    VariantClear(&back);
}

}  // namespace
