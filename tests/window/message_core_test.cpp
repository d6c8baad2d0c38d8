// The message core on one thread: creation, sending and posting, queue order and filters,
// paint folding, registered messages, destruction order, window data and scroll bars.
#include "test_window.h"

#include <gtest/gtest.h>

#include <deque>
#include <string>

using namespace windowtest;

namespace {

class MessageCore : public ::testing::Test {
protected:
    void TearDown() override
    {
        for (HWND h : m_made)
            DestroyWindow(h);
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
        }
    }
    HWND make(TestWindow& object, DWORD style = WS_POPUP | WS_VISIBLE, HWND parent = nullptr, RECT rect = RECT { 10, 10, 210, 160 })
    {
        HWND h = makeWindow(object, style, parent, rect);
        if (h && !parent)
            m_made.push_back(h);
        return h;
    }
    // Window objects outlive their windows, which TearDown destroys.
    TestWindow& object() { return m_objects.emplace_back(); }
    std::vector<HWND> m_made;
    std::deque<TestWindow> m_objects;
};

TEST_F(MessageCore, CreationSendsNcCreateThenCreateWithTheCallersParameter)
{
    TestWindow& w = object();
    HWND h = make(w);
    ASSERT_NE(h, nullptr);
    std::vector<UINT> order;
    for (const Recorded& r : w.log)
        order.push_back(r.message);
    ASSERT_GE(order.size(), 4u);
    EXPECT_EQ(order[0], WM_NCCREATE);
    EXPECT_EQ(order[1], WM_CREATE);
    auto* cs = reinterpret_cast<CREATESTRUCTA*>(w.messages(WM_CREATE)[0].lParam);
    (void)cs;  // the structure lives only during the call; its parameter reached WM_NCCREATE
    EXPECT_EQ(GetWindowLongPtrA(h, GWLP_USERDATA), reinterpret_cast<LONG_PTR>(&w));
    EXPECT_EQ(w.count(WM_SIZE), 1u);
    EXPECT_TRUE(IsWindowVisible(h));
    char title[16];
    EXPECT_EQ(GetWindowTextA(h, title, sizeof title), 4);
    EXPECT_STREQ(title, "test");
}

TEST_F(MessageCore, CreationFailsWhenNcCreateOrCreateRefuses)
{
    struct Case {
        UINT message;
        LRESULT answer;
        bool destroySent;
    };
    for (Case c : { Case { WM_NCCREATE, FALSE, false }, Case { WM_CREATE, -1, true } }) {
        SCOPED_TRACE(c.message);
        TestWindow& w = object();
        w.handler = [&](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == c.message)
                return c.answer;
            return std::nullopt;
        };
        EXPECT_EQ(make(w), nullptr);
        EXPECT_EQ(w.count(WM_DESTROY), c.destroySent ? 1u : 0u);
        EXPECT_EQ(w.count(WM_NCDESTROY), 1u);
        ASSERT_FALSE(w.log.empty());
        EXPECT_FALSE(IsWindow(w.log.front().hwnd));
    }
}

TEST_F(MessageCore, CreationRefusesUnknownClassAndChildWithoutParent)
{
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
    TestWindow& w = object();
    EXPECT_EQ(makeWindow(w, WS_CHILD, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
}

TEST_F(MessageCore, SendOnTheOwnerThreadCallsTheProcedureAtOnce)
{
    TestWindow& w = object();
    w.handler = [](HWND, UINT m, WPARAM wp, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 1)
            return static_cast<LRESULT>(wp * 2);
        return std::nullopt;
    };
    HWND h = make(w);
    EXPECT_EQ(SendMessageA(h, WM_USER + 1, 21, 0), 42);
    EXPECT_EQ(w.count(WM_USER + 1), 1u);
    MSG msg;
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER + 10, PM_NOREMOVE));
    EXPECT_EQ(SendMessageA(reinterpret_cast<HWND>(0x1234), WM_USER, 0, 0), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(MessageCore, PostedMessagesComeInOrderThroughFilters)
{
    TestWindow& a = object();
    TestWindow& b = object();
    HWND ha = make(a), hb = make(b);
    ASSERT_TRUE(PostMessageA(ha, WM_USER + 1, 1, 0));
    ASSERT_TRUE(PostMessageA(hb, WM_USER + 2, 2, 0));
    ASSERT_TRUE(PostThreadMessageA(GetCurrentThreadId(), WM_USER + 3, 3, 0));
    ASSERT_TRUE(PostMessageA(ha, WM_USER + 4, 4, 0));

    MSG msg;
    // Looking does not take.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER + 10, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER + 10, PM_NOREMOVE));
    EXPECT_EQ(msg.message, WM_USER + 1u);

    struct Step {
        HWND filter;
        UINT low, high;
        UINT expected;
    };
    const HWND threadOnly = reinterpret_cast<HWND>(static_cast<std::intptr_t>(-1));
    const Step steps[] = {
        { hb, 0, 0, WM_USER + 2 },                    // one window's messages
        { threadOnly, 0, 0, WM_USER + 3 },            // thread messages only
        { nullptr, WM_USER + 4, WM_USER + 4, WM_USER + 4 },  // a range
        { nullptr, WM_USER, WM_USER + 10, WM_USER + 1 },
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.expected);
        ASSERT_TRUE(PeekMessageA(&msg, s.filter, s.low, s.high, PM_REMOVE));
        EXPECT_EQ(msg.message, s.expected);
        EXPECT_EQ(msg.wParam, static_cast<WPARAM>(s.expected - WM_USER));
    }
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_USER, WM_USER + 10, PM_REMOVE));
}

