// Window objects over real windows of the window layer: creation, routing through chained
// message maps, commands, the default procedure, subclassing and the end of a window.
#include "classlib/classlib.h"
#include "classlib/cwnd.h"

#include "test_support.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

class HeadlessDesktop : public ::testing::Environment {
public:
    void SetUp() override { setenv("ZENDRIK_DESKTOP", "headless", 1); }
};
const auto* const g_desktop = ::testing::AddGlobalTestEnvironment(new HeadlessDesktop);

constexpr UINT WM_PING = WM_USER + 1;
UINT g_registered = 0;  // set only after the tables exist: read at dispatch time

std::vector<std::string> g_log;

class BaseWnd : public CWnd {
public:
    bool failCreate = false;
    LRESULT OnPing(WPARAM w, LPARAM) { g_log.push_back("base ping " + std::to_string(w)); return 1; }
    void OnSize(UINT type, int cx, int cy)
    {
        g_log.push_back("size " + std::to_string(type) + " " + std::to_string(cx) + "x" + std::to_string(cy));
    }
    int OnCreate(LPCREATESTRUCTA cs)
    {
        g_log.push_back(std::string("create ") + (CWnd::FromHandlePermanent(m_hWnd) == this ? "attached" : "not attached") +
                        " " + cs->lpszName);
        return failCreate ? -1 : 0;
    }
    void OnDestroy()
    {
        g_log.push_back("destroy");
        CWnd::OnDestroy();
    }
    void PostNcDestroy() override { g_log.push_back("post"); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(BaseWnd, CWnd)
    ON_WM_CREATE()
    ON_MESSAGE(WM_PING, OnPing)
    ON_WM_SIZE()
    ON_WM_DESTROY()
END_MESSAGE_MAP()

class DerivedWnd : public BaseWnd {
public:
    LONG OnPing(UINT w, LONG l) { g_log.push_back("derived ping " + std::to_string(w) + " " + std::to_string(l)); return 2; }
    LONG OnRegistered(UINT w, LONG) { g_log.push_back("registered " + std::to_string(w & 0xFF)); return 1; }
    void OnButton() { g_log.push_back("button"); }
    void OnSelChange() { g_log.push_back("selchange"); }
    void OnDblClk() { g_log.push_back("dblclk"); }
    void OnRange(UINT id) { g_log.push_back("range " + std::to_string(id)); }
    void OnMenu() { g_log.push_back("menu"); }
    LRESULT OnSetTextFirst(WPARAM, LPARAM l)
    {
        g_log.push_back(std::string("settext ") + reinterpret_cast<const char*>(l));
        return Default();
    }
    void OnVScroll(UINT code, UINT pos, CWnd* bar)
    {
        g_log.push_back("vscroll " + std::to_string(code) + " " + std::to_string(pos) + (bar ? " bar" : " own"));
    }
    HCURSOR OnQueryDragIcon() { return reinterpret_cast<HCURSOR>(static_cast<LONG_PTR>(0x1234)); }
    DECLARE_MESSAGE_MAP()
};

BEGIN_MESSAGE_MAP(DerivedWnd, BaseWnd)
    ON_MESSAGE(WM_PING, OnPing)
    ON_REGISTERED_MESSAGE(g_registered, OnRegistered)
    ON_BN_CLICKED(100, OnButton)
    ON_LBN_SELCHANGE(101, OnSelChange)
    ON_LBN_DBLCLK(101, OnDblClk)
    ON_COMMAND_RANGE(200, 210, OnRange)
    ON_COMMAND(300, OnMenu)
    ON_MESSAGE(WM_SETTEXT, OnSetTextFirst)
    ON_WM_VSCROLL()
    ON_WM_QUERYDRAGICON()
END_MESSAGE_MAP()

class CWndTest : public ::testing::Test {
protected:
    void SetUp() override { g_log.clear(); }
    void TearDown() override { AfxDeleteTempMap(); }
    // A message-only window needs no desktop; a child shows the routing of real windows.
    static BOOL createTopLevel(CWnd& window, const char* name, DWORD style = WS_OVERLAPPEDWINDOW)
    {
        return window.CreateEx(0, nullptr, name, style, 10, 10, 200, 100, nullptr, nullptr);
    }
};

TEST_F(CWndTest, CreationAttachesBeforeTheFirstHandlerAndRoutesEverything)
{
    DerivedWnd window;
    ASSERT_TRUE(createTopLevel(window, "first")) << GetLastError();
    EXPECT_EQ(g_log.front(), "create attached first");
    EXPECT_EQ(CWnd::FromHandlePermanent(window.m_hWnd), &window);
    EXPECT_EQ(CWnd::FromHandle(window.m_hWnd), &window);
    EXPECT_EQ(window.GetSafeHwnd(), window.m_hWnd);

    g_log.clear();
    g_registered = RegisterWindowMessageA("CLASSLIB_TEST_REGISTERED");
    ASSERT_NE(g_registered, 0u);
    struct Row {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
        LRESULT result;
        const char* logged;
    };
    const Row rows[] = {
        {WM_PING, 7, 9, 2, "derived ping 7 9"},  // the derived class's entry wins
        {g_registered, static_cast<WPARAM>(-26), 0, 1, "registered 230"},  // sign-extended byte
        {WM_SIZE, 0, MAKELPARAM(120, 80), 0, "size 0 120x80"},  // from the base class's table
        {WM_COMMAND, MAKEWPARAM(100, BN_CLICKED), 1, 1, "button"},
        {WM_COMMAND, MAKEWPARAM(101, LBN_SELCHANGE), 1, 1, "selchange"},
        {WM_COMMAND, MAKEWPARAM(101, LBN_DBLCLK), 1, 1, "dblclk"},
        {WM_COMMAND, MAKEWPARAM(205, 0), 1, 1, "range 205"},
        {WM_COMMAND, MAKEWPARAM(300, 1), 0, 1, "menu"},  // an accelerator: no control, any code
        {WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 17), 0, 0, "vscroll 4 17 own"},
        {WM_SETTEXT, 0, reinterpret_cast<LPARAM>("renamed"), TRUE, "settext renamed"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.logged);
        g_log.clear();
        EXPECT_EQ(window.SendMessage(row.message, row.wParam, row.lParam), row.result);
        EXPECT_EQ(g_log, std::vector<std::string>{row.logged});
    }
    CString text;
    window.GetWindowText(text);
    EXPECT_STREQ(text, "renamed");  // Default() reached the window's own procedure
    EXPECT_EQ(window.SendMessage(0x0037), 0x1234);  // WM_QUERYDRAGICON
    g_log.clear();
    EXPECT_EQ(window.SendMessage(WM_COMMAND, MAKEWPARAM(999, BN_CLICKED), 1), 0);  // nobody's command
    EXPECT_EQ(window.SendMessage(WM_COMMAND, MAKEWPARAM(100, LBN_SELCHANGE), 1), 0);  // wrong code
    EXPECT_TRUE(g_log.empty());

    AFX_CMDHANDLERINFO info{};
    EXPECT_TRUE(window.OnCmdMsg(101, LBN_DBLCLK, nullptr, &info));
    EXPECT_EQ(info.pTarget, &window);
    EXPECT_TRUE(g_log.empty());  // only asked, not run
}

TEST_F(CWndTest, DestroyRunsHandlersThenPostNcDestroyAndLetsGo)
{
    BaseWnd window;
    ASSERT_TRUE(createTopLevel(window, "w"));
    const HWND hwnd = window.m_hWnd;
    g_log.clear();
    EXPECT_TRUE(window.DestroyWindow());
    EXPECT_EQ(g_log, (std::vector<std::string>{"destroy", "post"}));
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    EXPECT_FALSE(window.DestroyWindow());
}

TEST_F(CWndTest, RefusedCreationLeavesNoWindowAndNoMapEntry)
{
    BaseWnd window;
    window.failCreate = true;
    EXPECT_FALSE(createTopLevel(window, "refused"));
    EXPECT_EQ(window.m_hWnd, nullptr);
    EXPECT_EQ(g_log.back(), "post");
    EXPECT_FALSE(window.CreateEx(0, "NoSuchClass", "x", WS_OVERLAPPEDWINDOW, 0, 0, 10, 10, nullptr, nullptr));
    EXPECT_EQ(window.m_hWnd, nullptr);
}

TEST_F(CWndTest, DestructorDestroysAWindowThatStillExists)
{
    HWND hwnd = nullptr;
    {
        BaseWnd window;
        ASSERT_TRUE(createTopLevel(window, "scoped"));
        hwnd = window.m_hWnd;
    }
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

TEST_F(CWndTest, AnotherThreadCannotDestroyTheWindow)
{
    BaseWnd window;
    ASSERT_TRUE(createTopLevel(window, "owned"));
    BOOL destroyed = TRUE;
    std::thread([&] { destroyed = window.DestroyWindow(); }).join();
    EXPECT_FALSE(destroyed);
    EXPECT_TRUE(IsWindow(window.m_hWnd));
    EXPECT_EQ(CWnd::FromHandlePermanent(window.m_hWnd), &window);
}

class HeapWnd : public CWnd {
public:
    static inline int deleted = 0;
    ~HeapWnd() override { ++deleted; }
    void PostNcDestroy() override { delete this; }
};

TEST_F(CWndTest, AHeapObjectMayDeleteItselfAfterItsWindow)
{
    auto* window = new HeapWnd;
    ASSERT_TRUE(createTopLevel(*window, "heap"));
    const HWND hwnd = window->m_hWnd;
    EXPECT_TRUE(DestroyWindow(hwnd));  // destroyed from outside the object
    EXPECT_EQ(HeapWnd::deleted, 1);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
}

// A window procedure of the window layer's world, to be subclassed.
std::vector<UINT> g_original;
LRESULT originalProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_PING || message == WM_USER + 2)
        g_original.push_back(message);
    return DefWindowProcA(hwnd, message, wParam, lParam);
}

