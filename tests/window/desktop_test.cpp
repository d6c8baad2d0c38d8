// The headless desktop end to end: pixels that painting leaves, PNG pictures, and input
// injected at screen coordinates that reaches the right window procedure.
#include "test_window.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <deque>

using namespace windowtest;
using zendrik::window::colourAt;
using zendrik::window::Picture;

namespace {

class Desktop : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (HWND h : m_made)
            DestroyWindow(h);
        pump();
    }
    TestWindow& object() { return m_objects.emplace_back(); }
    HWND make(TestWindow& object, DWORD style, RECT rect, HWND parent = nullptr, int id = 0)
    {
        HWND h = makeWindow(object, style, parent, rect, id);
        if (h && !parent)
            m_made.push_back(h);
        return h;
    }
    // A point on the screen where the window answers `code` to WM_NCHITTEST.
    static POINT findHit(HWND h, LRESULT code)
    {
        RECT r;
        GetWindowRect(h, &r);
        for (int y = r.top; y < r.bottom; ++y) {
            for (int x = r.left; x < r.right; ++x) {
                if (SendMessageA(h, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y))) == code)
                    return POINT { x, y };
            }
        }
        ADD_FAILURE() << "no point with hit code " << code;
        return POINT {};
    }
    static int countColour(const Picture& p, const RECT& r, COLORREF colour)
    {
        int n = 0;
        for (int y = std::max<LONG>(r.top, 0); y < std::min<LONG>(r.bottom, p.height); ++y) {
            for (int x = std::max<LONG>(r.left, 0); x < std::min<LONG>(r.right, p.width); ++x)
                n += colourAt(p, x, y) == colour;
        }
        return n;
    }
    std::vector<HWND> m_made;
    std::deque<TestWindow> m_objects;
};

constexpr COLORREF red = RGB(255, 0, 0);
constexpr COLORREF black = RGB(0, 0, 0);
constexpr COLORREF face = RGB(192, 192, 192);

TEST_F(Desktop, PaintingLeavesFilledRectanglesAndTextInThePicture)
{
    TestWindow& w = object();
    SIZE extent {};
    w.handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        HBRUSH brush = CreateSolidBrush(red);
        RECT box { 10, 10, 50, 30 };
        FillRect(dc, &box, brush);
        DeleteObject(brush);
        SetBkMode(dc, TRANSPARENT);
        TextOutA(dc, 60, 10, "Hello", 5);
        GetTextExtentPoint32A(dc, "Hello", 5, &extent);
        EndPaint(h, &ps);
        return 0;
    };
    HWND h = make(w, WS_POPUP | WS_VISIBLE, RECT { 100, 100, 300, 250 });
    pump();
    Picture p = zendrik::window::windowPicture(h);
    ASSERT_EQ(p.width, 200);
    ASSERT_EQ(p.height, 150);
    EXPECT_EQ(countColour(p, RECT { 10, 10, 50, 30 }, red), 40 * 20);
    EXPECT_EQ(colourAt(p, 9, 10), face) << "the class brush erased the background";
    EXPECT_EQ(colourAt(p, 50, 30), face);
    ASSERT_GT(extent.cx, 0);
    int ink = countColour(p, RECT { 60, 10, 60 + extent.cx, 10 + extent.cy }, black);
    EXPECT_GT(ink, 20) << "the text shows";
    EXPECT_EQ(countColour(p, RECT { 0, 0, 200, 150 }, black), ink) << "and nothing else is black";

    Picture screen = zendrik::window::screenPicture();
    ASSERT_EQ(screen.width, 1024);
    EXPECT_EQ(colourAt(screen, 120, 120), red);
    EXPECT_EQ(colourAt(screen, 0, 0), GetSysColor(COLOR_BACKGROUND));
}