TEST_F(MessageCore, QuitComesAfterPostedMessagesAndEndsGetMessage)
{
    PostThreadMessageA(GetCurrentThreadId(), WM_USER, 0, 0);
    PostQuitMessage(7);
    MSG msg;
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), TRUE);
    EXPECT_EQ(msg.message, WM_USER);
    EXPECT_EQ(GetMessageA(&msg, nullptr, 0, 0), FALSE);
    EXPECT_EQ(msg.message, WM_QUIT);
    EXPECT_EQ(msg.wParam, 7u);
    EXPECT_EQ(GetMessageA(&msg, reinterpret_cast<HWND>(0x1234), 0, 0), -1);
}

TEST_F(MessageCore, InvalidationsFoldIntoOnePaintMadeWhenNothingElseWaits)
{
    TestWindow& w = object();
    HWND h = make(w);
    pump();
    w.log.clear();
    RECT a { 10, 10, 20, 20 }, b { 50, 30, 60, 40 }, c { 15, 5, 25, 15 };
    for (const RECT* r : { &a, &b, &c })
        InvalidateRect(h, r, TRUE);
    RECT update;
    ASSERT_TRUE(GetUpdateRect(h, &update, FALSE));
    EXPECT_EQ(update.left, 10);
    EXPECT_EQ(update.top, 5);
    EXPECT_EQ(update.right, 60);
    EXPECT_EQ(update.bottom, 40);

    PostMessageA(h, WM_USER, 0, 0);
    MSG msg;
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, WM_USER) << "posted messages go before paint";
    pump();
    EXPECT_EQ(w.count(WM_PAINT), 1u);
    EXPECT_EQ(w.count(WM_ERASEBKGND), 1u);
    EXPECT_FALSE(GetUpdateRect(h, &update, FALSE));
    EXPECT_FALSE(PeekMessageA(&msg, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

TEST_F(MessageCore, PaintHandlersEndTheirPaintWhateverTheyDo)
{
    // What a WM_PAINT handler does, and how many paints one invalidation then makes.
    struct Case {
        const char* what;
        bool beginPaint;
        bool setScrollPos;
        bool invalidateOnce;
        std::size_t paints;
    };
    const Case cases[] = {
        { "ignores it", false, false, false, 1 },
        { "paints", true, false, false, 1 },
        { "sets its scroll position while painting", true, true, false, 1 },
        { "invalidates itself once more", true, false, true, 2 },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TestWindow& w = object();
        bool invalidated = false;
        w.handler = [&](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m != WM_PAINT)
                return std::nullopt;
            PAINTSTRUCT ps;
            if (c.beginPaint)
                BeginPaint(h, &ps);
            if (c.setScrollPos)
                SetScrollPos(h, SB_VERT, 3, TRUE);
            if (c.beginPaint)
                EndPaint(h, &ps);
            if (c.invalidateOnce && !invalidated) {
                invalidated = true;
                InvalidateRect(h, nullptr, FALSE);
            }
            return 0;
        };
        HWND h = make(w, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
        pump();
        EXPECT_EQ(w.count(WM_PAINT), c.paints);
        DestroyWindow(h);
    }
}

TEST_F(MessageCore, HiddenWindowsGetNoPaintUntilShown)
{
    TestWindow& w = object();
    HWND h = make(w, WS_POPUP);
    InvalidateRect(h, nullptr, FALSE);
    pump();
    EXPECT_EQ(w.count(WM_PAINT), 0u);
    ShowWindow(h, SW_SHOW);
    pump();
    EXPECT_EQ(w.count(WM_PAINT), 1u);
}

TEST_F(MessageCore, RegisteredMessagesShareOneIdPerNameWithoutRegardToCase)
{
    UINT send = RegisterWindowMessageA("MSG_V24MONITOR_SEND_CHAR");
    UINT receive = RegisterWindowMessageA("MSG_V24MONITOR_RECEIVE_CHAR");
    struct Case {
        const char* name;
        UINT expected;
    };
    const Case cases[] = {
        { "MSG_V24MONITOR_SEND_CHAR", send },
        { "msg_v24monitor_send_char", send },
        { "Msg_V24Monitor_Receive_Char", receive },
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(RegisterWindowMessageA(c.name), c.expected);
    }
    EXPECT_NE(send, receive);
    for (UINT id : { send, receive }) {
        EXPECT_GE(id, 0xC000u);
        EXPECT_LE(id, 0xFFFFu);
    }
    EXPECT_EQ(RegisterWindowMessageA(""), 0u);
    EXPECT_EQ(RegisterWindowMessageA(nullptr), 0u);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);
}

TEST_F(MessageCore, DestroySendsDestroyTopDownAndNcDestroyBottomUp)
{
    std::vector<std::pair<HWND, UINT>> order;
    TestWindow& parent = object();
    TestWindow& first = object();
    TestWindow& grandchild = object();
    TestWindow& second = object();
    for (TestWindow* t : { &parent, &first, &grandchild, &second }) {
        t->handler = [&order](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_DESTROY || m == WM_NCDESTROY) {
                order.emplace_back(h, m);
                EXPECT_TRUE(IsWindow(h));
            }
            return std::nullopt;
        };
    }
    HWND p = makeWindow(parent, WS_POPUP | WS_VISIBLE);
    HWND c1 = makeWindow(first, WS_CHILD | WS_VISIBLE, p, RECT { 0, 0, 50, 50 });
    HWND g = makeWindow(grandchild, WS_CHILD | WS_VISIBLE, c1, RECT { 0, 0, 10, 10 });
    HWND c2 = makeWindow(second, WS_CHILD | WS_VISIBLE, p, RECT { 60, 0, 90, 50 });
    ASSERT_TRUE(p && c1 && g && c2);
    EXPECT_EQ(GetParent(g), c1);
    EXPECT_EQ(GetWindow(p, GW_CHILD), c1);
    EXPECT_EQ(GetWindow(c1, GW_HWNDNEXT), c2);

    ASSERT_TRUE(DestroyWindow(p));
    const std::vector<std::pair<HWND, UINT>> expected = {
        { p, WM_DESTROY },     { c1, WM_DESTROY },    { g, WM_DESTROY },     { c2, WM_DESTROY },
        { g, WM_NCDESTROY },   { c1, WM_NCDESTROY },  { c2, WM_NCDESTROY },  { p, WM_NCDESTROY },
    };
    EXPECT_EQ(order, expected);
    for (HWND h : { p, c1, g, c2 })
        EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(DestroyWindow(p));
    EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
}

