// The monitor window and view on the test's own thread: bytes arrive as their registered
// messages, scrolling as scroll messages, and the result is read from the buffer and from the
// pixels of the headless desktop.
#include "monitor_attach.h"
#include "monitor_messages.h"
#include "monitor_wnd.h"

#include "platform/window/headless_desktop.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace {

using zendrik::ui::MonitorOptions;
using zendrik::window::Picture;

constexpr COLORREF kSent = RGB(0, 0, 160);
constexpr COLORREF kReceived = RGB(176, 0, 0);

WPARAM echoParameter(BYTE byte)
{
    return static_cast<WPARAM>(static_cast<LPARAM>(static_cast<signed char>(byte)));
}

class MonitorWindow : public testing::Test {
protected:
    void open(const MonitorOptions& options = {})
    {
        MonitorOptions chosen = options;
        chosen.sentColour = kSent;
        chosen.receivedColour = kReceived;
        chosen.x = 40;
        chosen.y = 30;
        ASSERT_TRUE(zendrik::ui::CreateMonitorWindow(m_wnd, chosen));
    }
    void TearDown() override { m_wnd.DestroyWindow(); }

    CMonitorView& view() { return m_wnd.m_view; }
    std::string line(int index) { return view().m_lineText[index]; }

    void sent(const std::string& bytes)
    {
        for (char c : bytes)
            EXPECT_EQ(SendMessageA(m_wnd.GetSafeHwnd(), g_sendCharMsg, echoParameter(static_cast<BYTE>(c)), 0), 1);
    }
    void received(const std::string& bytes)
    {
        for (char c : bytes)
            EXPECT_EQ(SendMessageA(m_wnd.GetSafeHwnd(), g_receiveCharMsg, echoParameter(static_cast<BYTE>(c)), 0), 1);
    }

    // The view's client area as painted now.
    Picture viewPicture()
    {
        view().UpdateWindow();
        const Picture frame = zendrik::window::windowPicture(m_wnd.GetSafeHwnd());
        RECT outer{};
        m_wnd.GetWindowRect(&outer);
        POINT origin{0, 0};
        view().ClientToScreen(&origin);
        RECT client{};
        view().GetClientRect(&client);
        Picture picture;
        picture.width = client.right;
        picture.height = client.bottom;
        for (int y = 0; y < picture.height; ++y) {
            for (int x = 0; x < picture.width; ++x)
                picture.pixels.push_back(frame.at(origin.x - outer.left + x, origin.y - outer.top + y));
        }
        return picture;
    }

    int lineHeight()
    {
        SIZE extent{};
        HDC dc = GetDC(view().GetSafeHwnd());
        GetTextExtentPoint32A(dc, "O", 1, &extent);
        ReleaseDC(view().GetSafeHwnd(), dc);
        return extent.cy;
    }

    CMonitorWnd m_wnd;
};

// ---- Per-byte handling.

struct ByteCase {
    const char* name;
    bool hexMode;
    bool showCrLf;
    bool emptyTable;
    std::vector<std::pair<char, std::string>> traffic;  // 's' sent, 'r' received
    std::vector<std::string> lines;
    std::vector<std::pair<int, COLORREF>> colours;  // colour cells of line 0 other than none
};

class MonitorBytes : public MonitorWindow, public testing::WithParamInterface<ByteCase> {};

TEST_P(MonitorBytes, ShowsEachByte)
{
    const ByteCase& c = GetParam();
    MonitorOptions options;
    options.hexMode = c.hexMode;
    options.showCrLf = c.showCrLf;
    open(options);
    if (c.emptyTable) {
        view().m_controlChars.RemoveAll();
        view().m_controlColours.RemoveAll();
    }
    for (const auto& [direction, bytes] : c.traffic) {
        if (direction == 's')
            sent(bytes);
        else
            received(bytes);
    }
    for (int i = 0; i < kMonitorLines; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(line(i), i < static_cast<int>(c.lines.size()) ? c.lines[i] : "");
    }
    std::vector<std::pair<int, COLORREF>> colours;
    for (int column = 0; column < kMonitorColumns; ++column) {
        if (view().m_lineColours[0][column] != kMonitorNoColour)
            colours.emplace_back(column, view().m_lineColours[0][column]);
    }
    EXPECT_EQ(colours, c.colours);
}

