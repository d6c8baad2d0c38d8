// Message-map macros. A class declares DECLARE_MESSAGE_MAP() and defines its table:
//
//     BEGIN_MESSAGE_MAP(CMonitorWnd, CWnd)
//         ON_WM_DESTROY()
//         ON_WM_PAINT()
//         ON_WM_SIZE()
//         ON_REGISTERED_MESSAGE(g_sendCharMsg, OnSendChar)
//         ON_BN_CLICKED(IDC_SETUP, OnSetup)
//     END_MESSAGE_MAP()
//
// The table is searched from the object's own class to its bases; the first entry that
// matches handles the message. Each macro checks its handler's signature at compile time:
//   ON_MESSAGE / ON_REGISTERED_MESSAGE   R OnX(W wParam, L lParam)  (W, L integral; R integral
//                                        or void: the message's result, 0 for void)
//   ON_COMMAND / ON_BN_CLICKED / ON_LBN_* / ON_CONTROL   void OnX()
//   ON_COMMAND_RANGE / ON_CONTROL_RANGE  void OnX(UINT id)
//   ON_WM_PAINT, ON_WM_DESTROY, ON_WM_CLOSE, ON_WM_NCDESTROY   void OnX()
//   ON_WM_SIZE          void OnSize(UINT type, int cx, int cy)
//   ON_WM_MOVE          void OnMove(int x, int y)
//   ON_WM_VSCROLL / ON_WM_HSCROLL   void OnVScroll(UINT code, UINT pos, T* scrollBar), T a CWnd
//                                   class (null for a window's own scroll bars)
//   ON_WM_QUERYDRAGICON HCURSOR OnQueryDragIcon()
//   ON_WM_CREATE        int OnCreate(LPCREATESTRUCTA)
//   ON_WM_TIMER         void OnTimer(UINT_PTR id)
//   ON_WM_SHOWWINDOW    void OnShowWindow(BOOL show, UINT status)
//   ON_WM_SYSCOMMAND    void OnSysCommand(UINT id, LPARAM lParam)
//   ON_WM_CHAR / ON_WM_KEYDOWN / ON_WM_KEYUP   void OnChar(UINT ch, UINT repeat, UINT flags)
//   ON_WM_SETFOCUS / ON_WM_KILLFOCUS   void OnSetFocus(CWnd* other)
// Other layers add message kinds with ZCL_ON_MESSAGE_WITH(message, adaptor, member): the
// adaptor is a class template over the member pointer with a static
// `LRESULT call(CCmdTarget*, WPARAM, LPARAM)`.
#pragma once

#include "classlib/cmdtarget.h"

#include "platform/dialog.h"

#include <type_traits>

class CWnd;

