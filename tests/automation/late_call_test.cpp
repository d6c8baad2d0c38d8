// DispatchCall: text arguments made into BSTRs and freed again, text results copied out when
// they fit, property puts, refused arguments located. Leaks show in the sanitizer build.
#include "platform/automation.h"
#include "test_object.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using automation_test::TestObject;

struct LateCallTest : ::testing::Test {
    LateCallTest()
    {
        frame.text = text;
        frame.textCapacity = 8;
    }
    ~LateCallTest() override { object->Release(); }

    // Slot `slot` names units [first, first + length) of the call's text block.
    void textArgument(UINT slot, std::uint64_t first, std::uint64_t length)
    {
        VARIANT& argument = frame.arguments[slot];
        argument.vt = VT_LPWSTR;
        argument.ullVal = first;
        argument.brecVal.pRecInfo = reinterpret_cast<void*>(static_cast<std::uintptr_t>(length));
    }
    std::u16string copiedText() const
    {
        EXPECT_EQ(frame.result.vt, VT_LPWSTR);
        return std::u16string(text, frame.result.ullVal);
    }

    TestObject* object = new TestObject;
    DISPATCHFRAME frame{};
    OLECHAR text[8]{};
};

TEST_F(LateCallTest, TextArgumentsComeFromTheirSliceAndShortResultsAreCopiedOut)
{
    const std::u16string block = u"xxHello";
    textArgument(0, 2, 5);
    ASSERT_EQ(DispatchCall(object, TestObject::EchoText, DISPATCH_METHOD, 1, block.c_str(), &frame), S_OK);
    EXPECT_EQ(copiedText(), u"Hello");
    EXPECT_EQ(frame.arguments[0].vt, VT_EMPTY);  // the BSTR made for the call is gone

    // Nine units do not fit the eight of the frame: the BSTR stays the caller's.
    const std::u16string longer = u"123456789";
    textArgument(0, 0, 9);
    ASSERT_EQ(DispatchCall(object, TestObject::EchoText, DISPATCH_METHOD, 1, longer.c_str(), &frame), S_OK);
    ASSERT_EQ(frame.result.vt, VT_BSTR);
    EXPECT_EQ(std::u16string(frame.result.bstrVal, SysStringLen(frame.result.bstrVal)), longer);
    VariantClear(&frame.result);

    // An empty text without any block is still a text.
    textArgument(0, 0, 0);
    ASSERT_EQ(DispatchCall(object, TestObject::EchoText, DISPATCH_METHOD, 1, nullptr, &frame), S_OK);
    EXPECT_EQ(copiedText(), u"");
}

TEST_F(LateCallTest, PropertyPutNamesItsArgumentAndGetReadsItBack)
{
    const std::u16string block = u"abc";
    textArgument(0, 0, 3);
    ASSERT_EQ(DispatchCall(object, TestObject::Value, DISPATCH_PROPERTYPUT, 1, block.c_str(), &frame), S_OK);
    EXPECT_EQ(frame.result.vt, VT_EMPTY);
    ASSERT_EQ(DispatchCall(object, TestObject::Value, DISPATCH_PROPERTYGET, 0, nullptr, &frame), S_OK);
    EXPECT_EQ(copiedText(), u"abc");

    frame.arguments[0].vt = VT_I4;
    frame.arguments[0].lVal = 7;
    ASSERT_EQ(DispatchCall(object, TestObject::Value, DISPATCH_PROPERTYPUT, 1, nullptr, &frame), S_OK);
    ASSERT_EQ(DispatchCall(object, TestObject::Value, DISPATCH_PROPERTYGET, 0, nullptr, &frame), S_OK);
    EXPECT_EQ(frame.result.vt, VT_I4);
    EXPECT_EQ(frame.result.lVal, 7);
}

TEST_F(LateCallTest, RefusedCallsSayWhichArgumentAndFreeWhatWasMade)
{
    // Add(first, second): rgvarg order puts the second argument in slot 0.
    const std::u16string block = u"12x";
    textArgument(1, 0, 2);  // "12", coerced to a number
    textArgument(0, 2, 1);  // "x", refused
    EXPECT_EQ(DispatchCall(object, TestObject::Add, DISPATCH_METHOD, 2, block.c_str(), &frame), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(frame.argumentError, 0u);
    EXPECT_EQ(frame.arguments[0].vt, VT_EMPTY);
    EXPECT_EQ(frame.arguments[1].vt, VT_EMPTY);

    textArgument(0, 2, 1);
    textArgument(1, 0, 2);
    EXPECT_EQ(DispatchCall(object, TestObject::Add, DISPATCH_METHOD, DISPATCHFRAME_ARGUMENTS + 1, block.c_str(), &frame),
              E_INVALIDARG);
    EXPECT_EQ(DispatchCall(nullptr, TestObject::Add, DISPATCH_METHOD, 0, nullptr, &frame), E_POINTER);
    // A text slot without a block is refused before anything is made.
    EXPECT_EQ(DispatchCall(object, TestObject::Add, DISPATCH_METHOD, 2, nullptr, &frame), E_INVALIDARG);

    ASSERT_EQ(DispatchCall(object, TestObject::Fail, DISPATCH_METHOD, 0, nullptr, &frame), DISP_E_EXCEPTION);
    EXPECT_EQ(std::u16string(frame.exception.bstrDescription), u"refused on purpose");
    SysFreeString(frame.exception.bstrDescription);
}

}  // namespace