TEST_F(MessageCore, OwnedWindowsGoBeforeTheirOwner)
{
    TestWindow& owner = object();
    TestWindow& owned = object();
    HWND o = makeWindow(owner, WS_POPUP);
    HWND d = makeWindow(owned, WS_POPUP, o);
    EXPECT_EQ(GetParent(d), o) << "a pop-up's parent is its owner";
    EXPECT_EQ(GetWindow(d, GW_OWNER), o);
    std::vector<HWND> destroyed;
    for (TestWindow* t : { &owner, &owned }) {
        t->handler = [&destroyed](HWND h, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == WM_DESTROY)
                destroyed.push_back(h);
            return std::nullopt;
        };
    }
    DestroyWindow(o);
    EXPECT_EQ(destroyed, (std::vector<HWND> { d, o }));
}

TEST_F(MessageCore, WindowLongsExtraBytesAndSubclassing)
{
    TestWindow& w = object();
    HWND h = make(w);
    EXPECT_EQ(SetWindowLongPtrA(h, DWLP_USER, 0x1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(h, DWLP_USER), 0x1234);
    EXPECT_EQ(SetWindowLongPtrA(h, DWLP_MSGRESULT, -5), 0);
    EXPECT_EQ(GetWindowLongPtrA(h, DWLP_MSGRESULT), -5);
    SetLastError(0);
    EXPECT_EQ(GetWindowLongPtrA(h, DLGWINDOWEXTRA), 0);
    EXPECT_EQ(GetLastError(), ERROR_INVALID_INDEX);
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(h, GWL_STYLE)) & WS_POPUP, WS_POPUP);

    static WNDPROC original;
    static int seen;
    seen = 0;
    WNDPROC sub = [](HWND hwnd, UINT m, WPARAM wp, LPARAM lp) -> LRESULT {
        if (m == WM_USER + 7) {
            ++seen;
            return CallWindowProcA(original, hwnd, m, wp, lp) + 100;
        }
        return CallWindowProcA(original, hwnd, m, wp, lp);
    };
    w.handler = [](HWND, UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        return m == WM_USER + 7 ? std::optional<LRESULT>(1) : std::nullopt;
    };
    original = reinterpret_cast<WNDPROC>(SetWindowLongPtrA(h, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(sub)));
    EXPECT_EQ(original, &testWindowProc);
    EXPECT_EQ(SendMessageA(h, WM_USER + 7, 0, 0), 101);
    EXPECT_EQ(seen, 1);
}