namespace zendrik::classlib::msg {

template <typename F>
struct Member;
template <typename C, typename R, typename... A>
struct Member<R (C::*)(A...)> {
    using Class = C;
    using Result = R;
    static constexpr std::size_t arity = sizeof...(A);
};

template <auto Handler>
typename Member<decltype(Handler)>::Class* target(CCmdTarget* t)
{
    using C = typename Member<decltype(Handler)>::Class;
    static_assert(std::is_base_of_v<CCmdTarget, C>, "a message handler belongs to a CCmdTarget class");
    return static_cast<C*>(t);
}

template <typename T>
LRESULT toResult(T value)
{
    if constexpr (std::is_pointer_v<T>)
        return reinterpret_cast<LRESULT>(value);
    else
        return static_cast<LRESULT>(value);
}

// R OnX(W, L)
template <auto Handler>
struct Raw {
    template <typename C, typename R, typename W, typename L>
    static LRESULT invoke(R (C::*)(W, L), CCmdTarget* t, WPARAM w, LPARAM l)
    {
        static_assert(std::is_integral_v<W> && std::is_integral_v<L>, "ON_MESSAGE handlers take (WPARAM, LPARAM)");
        static_assert(std::is_void_v<R> || std::is_integral_v<R>, "ON_MESSAGE handlers return an integer or nothing");
        if constexpr (std::is_void_v<R>) {
            (target<Handler>(t)->*Handler)(static_cast<W>(w), static_cast<L>(l));
            return 0;
        } else {
            return static_cast<LRESULT>((target<Handler>(t)->*Handler)(static_cast<W>(w), static_cast<L>(l)));
        }
    }
    static LRESULT call(CCmdTarget* t, WPARAM w, LPARAM l) { return invoke(Handler, t, w, l); }
};

template <auto Handler, typename Expected>
constexpr void expectSignature()
{
    using C = typename Member<decltype(Handler)>::Class;
    static_assert(std::is_same_v<decltype(Handler), Expected C::*>, "the handler does not have the signature of its message");
}

// void OnX()
template <auto Handler>
struct Void {
    static LRESULT call(CCmdTarget* t, WPARAM, LPARAM)
    {
        expectSignature<Handler, void()>();
        (target<Handler>(t)->*Handler)();
        return 0;
    }
};

// void OnX(UINT id) for id ranges
template <auto Handler>
struct Range {
    static LRESULT call(CCmdTarget* t, WPARAM w, LPARAM)
    {
        expectSignature<Handler, void(UINT)>();
        (target<Handler>(t)->*Handler)(LOWORD(w));
        return 0;
    }
};

template <auto Handler>
struct Size {
    static LRESULT call(CCmdTarget* t, WPARAM w, LPARAM l)
    {
        expectSignature<Handler, void(UINT, int, int)>();
        const auto packed = static_cast<std::uintptr_t>(l);
        (target<Handler>(t)->*Handler)(static_cast<UINT>(w), static_cast<SHORT>(LOWORD(packed)),
                                       static_cast<SHORT>(HIWORD(packed)));
        return 0;
    }
};

template <auto Handler>
struct Move {
    static LRESULT call(CCmdTarget* t, WPARAM, LPARAM l)
    {
        expectSignature<Handler, void(int, int)>();
        const auto packed = static_cast<std::uintptr_t>(l);
        (target<Handler>(t)->*Handler)(static_cast<SHORT>(LOWORD(packed)), static_cast<SHORT>(HIWORD(packed)));
        return 0;
    }
};

// The window object of a handle for handler arguments (temporary when the window has none).
CWnd* windowFromHandle(HWND hwnd);

template <auto Handler>
struct Scroll {
    template <typename C, typename T>
    static T* control(void (C::*)(UINT, UINT, T*), HWND hwnd)
    {
        static_assert(std::is_base_of_v<CWnd, T>, "scroll handlers take (UINT code, UINT pos, CScrollBar*)");
        return static_cast<T*>(windowFromHandle(hwnd));
    }
    static LRESULT call(CCmdTarget* t, WPARAM w, LPARAM l)
    {
        (target<Handler>(t)->*Handler)(LOWORD(w), HIWORD(w), control(Handler, reinterpret_cast<HWND>(l)));
        return 0;
    }
};

template <auto Handler>
struct QueryDragIcon {
    static LRESULT call(CCmdTarget* t, WPARAM, LPARAM)
    {
        expectSignature<Handler, HCURSOR()>();
        return toResult((target<Handler>(t)->*Handler)());
    }
};

template <auto Handler>
struct Create {
    static LRESULT call(CCmdTarget* t, WPARAM, LPARAM l)
    {
        expectSignature<Handler, int(LPCREATESTRUCTA)>();
        return (target<Handler>(t)->*Handler)(reinterpret_cast<LPCREATESTRUCTA>(l));
    }
};

template <auto Handler>
struct Timer {
    static LRESULT call(CCmdTarget* t, WPARAM w, LPARAM)
    {
        expectSignature<Handler, void(UINT_PTR)>();
        (target<Handler>(t)->*Handler)(static_cast<UINT_PTR>(w));
        return 0;
    }
};

template <auto Handler>
struct ShowWindow {
    static LRESULT call(CCmdTarget* t, WPARAM w, LPARAM l)
    {
        expectSignature<Handler, void(BOOL, UINT)>();
        (target<Handler>(t)->*Handler)(static_cast<BOOL>(w), static_cast<UINT>(l));
        return 0;
    }
};

template <auto Handler>
struct SysCommand {
    static LRESULT call(CCmdTarget* t, WPARAM w, LPARAM l)
    {
        expectSignature<Handler, void(UINT, LPARAM)>();
        (target<Handler>(t)->*Handler)(static_cast<UINT>(w), l);
        return 0;
    }
};

template <auto Handler>
struct Key {
    static LRESULT call(CCmdTarget* t, WPARAM w, LPARAM l)
    {
        expectSignature<Handler, void(UINT, UINT, UINT)>();
        const auto packed = static_cast<std::uintptr_t>(l);
        (target<Handler>(t)->*Handler)(static_cast<UINT>(w), LOWORD(packed), HIWORD(packed));
        return 0;
    }
};

template <auto Handler>
struct Focus {
    static LRESULT call(CCmdTarget* t, WPARAM w, LPARAM)
    {
        expectSignature<Handler, void(CWnd*)>();
        (target<Handler>(t)->*Handler)(windowFromHandle(reinterpret_cast<HWND>(w)));
        return 0;
    }
};

}  // namespace zendrik::classlib::msg