TEST_F(Desktop, OpaqueTextFillsItsCellAndFontsHaveTheirFixedMetrics)
{
    TestWindow& w = object();
    HWND h = make(w, WS_POPUP | WS_VISIBLE, RECT { 0, 0, 200, 100 });
    pump();
    HDC dc = GetDC(h);
    TEXTMETRICA tm;
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 16) << "the system font, a device context's default";
    HGDIOBJ old = SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
    ASSERT_TRUE(GetTextMetricsA(dc, &tm));
    EXPECT_EQ(tm.tmHeight, 13) << "the dialog font";
    SIZE size;
    ASSERT_TRUE(GetTextExtentPoint32A(dc, "O", 1, &size));
    EXPECT_EQ(size.cy, 13);
    SetBkColor(dc, RGB(0, 0, 255));
    SetTextColor(dc, RGB(255, 255, 0));
    TextOutA(dc, 5, 5, "WWW", 3);
    SelectObject(dc, old);
    ReleaseDC(h, dc);
    Picture p = zendrik::window::windowPicture(h);
    GetTextExtentPoint32A(GetDC(nullptr), "WWW", 3, &size);
    EXPECT_GT(countColour(p, RECT { 5, 5, 60, 18 }, RGB(0, 0, 255)), 0);
    EXPECT_GT(countColour(p, RECT { 5, 5, 60, 18 }, RGB(255, 255, 0)), 0);
    EXPECT_EQ(colourAt(p, 5, 4), face);
}

TEST_F(Desktop, ChildrenDrawOnlyInsideThemselves)
{
    TestWindow& parent = object();
    TestWindow& child = object();
    child.handler = [](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_PAINT)
            return std::nullopt;
        PAINTSTRUCT ps;
        HDC dc = BeginPaint(h, &ps);
        RECT everything { -1000, -1000, 1000, 1000 };
        FillRect(dc, &everything, GetSysColorBrush(COLOR_HIGHLIGHT));
        EndPaint(h, &ps);
        return 0;
    };
    HWND p = make(parent, WS_POPUP | WS_VISIBLE, RECT { 0, 0, 200, 100 });
    make(child, WS_CHILD | WS_VISIBLE, RECT { 20, 30, 70, 60 }, p);
    pump();
    Picture pic = zendrik::window::windowPicture(p);
    COLORREF navy = GetSysColor(COLOR_HIGHLIGHT);
    EXPECT_EQ(countColour(pic, RECT { 0, 0, 200, 100 }, navy), 50 * 30);
    EXPECT_EQ(countColour(pic, RECT { 20, 30, 70, 60 }, navy), 50 * 30);
}

TEST_F(Desktop, PicturesRoundTripThroughPngFiles)
{
    TestWindow& w = object();
    HWND h = make(w, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, RECT { 50, 50, 250, 150 });
    SetWindowTextA(h, "Monitor");
    pump();
    Picture p = zendrik::window::windowPicture(h);
    testsupport::TempDir dir;
    ASSERT_TRUE(zendrik::window::savePng(p, dir.file("window.png")));
    Picture back;
    ASSERT_TRUE(zendrik::window::loadPng(dir.file("window.png"), back));
    EXPECT_EQ(back.width, p.width);
    EXPECT_EQ(back.height, p.height);
    EXPECT_EQ(back.pixels, p.pixels);
    EXPECT_GT(countColour(p, RECT { 0, 0, p.width, 25 }, GetSysColor(COLOR_ACTIVECAPTION)), 100) << "an active caption";

    dir.write("not.png", "plain text");
    EXPECT_FALSE(zendrik::window::loadPng(dir.file("not.png"), back));
    EXPECT_FALSE(zendrik::window::loadPng(dir.file("missing.png"), back));
    EXPECT_FALSE(zendrik::window::savePng(p, dir.file("no/such/folder.png")));
}