TEST_F(MessageCore, TextGoesThroughTheWindowProcedure)
{
    TestWindow& w = object();
    HWND h = make(w);
    ASSERT_TRUE(SetWindowTextA(h, "Data transfer"));
    EXPECT_EQ(w.count(WM_SETTEXT), 1u);
    EXPECT_EQ(GetWindowTextLengthA(h), 13);
    char small[5];
    EXPECT_EQ(GetWindowTextA(h, small, sizeof small), 4);
    EXPECT_STREQ(small, "Data");
    w.handler = [](HWND, UINT m, WPARAM size, LPARAM buffer) -> std::optional<LRESULT> {
        if (m != WM_GETTEXT)
            return std::nullopt;
        std::snprintf(reinterpret_cast<char*>(buffer), size, "%s", "own");
        return 3;
    };
    char text[32];
    EXPECT_EQ(GetWindowTextA(h, text, sizeof text), 3);
    EXPECT_STREQ(text, "own");
}

TEST_F(MessageCore, ChildGeometryAndDialogIds)
{
    TestWindow& parent = object();
    TestWindow& child = object();
    HWND p = make(parent, WS_POPUP | WS_VISIBLE | WS_CAPTION, nullptr, RECT { 100, 50, 400, 300 });
    HWND c = makeWindow(child, WS_CHILD | WS_VISIBLE, p, RECT { 20, 30, 120, 80 }, 1001);
    ASSERT_TRUE(c);
    EXPECT_EQ(GetDlgCtrlID(c), 1001);
    EXPECT_EQ(GetDlgItem(p, 1001), c);
    RECT client, frame;
    GetClientRect(p, &client);
    GetWindowRect(p, &frame);
    EXPECT_EQ(frame.left, 100);
    EXPECT_EQ(frame.right - frame.left, 300);
    EXPECT_LT(client.bottom, 250) << "caption and frame take their share";
    POINT origin { 0, 0 };
    ClientToScreen(c, &origin);
    POINT parentOrigin { 0, 0 };
    ClientToScreen(p, &parentOrigin);
    EXPECT_EQ(origin.x, parentOrigin.x + 20);
    EXPECT_EQ(origin.y, parentOrigin.y + 30);
    ScreenToClient(c, &origin);
    EXPECT_EQ(origin.x, 0);
    RECT adjusted = client;
    AdjustWindowRectEx(&adjusted, WS_POPUP | WS_CAPTION, FALSE, 0);
    EXPECT_EQ(adjusted.right - adjusted.left, 300);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 250);

    child.log.clear();
    MoveWindow(c, 10, 10, 60, 40, TRUE);
    EXPECT_EQ(child.count(WM_MOVE), 1u);
    ASSERT_EQ(child.count(WM_SIZE), 1u);
    EXPECT_EQ(child.messages(WM_SIZE)[0].lParam, MAKELPARAM(60, 40));
}