TEST_F(CWndTest, SubclassingRoutesAWindowAndUnsubclassingGivesItBack)
{
    WNDCLASSA wndClass{};
    wndClass.lpfnWndProc = &originalProc;
    wndClass.lpszClassName = "ClasslibTestOriginal";
    RegisterClassA(&wndClass);
    const HWND hwnd = CreateWindowExA(0, "ClasslibTestOriginal", "plain", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                                      nullptr, nullptr, nullptr);
    ASSERT_NE(hwnd, nullptr);
    g_original.clear();
    {
        DerivedWnd window;
        ASSERT_TRUE(window.SubclassWindow(hwnd));
        EXPECT_FALSE(DerivedWnd().SubclassWindow(hwnd));  // one object per window
        EXPECT_EQ(SendMessageA(hwnd, WM_PING, 1, 2), 2);    // the map takes it
        SendMessageA(hwnd, WM_USER + 2, 0, 0);               // no entry: the original procedure
        EXPECT_EQ(g_original, std::vector<UINT>{WM_USER + 2});
        EXPECT_EQ(window.UnsubclassWindow(), hwnd);
        EXPECT_EQ(window.m_hWnd, nullptr);
    }
    EXPECT_TRUE(IsWindow(hwnd));  // the object went, the window was given back alive
    SendMessageA(hwnd, WM_PING, 0, 0);
    EXPECT_EQ(g_original, (std::vector<UINT>{WM_USER + 2, WM_PING}));
    DestroyWindow(hwnd);
}