TEST_F(Desktop, ClicksReachTheWindowUnderThePointerInClientCoordinates)
{
    TestWindow& parent = object();
    TestWindow& child = object();
    HWND p = make(parent, WS_POPUP | WS_VISIBLE, RECT { 300, 200, 500, 300 });
    HWND c = make(child, WS_CHILD | WS_VISIBLE, RECT { 20, 20, 70, 50 }, p, 7);
    pump();
    zendrik::window::injectClick(300 + 25, 200 + 26);
    zendrik::window::injectClick(300 + 100, 200 + 80);
    pump();
    auto down = child.messages(WM_LBUTTONDOWN);
    ASSERT_EQ(down.size(), 1u);
    EXPECT_EQ(down[0].hwnd, c);
    EXPECT_EQ(down[0].lParam, MAKELPARAM(5, 6));
    EXPECT_EQ(child.count(WM_LBUTTONUP), 1u);
    auto parentDown = parent.messages(WM_LBUTTONDOWN);
    ASSERT_EQ(parentDown.size(), 1u);
    EXPECT_EQ(parentDown[0].lParam, MAKELPARAM(100, 80));

    // A disabled child passes its clicks to the parent; a disabled window takes none.
    EnableWindow(c, FALSE);
    zendrik::window::injectClick(300 + 25, 200 + 26);
    pump();
    EXPECT_EQ(child.count(WM_LBUTTONDOWN), 1u);
    EXPECT_EQ(parent.count(WM_LBUTTONDOWN), 2u);
    EnableWindow(p, FALSE);
    zendrik::window::injectClick(300 + 100, 200 + 80);
    pump();
    EXPECT_EQ(parent.count(WM_LBUTTONDOWN), 2u);
}

TEST_F(Desktop, ASecondQuickPressIsADoubleClickForClassesThatAskForIt)
{
    WNDCLASSA wc {};
    wc.style = CS_DBLCLKS;
    wc.lpfnWndProc = testWindowProc;
    wc.lpszClassName = "ZendrikDoubleClicks";
    RegisterClassA(&wc);
    TestWindow& asks = object();
    TestWindow& plain = object();
    HWND a = CreateWindowExA(0, "ZendrikDoubleClicks", "", WS_POPUP | WS_VISIBLE, 0, 0, 100, 100, nullptr, nullptr, nullptr, &asks);
    m_made.push_back(a);
    make(plain, WS_POPUP | WS_VISIBLE, RECT { 200, 0, 300, 100 });
    for (int i = 0; i < 3; ++i)
        zendrik::window::injectClick(50, 50);
    for (int i = 0; i < 3; ++i)
        zendrik::window::injectClick(250, 50);
    pump();
    std::vector<UINT> seen;
    for (const Recorded& r : asks.log) {
        if (r.message >= WM_LBUTTONDOWN && r.message <= WM_LBUTTONDBLCLK)
            seen.push_back(r.message);
    }
    EXPECT_EQ(seen, (std::vector<UINT> { WM_LBUTTONDOWN, WM_LBUTTONUP, WM_LBUTTONDBLCLK, WM_LBUTTONUP, WM_LBUTTONDOWN, WM_LBUTTONUP }));
    EXPECT_EQ(plain.count(WM_LBUTTONDOWN), 3u);
    EXPECT_EQ(plain.count(WM_LBUTTONDBLCLK), 0u);
}