#define BEGIN_MESSAGE_MAP(theClass, baseClass) \
    const AFX_MSGMAP* theClass::GetMessageMap() const { return GetThisMessageMap(); } \
    const AFX_MSGMAP* PASCAL theClass::GetThisMessageMap() \
    { \
        using ThisClass [[maybe_unused]] = theClass; \
        using TheBaseClass = baseClass; \
        static const AFX_MSGMAP_ENTRY _messageEntries[] = {

#define END_MESSAGE_MAP() \
            {0, 0, 0, 0, nullptr, nullptr}}; \
        static const AFX_MSGMAP messageMap = {&TheBaseClass::GetThisMessageMap, &_messageEntries[0]}; \
        return &messageMap; \
    }

#define ZCL_ON_MESSAGE_WITH(message, adaptor, memberFxn) \
    {message, 0, 0, 0, nullptr, &adaptor<&ThisClass::memberFxn>::call},
#define ZCL_ON_COMMAND_WITH(code, firstId, lastId, adaptor, memberFxn) \
    {WM_COMMAND, static_cast<UINT>(code), static_cast<UINT>(firstId), static_cast<UINT>(lastId), nullptr, \
     &adaptor<&ThisClass::memberFxn>::call},

#define ON_MESSAGE(message, memberFxn) ZCL_ON_MESSAGE_WITH(message, ::zendrik::classlib::msg::Raw, memberFxn)
// The id is read from the global at dispatch time: registered ids are known only at run time.
#define ON_REGISTERED_MESSAGE(globalId, memberFxn) \
    {0, 0, 0, 0, &(globalId), &::zendrik::classlib::msg::Raw<&ThisClass::memberFxn>::call},

#define ON_COMMAND(id, memberFxn) ZCL_ON_COMMAND_WITH(0, id, id, ::zendrik::classlib::msg::Void, memberFxn)
#define ON_COMMAND_RANGE(firstId, lastId, memberFxn) \
    ZCL_ON_COMMAND_WITH(0, firstId, lastId, ::zendrik::classlib::msg::Range, memberFxn)
#define ON_CONTROL(code, id, memberFxn) ZCL_ON_COMMAND_WITH(code, id, id, ::zendrik::classlib::msg::Void, memberFxn)
#define ON_CONTROL_RANGE(code, firstId, lastId, memberFxn) \
    ZCL_ON_COMMAND_WITH(code, firstId, lastId, ::zendrik::classlib::msg::Range, memberFxn)
