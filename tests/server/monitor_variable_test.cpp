// ZENDRIK_MONITOR: a classic object shows its traffic in the library's monitor window without a
// change to the script, and every member answers as it does without the variable.
#include "dialog_driver.h"
#include "server_client.h"
#include "test_support.h"

#include "class_ids.h"
#include "platform/base.h"
#include "platform/window.h"
#include "platform/window/headless_desktop.h"

#include <gtest/gtest.h>

#include <fstream>
#include <optional>

using namespace servertest;
using namespace zendrik::server;

namespace {

constexpr COLORREF kSent = RGB(0, 0, 160);
constexpr COLORREF kReceived = RGB(176, 0, 0);

bool showsColour(HWND window, COLORREF colour)
{
    const zendrik::window::Picture picture = zendrik::window::windowPicture(window);
    const std::uint32_t wanted = (GetRValue(colour) << 16) | (GetGValue(colour) << 8) | GetBValue(colour);
    for (std::uint32_t pixel : picture.pixels) {
        if (pixel == wanted)
            return true;
    }
    return false;
}

class MonitorVariable : public ::testing::Test {
protected:
    MonitorVariable()
    {
        // The objects' default port is COM2.
        std::ofstream(m_home.zendrikDir() + "/ports.ini") << "[Ports]\nCOM2=" << m_pty.devicePath() << "\n";
    }

    // What a script sees of one exchange, as text, so two runs can be compared whole.
    std::string exchange(IDispatch* object)
    {
        std::string seen;
        seen += call(object, "OpenPort").result.get().boolVal == VARIANT_TRUE ? "open " : "closed ";
        call(object, "SendStr", { Value::text("ping") });
        seen += m_pty.receive(4) + " ";
        m_pty.send("pong\r\n");
        testsupport::waitForQueued(m_pty.devicePath(), 6);
        seen += call(object, "IsStringAvailable").result.get().boolVal == VARIANT_TRUE ? "available " : "none ";
        Value buffer = call(object, "ReceiveBuffer", {}, DISPATCH_PROPERTYGET).result;
        VARIANT text;
        VariantInit(&text);
        if (SUCCEEDED(VariantChangeType(&text, &buffer.get(), 0, VT_BSTR)) && text.bstrVal)
            seen += std::to_string(SysStringLen(text.bstrVal));
        VariantClear(&text);
        seen += " " + std::to_string(call(object, "ReadChar").result.get().iVal);
        return seen;
    }

    testsupport::ConfigHome m_home;
    testsupport::PtyPair m_pty;
    Module m_module{ZENDRIK_MODULE_PATH};
};

TEST_F(MonitorVariable, ShowsBothDirectionsInTheirColoursAndGoesWithThePort)
{
    testsupport::ScopedEnv monitor("ZENDRIK_MONITOR", std::string("com1, COM2"));
    IDispatch* object = m_module.create(CLSID_V24Auto);
    ASSERT_TRUE(object);
    exchange(object);

    HWND window = dialogtest::waitForWindow("COM2 traffic");
    ASSERT_TRUE(window);
    EXPECT_TRUE(dialogtest::waitUntil([&] { return showsColour(window, kSent) && showsColour(window, kReceived); }));

    call(object, "ClosePort");
    EXPECT_TRUE(dialogtest::waitUntil([] { return FindWindowA(nullptr, "COM2 traffic") == nullptr; }));
    object->Release();
}

TEST_F(MonitorVariable, ClosingTheWindowLeavesThePortWorking)
{
    testsupport::ScopedEnv monitor("ZENDRIK_MONITOR", std::string("1"));
    IDispatch* object = m_module.create(CLSID_V24Auto2);
    ASSERT_TRUE(object);
    ASSERT_EQ(call(object, "OpenPort").result.get().boolVal, VARIANT_TRUE);
    HWND window = dialogtest::waitForWindow("COM2 traffic");
    ASSERT_TRUE(window);
    PostMessageA(window, WM_CLOSE, 0, 0);
    // The window hands its detach to the channel's thread, served while the script pumps.
    EXPECT_TRUE(dialogtest::waitUntil([&] {
        call(object, "ControlToWindows");
        return FindWindowA(nullptr, "COM2 traffic") == nullptr;
    }));
    call(object, "SendStr", { Value::text("after") });
    EXPECT_EQ(m_pty.receive(5), "after");
    call(object, "ClosePort");
    object->Release();
}

TEST_F(MonitorVariable, MembersAnswerAlikeWithAndWithout)
{
    std::vector<std::string> runs;
    for (const std::optional<std::string>& value : { std::optional<std::string>(), std::optional<std::string>("COM2"),
                                                     std::optional<std::string>("COM3") }) {
        SCOPED_TRACE(value.value_or("(unset)"));
        testsupport::ScopedEnv monitor("ZENDRIK_MONITOR", value);
        IDispatch* object = m_module.create(CLSID_V24Auto3);
        ASSERT_TRUE(object);
        runs.push_back(exchange(object));
        EXPECT_EQ(FindWindowA(nullptr, "COM2 traffic") != nullptr, value == "COM2");
        call(object, "ClosePort");
        object->Release();
        m_pty.drain(std::chrono::milliseconds(0));
    }
    EXPECT_EQ(runs[0], "open ping available 6 -3");
    EXPECT_EQ(runs[1], runs[0]);
    EXPECT_EQ(runs[2], runs[0]);
}

}  // namespace