TEST_F(MessageCore, TranslateMakesCharactersFromKeys)
{
    TestWindow& w = object();
    HWND h = make(w);
    MSG key { h, WM_KEYDOWN, 'A', 1, 0, {} };
    EXPECT_TRUE(TranslateMessage(&key));
    MSG key2 { h, WM_KEYDOWN, VK_OEM_MINUS, 1, 0, {} };
    TranslateMessage(&key2);
    MSG none { h, WM_KEYDOWN, VK_LEFT, 1, 0, {} };
    TranslateMessage(&none);
    MSG notKey { h, WM_USER, 0, 0, 0, {} };
    EXPECT_FALSE(TranslateMessage(&notKey));
    pump();
    auto chars = w.messages(WM_CHAR);
    ASSERT_EQ(chars.size(), 2u);
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('a'));
    EXPECT_EQ(chars[1].wParam, static_cast<WPARAM>('-'));
}

// Scroll bars keep page and position inside the range as the platform does.
struct ScrollCase {
    int min, max;
    UINT page;
    int pos;
    UINT expectedPage;
    int expectedPos;
    bool shown;
};

class ScrollClamping : public MessageCore, public ::testing::WithParamInterface<ScrollCase> {};

TEST_P(ScrollClamping, PageAndPositionAreClampedAndTheBarFollowsTheRange)
{
    const ScrollCase& c = GetParam();
    TestWindow& w = object();
    HWND h = make(w, WS_POPUP | WS_VISIBLE | WS_VSCROLL);
    SCROLLINFO in { sizeof(SCROLLINFO), SIF_RANGE | SIF_PAGE | SIF_POS, c.min, c.max, c.page, c.pos, 0 };
    EXPECT_EQ(SetScrollInfo(h, SB_VERT, &in, TRUE), c.expectedPos);
    SCROLLINFO out { sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0 };
    ASSERT_TRUE(GetScrollInfo(h, SB_VERT, &out));
    EXPECT_EQ(out.nPage, c.expectedPage);
    EXPECT_EQ(out.nPos, c.expectedPos);
    EXPECT_EQ(GetScrollPos(h, SB_VERT), c.expectedPos);
    EXPECT_EQ((GetWindowLongA(h, GWL_STYLE) & WS_VSCROLL) != 0, c.shown);
}

INSTANTIATE_TEST_SUITE_P(Table, ScrollClamping,
                         ::testing::Values(ScrollCase { 0, 100, 0, 50, 0, 50, true },
                                           ScrollCase { 0, 100, 10, 95, 10, 91, true },
                                           ScrollCase { 0, 100, 10, -3, 10, 0, true },
                                           ScrollCase { 0, 19, 10, 15, 10, 10, true },
                                           ScrollCase { 0, 19, 20, 5, 20, 0, false },
                                           ScrollCase { 0, 100, 200, 5, 101, 0, false },
                                           ScrollCase { 10, 20, 0, 5, 0, 10, true },
                                           ScrollCase { 0, 0, 0, 3, 0, 0, false },
                                           ScrollCase { 5, 2, 1, 9, 1, 5, false }));

TEST_F(MessageCore, ScrollPositionAndRangeCalls)
{
    TestWindow& w = object();
    HWND h = make(w, WS_POPUP | WS_VISIBLE);
    SCROLLINFO info { sizeof(SCROLLINFO), SIF_ALL, 0, 0, 0, 0, 0 };
    EXPECT_FALSE(GetScrollInfo(h, SB_HORZ, &info));
    EXPECT_EQ(GetLastError(), ERROR_NO_SCROLLBARS);
    RECT before;
    GetClientRect(h, &before);
    ASSERT_TRUE(SetScrollRange(h, SB_HORZ, 0, 79, TRUE));
    RECT after;
    GetClientRect(h, &after);
    EXPECT_EQ(after.bottom, before.bottom - GetSystemMetrics(SM_CYHSCROLL)) << "the bar appears and takes client room";
    EXPECT_EQ(SetScrollPos(h, SB_HORZ, 40, TRUE), 0);
    EXPECT_EQ(SetScrollPos(h, SB_HORZ, 500, TRUE), 40);
    EXPECT_EQ(GetScrollPos(h, SB_HORZ), 79);
    int lo = -1, hi = -1;
    EXPECT_TRUE(GetScrollRange(h, SB_HORZ, &lo, &hi));
    EXPECT_EQ(lo, 0);
    EXPECT_EQ(hi, 79);
}

}  // namespace