INSTANTIATE_TEST_SUITE_P(
    Bytes, MonitorBytes,
    testing::Values(
        ByteCase{"ControlAndUpperBytesAsQuestionMarks", false, false, false, {{'s', std::string("\x1B\xC4\x7F" "A\0\x01", 6)}},
                 {"??\x7F" "A??"}, {{0, kSent}}},
        ByteCase{"CrLfSpeltOut", false, true, false, {{'r', "x\r\n"}}, {"xCRLF"}, {{0, kReceived}}},
        ByteCase{"CrLfAsLineEnd", false, false, false, {{'r', "ab\r\ncd"}}, {"ab", "cd"}, {{0, kReceived}}},
        ByteCase{"HexPassesCrLfOn", true, true, false, {{'r', "\r\n"}}, {"0D 0A "}, {}},
        ByteCase{"OneSwitchPerDirection", false, false, false, {{'s', "ab"}, {'r', "cd"}, {'s', "e"}}, {"abcde"},
                 {{0, kSent}, {2, kReceived}, {4, kSent}}},
        ByteCase{"EmptyTableShowsTheCodes", false, false, true, {{'s', "ab"}, {'r', "cd"}, {'s', "e"}},
                 {"\x07" "ab\x08" "cd\x07" "e"}, {}}),
    [](const testing::TestParamInfo<ByteCase>& info) { return std::string(info.param.name); });

TEST_F(MonitorWindow, CarriageReturnRedrawsNothing)
{
    open();
    HWND hwnd = view().GetSafeHwnd();
    view().UpdateWindow();
    RECT update{};
    received("\r");
    EXPECT_FALSE(GetUpdateRect(hwnd, &update, FALSE));
    received("a");
    EXPECT_TRUE(GetUpdateRect(hwnd, &update, FALSE));
}

// ---- Layout and scrolling through the view's messages.

TEST_F(MonitorWindow, LayoutFillsTheWindowWithMargins)
{
    open();
    RECT client{};
    m_wnd.GetClientRect(&client);
    RECT viewRect{};
    view().GetWindowRect(&viewRect);
    POINT topLeft{viewRect.left, viewRect.top};
    m_wnd.ScreenToClient(&topLeft);
    EXPECT_EQ(topLeft.x, 10);
    EXPECT_EQ(topLeft.y, 10);
    EXPECT_EQ(viewRect.right - viewRect.left, client.right - 20);
    EXPECT_EQ(view().m_visibleLines, (client.bottom - 20) / lineHeight() - 1);
    SCROLLINFO info{sizeof info, SIF_ALL, 0, 0, 0, 0, 0};
    ASSERT_TRUE(GetScrollInfo(view().GetSafeHwnd(), SB_VERT, &info));
    EXPECT_EQ(info.nMax, 19);
    // The scroll bar keeps its page within its range.
    EXPECT_EQ(static_cast<int>(info.nPage), std::min(view().m_visibleLines, kMonitorLines));
    ASSERT_TRUE(GetScrollInfo(view().GetSafeHwnd(), SB_HORZ, &info));
    EXPECT_EQ(info.nMax, 79);
}

TEST_F(MonitorWindow, ScrollMessagesMoveTheFirstLineAndColumn)
{
    open();
    HWND hwnd = view().GetSafeHwnd();
    view().m_visibleLines = 10;
    SendMessageA(hwnd, WM_VSCROLL, MAKEWPARAM(SB_PAGEDOWN, 0), 0);
    EXPECT_EQ(view().m_firstLine, 10);
    SendMessageA(hwnd, WM_VSCROLL, MAKEWPARAM(SB_LINEUP, 0), 0);
    EXPECT_EQ(view().m_firstLine, 9);
    SendMessageA(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBTRACK, 3), 0);
    EXPECT_EQ(view().m_firstLine, 3);

    SCROLLINFO page{sizeof page, SIF_PAGE, 0, 0, 30, 0, 0};
    SetScrollInfo(hwnd, SB_HORZ, &page, FALSE);
    view().m_firstColumn = 40;
    SendMessageA(hwnd, WM_HSCROLL, MAKEWPARAM(SB_PAGERIGHT, 0), 0);
    EXPECT_EQ(view().m_firstColumn, 49);
    SendMessageA(hwnd, WM_HSCROLL, MAKEWPARAM(SB_PAGELEFT, 0), 0);
    EXPECT_EQ(view().m_firstColumn, 19);
}