TEST_F(Desktop, KeysReachTheFocusWindowAndAltMakesSystemKeys)
{
    TestWindow& parent = object();
    TestWindow& child = object();
    HWND p = make(parent, WS_POPUP | WS_VISIBLE, RECT { 0, 0, 200, 100 });
    HWND c = make(child, WS_CHILD | WS_VISIBLE, RECT { 10, 10, 60, 30 }, p);
    SetFocus(c);
    EXPECT_EQ(GetFocus(), c);
    EXPECT_EQ(GetActiveWindow(), p);
    pump();
    zendrik::window::injectText("aB!");
    zendrik::window::injectKey(VK_MENU, true);
    zendrik::window::injectKey('X', true);
    zendrik::window::injectKey('X', false);
    zendrik::window::injectKey(VK_MENU, false);
    pump();
    std::string typed;
    for (const Recorded& r : child.messages(WM_CHAR))
        typed.push_back(static_cast<char>(r.wParam));
    EXPECT_EQ(typed, "aB!");
    auto system = child.messages(WM_SYSKEYDOWN);
    ASSERT_EQ(system.size(), 2u);
    EXPECT_EQ(system[0].wParam, static_cast<WPARAM>(VK_MENU));
    EXPECT_EQ(system[1].wParam, static_cast<WPARAM>('X'));
    auto sysChars = child.messages(WM_SYSCHAR);
    ASSERT_EQ(sysChars.size(), 1u);
    EXPECT_EQ(sysChars[0].wParam, static_cast<WPARAM>('x'));
    EXPECT_EQ(parent.count(WM_KEYDOWN), 0u);
    EXPECT_EQ(GetKeyState(VK_MENU) & 0x8000, 0);
}

TEST_F(Desktop, TheCloseBoxClosesTheWindowThroughSysCommandAndClose)
{
    TestWindow& kept = object();
    kept.handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return m == WM_CLOSE ? std::optional<LRESULT>(0) : std::nullopt;
    };
    TestWindow& closed = object();
    for (TestWindow* w : { &kept, &closed }) {
        SCOPED_TRACE(w == &kept ? "close refused" : "default close");
        HWND h = make(*w, WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU, RECT { 400, 300, 600, 400 });
        pump();
        POINT box = findHit(h, HTCLOSE);
        zendrik::window::injectClick(box.x, box.y);
        pump();
        auto commands = w->messages(WM_SYSCOMMAND);
        ASSERT_EQ(commands.size(), 1u);
        EXPECT_EQ(commands[0].wParam & 0xFFF0, SC_CLOSE);
        EXPECT_EQ(w->count(WM_CLOSE), 1u);
        EXPECT_EQ(IsWindow(h) != FALSE, w == &kept);
        DestroyWindow(h);
    }
}

TEST_F(Desktop, ClicksOnAScrollBarSendScrollCodes)
{
    TestWindow& w = object();
    HWND h = make(w, WS_POPUP | WS_VISIBLE | WS_VSCROLL, RECT { 100, 100, 300, 300 });
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE, 0, 19, 5, 0, 0 };
    SetScrollInfo(h, SB_VERT, &info, TRUE);
    pump();
    RECT r;
    GetWindowRect(h, &r);
    int x = r.right - 8;
    zendrik::window::injectClick(x, r.bottom - 8);  // the lower arrow
    zendrik::window::injectClick(x, r.bottom - 30);  // the track below the thumb
    pump();
    std::vector<WORD> codes;
    for (const Recorded& m : w.messages(WM_VSCROLL))
        codes.push_back(LOWORD(m.wParam));
    EXPECT_EQ(codes, (std::vector<WORD> { SB_LINEDOWN, SB_ENDSCROLL, SB_PAGEDOWN, SB_ENDSCROLL }));

    // Dragging the thumb to the bottom tracks and then sets the last position.
    w.log.clear();
    zendrik::window::injectMouseButton(x, r.top + 16 + 4, zendrik::window::MouseButton::Left, true);
    zendrik::window::injectMouseMove(x, r.bottom - 10);
    zendrik::window::injectMouseButton(x, r.bottom - 10, zendrik::window::MouseButton::Left, false);
    pump();
    auto scrolls = w.messages(WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), 3u);
    EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_THUMBTRACK);
    EXPECT_EQ(LOWORD(scrolls[1].wParam), SB_THUMBPOSITION);
    EXPECT_EQ(HIWORD(scrolls[1].wParam), 15) << "the last first line of 20 with a page of 5";
    EXPECT_EQ(LOWORD(scrolls[2].wParam), SB_ENDSCROLL);
}

}  // namespace

