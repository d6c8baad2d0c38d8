// A process without a desktop: top-level windows cannot be made, quietly; message-only
// windows still work.
#include "platform/window.h"
#include "platform/window/headless_desktop.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

const bool noDesktop = [] {
    setenv("ZENDRIK_DESKTOP", "none", 1);
    return true;
}();

LRESULT proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        return 5;
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST(NoDesktop, TopLevelWindowsFailQuietlyAndMessageOnlyWindowsWork)
{
    WNDCLASSA wc {};
    wc.lpfnWndProc = proc;
    wc.lpszClassName = "NoDesktopTest";
    ASSERT_NE(RegisterClassA(&wc), 0);
    EXPECT_EQ(zendrik::window::desktopKind(), zendrik::window::DesktopKind::None);

    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    HWND top = CreateWindowExA(0, "NoDesktopTest", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, nullptr);
    DWORD error = GetLastError();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(top, nullptr);
    EXPECT_EQ(error, ERROR_DEVICE_NOT_CONNECTED);

    HWND hidden = CreateWindowExA(0, "NoDesktopTest", "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    ASSERT_NE(hidden, nullptr);
    EXPECT_EQ(SendMessageA(hidden, WM_USER, 0, 0), 5);
    EXPECT_TRUE(PostMessageA(hidden, WM_USER + 1, 0, 0));
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, hidden, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    EXPECT_TRUE(zendrik::window::screenPicture().pixels.empty());
    EXPECT_TRUE(DestroyWindow(hidden));
}

}  // namespace