// ---- Pixels.

int countColour(const Picture& picture, COLORREF colour, int top, int bottom, int* minX = nullptr, int* maxX = nullptr)
{
    int count = 0;
    for (int y = top; y < bottom && y < picture.height; ++y) {
        for (int x = 0; x < picture.width; ++x) {
            if (zendrik::window::colourAt(picture, x, y) != colour)
                continue;
            ++count;
            if (minX && (count == 1 || x < *minX))
                *minX = x;
            if (maxX && (count == 1 || x > *maxX))
                *maxX = x;
        }
    }
    return count;
}

TEST_F(MonitorWindow, FreshViewIsPlainGrey)
{
    open();
    const Picture picture = viewPicture();
    ASSERT_GT(picture.width, 0);
    EXPECT_EQ(countColour(picture, kMonitorBackground, 0, picture.height), picture.width * picture.height);
}

TEST_F(MonitorWindow, SentAndReceivedBytesInTheirColours)
{
    open();
    sent("HHHH");
    received("HHHH");
    const Picture picture = viewPicture();
    const int height = lineHeight();
    int sentMin = 0, sentMax = 0, receivedMin = 0, receivedMax = 0;
    EXPECT_GT(countColour(picture, kSent, 0, height, &sentMin, &sentMax), 0);
    EXPECT_GT(countColour(picture, kReceived, 0, height, &receivedMin, &receivedMax), 0);
    EXPECT_LT(sentMax, receivedMin);
    EXPECT_EQ(countColour(picture, kSent, height, picture.height) + countColour(picture, kReceived, height, picture.height), 0);
}

COLORREF lineColour(int line) { return RGB(20 + line * 10, 120, 0); }

TEST_F(MonitorWindow, ScrolledViewShowsTheChosenLinesAndColumns)
{
    open();
    CMonitorView& v = view();
    for (int i = 0; i < kMonitorLines; ++i) {
        v.m_controlChars.Add(static_cast<BYTE>(0x10 + i));
        v.m_controlColours.Add(lineColour(i));
    }
    constexpr COLORREF kRight = RGB(0, 140, 140);
    v.m_controlChars.Add(0x05);
    v.m_controlColours.Add(kRight);
    for (int i = 0; i < kMonitorLines; ++i) {
        v.InsertChar(static_cast<BYTE>(0x10 + i));
        v.InsertString(CString('H', 40));
        if (i == 7) {
            v.InsertChar(0x05);
            v.InsertString(CString('H', 20));
        }
        if (i + 1 < kMonitorLines)
            v.InsertChar('\n');
    }
    const int height = lineHeight();
    HWND hwnd = v.GetSafeHwnd();
    SendMessageA(hwnd, WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 7), 0);
    SendMessageA(hwnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    Picture picture = viewPicture();
    EXPECT_GT(countColour(picture, lineColour(7), 0, height), 0);
    EXPECT_GT(countColour(picture, lineColour(8), height, 2 * height), 0);
    EXPECT_EQ(countColour(picture, lineColour(6), 0, picture.height), 0);

    // From column 40 only line 7 is long enough, and only in its second colour.
    SendMessageA(hwnd, WM_HSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 40), 0);
    picture = viewPicture();
    EXPECT_GT(countColour(picture, kRight, 0, height), 0);
    EXPECT_EQ(countColour(picture, lineColour(7), 0, picture.height), 0);
    EXPECT_EQ(countColour(picture, lineColour(8), 0, picture.height), 0);
}

}  // namespace