// HALFTONE resizes by area: a whole factor repeats pixels exactly, another blends only the
// pixels on a boundary; COLORONCOLOR never makes a colour the picture does not have.
TEST(StretchModes, HalftoneAveragesTheAreaEachPixelCovers)
{
    const std::uint32_t bits[2] = { 0x00000000u, 0x00FFFFFFu };
    HBITMAP sourceBitmap = CreateBitmap(2, 1, 1, 32, bits);
    HDC source = CreateCompatibleDC(nullptr);
    SelectObject(source, sourceBitmap);
    HDC target = CreateCompatibleDC(nullptr);
    HBITMAP targetBitmap = CreateCompatibleBitmap(target, 4, 1);
    SelectObject(target, targetBitmap);
    auto row = [&](int width) {
        std::vector<COLORREF> pixels;
        EXPECT_TRUE(StretchBlt(target, 0, 0, width, 1, source, 0, 0, 2, 1, SRCCOPY));
        for (int x = 0; x < width; ++x)
            pixels.push_back(GetPixel(target, x, 0));
        return pixels;
    };
    EXPECT_EQ(GetStretchBltMode(target), COLORONCOLOR);
    EXPECT_EQ(row(3), (std::vector<COLORREF> { RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255) }));
    EXPECT_EQ(SetStretchBltMode(target, HALFTONE), COLORONCOLOR);
    EXPECT_EQ(row(3), (std::vector<COLORREF> { RGB(0, 0, 0), RGB(128, 128, 128), RGB(255, 255, 255) }));
    EXPECT_EQ(row(4), (std::vector<COLORREF> { RGB(0, 0, 0), RGB(0, 0, 0), RGB(255, 255, 255), RGB(255, 255, 255) }));
    EXPECT_EQ(SetStretchBltMode(target, 7), 0) << "an unknown mode is refused";
    EXPECT_EQ(GetStretchBltMode(target), HALFTONE);
    DeleteDC(source);
    DeleteDC(target);
    DeleteObject(sourceBitmap);
    DeleteObject(targetBitmap);
}

// An icon drawn at another size is resized by area: a whole factor repeats its pixels, another
// blends the boundary; a pixel stays out where it covers less than half (the icon's mask).
TEST(StretchModes, IconsAreResizedByArea)
{
    const std::vector<std::uint32_t> argb { 0xFF000000u, 0xFFFFFFFFu, 0x00000000u, 0xFFFFFFFFu };
    const std::vector<unsigned char> png = zendrik::window::encodePng(2, 2, argb);
    HICON icon = CreateIconFromResourceEx(png.data(), static_cast<DWORD>(png.size()), TRUE, 0x30000, 0, 0, 0);
    ASSERT_NE(icon, nullptr);
    HDC target = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateCompatibleBitmap(target, 4, 4);
    SelectObject(target, bitmap);
    const RECT all{0, 0, 4, 4};
    HBRUSH grey = CreateSolidBrush(RGB(1, 2, 3));
    auto draw = [&](int size) {
        FillRect(target, &all, grey);
        EXPECT_TRUE(DrawIconEx(target, 0, 0, icon, size, size, 0, nullptr, DI_NORMAL));
    };
    draw(4);
    EXPECT_EQ(GetPixel(target, 1, 1), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target, 2, 1), RGB(255, 255, 255));
    EXPECT_EQ(GetPixel(target, 1, 2), RGB(1, 2, 3)) << "transparent stays out";
    EXPECT_EQ(GetPixel(target, 3, 3), RGB(255, 255, 255));
    draw(3);
    EXPECT_EQ(GetPixel(target, 0, 0), RGB(0, 0, 0));
    EXPECT_EQ(GetPixel(target, 1, 0), RGB(128, 128, 128)) << "a boundary pixel is the average";
    EXPECT_EQ(GetPixel(target, 0, 2), RGB(1, 2, 3));
    EXPECT_EQ(GetPixel(target, 2, 2), RGB(255, 255, 255));
    DeleteObject(grey);
    DeleteDC(target);
    DeleteObject(bitmap);
    DestroyIcon(icon);
}