TEST_F(CWndTest, TemporaryObjectsNeverDestroyTheirWindows)
{
    const HWND hwnd = CreateWindowExA(0, AfxGetDefaultWndClass(), "temp", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr,
                                      nullptr, AfxGetInstanceHandle(), nullptr);
    ASSERT_NE(hwnd, nullptr);
    CWnd* temporary = CWnd::FromHandle(hwnd);
    ASSERT_NE(temporary, nullptr);
    EXPECT_EQ(CWnd::FromHandle(hwnd), temporary);
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), nullptr);
    EXPECT_EQ(CWnd::FromHandle(nullptr), nullptr);
    AfxDeleteTempMap();
    EXPECT_TRUE(IsWindow(hwnd));
    DestroyWindow(hwnd);
}

TEST_F(CWndTest, ChildControlsAndTheirWrappers)
{
    BaseWnd parent;
    ASSERT_TRUE(createTopLevel(parent, "parent", WS_OVERLAPPEDWINDOW | WS_VSCROLL));
    CWnd child;
    const RECT rect{5, 5, 60, 25};
    ASSERT_TRUE(child.Create(nullptr, "child", WS_VISIBLE, rect, &parent, 42));
    EXPECT_EQ(parent.GetDlgItem(42), &child);
    EXPECT_EQ(child.GetParent(), &parent);
    EXPECT_EQ(child.GetDlgCtrlID(), 42);
    CString text;
    EXPECT_EQ(parent.GetDlgItemText(42, text), 5);
    EXPECT_STREQ(text, "child");
    RECT client{};
    child.GetClientRect(&client);
    EXPECT_EQ(client.right, 55);
    EXPECT_EQ(client.bottom, 20);

    parent.SetScrollRange(SB_VERT, 0, 19, FALSE);
    SCROLLINFO info{};
    info.fMask = SIF_PAGE;
    info.nPage = 10;
    EXPECT_TRUE(parent.SetScrollInfo(SB_VERT, &info));
    parent.SetScrollPos(SB_VERT, 7);
    SCROLLINFO read{};
    ASSERT_TRUE(parent.GetScrollInfo(SB_VERT, &read));
    EXPECT_EQ(read.nMin, 0);
    EXPECT_EQ(read.nMax, 19);
    EXPECT_EQ(read.nPage, 10u);
    EXPECT_EQ(read.nPos, 7);
    int minimum = -1, maximum = -1;
    parent.GetScrollRange(SB_VERT, &minimum, &maximum);
    EXPECT_EQ(maximum, 19);
    EXPECT_EQ(parent.GetScrollPos(SB_VERT), 7);
    EXPECT_TRUE(parent.DestroyWindow());  // takes the child with it
    EXPECT_EQ(child.m_hWnd, nullptr);
}

class ThrowingWnd : public CWnd {
public:
    LRESULT OnPing(WPARAM, LPARAM) { throw std::runtime_error("handler failed"); }
    DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(ThrowingWnd, CWnd)
    ON_MESSAGE(WM_PING, OnPing)
END_MESSAGE_MAP()

TEST_F(CWndTest, AnExceptionInAHandlerStopsAtTheWindowProcedure)
{
    ThrowingWnd window;
    ASSERT_TRUE(createTopLevel(window, "throws"));
    EXPECT_EQ(window.SendMessage(WM_PING), 0);
    EXPECT_TRUE(IsWindow(window.m_hWnd));
}

}  // namespace