#define ON_BN_CLICKED(id, memberFxn) ON_CONTROL(BN_CLICKED, id, memberFxn)
#define ON_BN_DOUBLECLICKED(id, memberFxn) ON_CONTROL(BN_DOUBLECLICKED, id, memberFxn)
#define ON_LBN_SELCHANGE(id, memberFxn) ON_CONTROL(LBN_SELCHANGE, id, memberFxn)
#define ON_LBN_DBLCLK(id, memberFxn) ON_CONTROL(LBN_DBLCLK, id, memberFxn)

#define ON_WM_PAINT() ZCL_ON_MESSAGE_WITH(WM_PAINT, ::zendrik::classlib::msg::Void, OnPaint)
#define ON_WM_DESTROY() ZCL_ON_MESSAGE_WITH(WM_DESTROY, ::zendrik::classlib::msg::Void, OnDestroy)
#define ON_WM_NCDESTROY() ZCL_ON_MESSAGE_WITH(WM_NCDESTROY, ::zendrik::classlib::msg::Void, OnNcDestroy)
#define ON_WM_CLOSE() ZCL_ON_MESSAGE_WITH(WM_CLOSE, ::zendrik::classlib::msg::Void, OnClose)
#define ON_WM_SIZE() ZCL_ON_MESSAGE_WITH(WM_SIZE, ::zendrik::classlib::msg::Size, OnSize)
#define ON_WM_MOVE() ZCL_ON_MESSAGE_WITH(WM_MOVE, ::zendrik::classlib::msg::Move, OnMove)
#define ON_WM_VSCROLL() ZCL_ON_MESSAGE_WITH(WM_VSCROLL, ::zendrik::classlib::msg::Scroll, OnVScroll)
#define ON_WM_HSCROLL() ZCL_ON_MESSAGE_WITH(WM_HSCROLL, ::zendrik::classlib::msg::Scroll, OnHScroll)
#define ON_WM_QUERYDRAGICON() ZCL_ON_MESSAGE_WITH(0x0037 /* WM_QUERYDRAGICON */, ::zendrik::classlib::msg::QueryDragIcon, OnQueryDragIcon)
#define ON_WM_CREATE() ZCL_ON_MESSAGE_WITH(WM_CREATE, ::zendrik::classlib::msg::Create, OnCreate)
#define ON_WM_TIMER() ZCL_ON_MESSAGE_WITH(WM_TIMER, ::zendrik::classlib::msg::Timer, OnTimer)
#define ON_WM_SHOWWINDOW() ZCL_ON_MESSAGE_WITH(WM_SHOWWINDOW, ::zendrik::classlib::msg::ShowWindow, OnShowWindow)
#define ON_WM_SYSCOMMAND() ZCL_ON_MESSAGE_WITH(WM_SYSCOMMAND, ::zendrik::classlib::msg::SysCommand, OnSysCommand)
#define ON_WM_CHAR() ZCL_ON_MESSAGE_WITH(WM_CHAR, ::zendrik::classlib::msg::Key, OnChar)
#define ON_WM_KEYDOWN() ZCL_ON_MESSAGE_WITH(WM_KEYDOWN, ::zendrik::classlib::msg::Key, OnKeyDown)
#define ON_WM_KEYUP() ZCL_ON_MESSAGE_WITH(WM_KEYUP, ::zendrik::classlib::msg::Key, OnKeyUp)
#define ON_WM_SETFOCUS() ZCL_ON_MESSAGE_WITH(WM_SETFOCUS, ::zendrik::classlib::msg::Focus, OnSetFocus)
#define ON_WM_KILLFOCUS() ZCL_ON_MESSAGE_WITH(WM_KILLFOCUS, ::zendrik::classlib::msg::Focus, OnKillFocus)
