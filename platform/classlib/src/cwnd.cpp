#include "classlib/cwnd.h"

#include "classlib/cwinapp.h"
#include "classlib/cwinthread.h"
#include "classlib/exception.h"
#include "module_state.h"

#include <dlfcn.h>

#include <vector>

using zendrik::classlib::moduleState;

IMPLEMENT_DYNCREATE(CWnd, CCmdTarget)

BEGIN_MESSAGE_MAP(CWnd, CCmdTarget)
END_MESSAGE_MAP()

// ---------------------------------------------------------------------------------------------
// Per-thread state: plain values (no destructors run at thread exit, so an unloaded module
// leaves nothing behind in a thread that outlives it).
namespace {

thread_local MSG t_currentMessage{};
thread_local CWnd* t_pendingCreate = nullptr;
thread_local HHOOK t_createHook = nullptr;
thread_local std::map<HWND, CWnd*>* t_temporaries = nullptr;

constexpr std::size_t kTemporaryPurgeSize = 64;

}  // namespace

struct CWndAccess {
    static void setTemporary(CWnd& window) { window.m_temporary = true; }
    static void setSuper(CWnd& window, WNDPROC proc) { window.m_pfnSuper = proc; }
};

namespace {

void clearWindowMap()
{
    auto& state = moduleState();
    std::lock_guard lock(state.windowMutex);
    state.windows.clear();
}

void forget(HWND hwnd, CWnd* window)
{
    auto& state = moduleState();
    std::lock_guard lock(state.windowMutex);
    if (auto it = state.windows.find(hwnd); it != state.windows.end() && it->second == window)
        state.windows.erase(it);
}

// Routes the window's messages through the window objects of this module.
void route(CWnd& window, HWND hwnd)
{
    const auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC));
    if (previous == &CWnd::WindowProcedure)
        return;
    CWndAccess::setSuper(window, previous);
    SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&CWnd::WindowProcedure));
}

LRESULT creationHook(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_CREATEWND && t_pendingCreate) {
        CWnd* window = t_pendingCreate;
        t_pendingCreate = nullptr;
        const auto hwnd = reinterpret_cast<HWND>(wParam);
        if (window->Attach(hwnd))
            route(*window, hwnd);
    }
    return CallNextHookEx(t_createHook, code, wParam, lParam);
}

// The end of a window: the object lets go of it, then may delete itself.
void finishNcDestroy(CWnd& window, HWND hwnd)
{
    // The end of a thread's main window ends its message loop; a library's application
    // object lives on its host's thread, whose loop is not the library's to end.
    if (CWinThread* thread = AfxGetThread(); thread && thread->m_pMainWnd == &window) {
        thread->m_pMainWnd = nullptr;
        if (thread != AfxGetApp() || moduleState().program)
            PostQuitMessage(0);
    }
    forget(hwnd, &window);
    if (window.m_hWnd == hwnd) {
        window.m_hWnd = nullptr;
        CWndAccess::setSuper(window, nullptr);
        window.PostNcDestroy();
    }
}

}  // namespace

LRESULT CALLBACK CWnd::WindowProcedure(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
{
    CWnd* window = FromHandlePermanent(hwnd);
    if (!window)
        return ::DefWindowProcA(hwnd, message, wParam, lParam);
    const MSG saved = t_currentMessage;
    t_currentMessage = MSG{hwnd, message, wParam, lParam, 0, {0, 0}};
    LRESULT result = 0;
    try {
        result = window->WindowProc(message, wParam, lParam);
    } catch (CException* exception) {
        // The class library's own exceptions are handled by the thread object's policy.
        CWinThread* thread = AfxGetThread();
        result = thread ? thread->ProcessWndProcException(exception, &t_currentMessage)
                        : (exception->Delete(), message == WM_CREATE ? -1 : 0);
    } catch (...) {
        // Nothing crosses into the window layer; a failed creation is refused.
        result = message == WM_CREATE ? -1 : 0;
    }
    if (message == WM_NCDESTROY)
        finishNcDestroy(*window, hwnd);
    t_currentMessage = saved;
    return result;
}

void AfxHookWindowCreate(CWnd* window)
{
    zendrik::classlib::addTerminationHook(&AfxTermThread);
    if (!t_createHook)
        t_createHook = SetWindowsHookExA(WH_CBT, &creationHook, nullptr, GetCurrentThreadId());
    t_pendingCreate = window;
}

BOOL AfxUnhookWindowCreate()
{
    if (t_createHook) {
        UnhookWindowsHookEx(t_createHook);
        t_createHook = nullptr;
    }
    if (t_pendingCreate) {
        t_pendingCreate = nullptr;
        return FALSE;
    }
    return TRUE;
}

void AfxDeleteTempMap()
{
    if (!t_temporaries)
        return;
    for (auto& [hwnd, window] : *t_temporaries) {
        window->m_hWnd = nullptr;  // a temporary object never destroys its window
        delete window;
    }
    delete t_temporaries;
    t_temporaries = nullptr;
}

void AfxTermThread()
{
    AfxDeleteTempMap();
    AfxUnhookWindowCreate();
}

HINSTANCE AfxGetInstanceHandle()
{
    Dl_info info{};
    if (dladdr(zendrik::classlib::moduleAnchor(), &info) == 0)
        return nullptr;
    return static_cast<HINSTANCE>(info.dli_fbase);
}

HINSTANCE AfxGetResourceHandle() { return AfxGetInstanceHandle(); }

LPCTSTR AfxGetDefaultWndClass()
{
    static constexpr const char* kName = "AfxWnd";
    static const bool registered = [] {
        WNDCLASSA wndClass{};
        wndClass.style = CS_DBLCLKS;
        wndClass.lpfnWndProc = &::DefWindowProcA;
        wndClass.hInstance = AfxGetInstanceHandle();
        wndClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
        wndClass.hbrBackground = GetSysColorBrush(COLOR_WINDOW);
        wndClass.lpszClassName = kName;
        // Another module's class of this name behaves the same: either one will do.
        return RegisterClassA(&wndClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
    }();
    (void)registered;
    return kName;
}

namespace zendrik::classlib::msg {
CWnd* windowFromHandle(HWND hwnd) { return CWnd::FromHandle(hwnd); }
}  // namespace zendrik::classlib::msg

// ---------------------------------------------------------------------------------------------

CWnd::CWnd() = default;

CWnd::~CWnd()
{
    if (m_temporary || !m_hWnd)
        return;
    const HWND hwnd = m_hWnd;
    if (::IsWindow(hwnd) && !::DestroyWindow(hwnd)) {
        // Another thread's window: it stays, but no longer reaches a freed object.
        if (m_pfnSuper)
            SetWindowLongPtrA(hwnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    }
    forget(hwnd, this);
    m_hWnd = nullptr;
}

CWnd* PASCAL CWnd::FromHandlePermanent(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    auto& state = moduleState();
    std::lock_guard lock(state.windowMutex);
    const auto it = state.windows.find(hwnd);
    return it == state.windows.end() ? nullptr : it->second;
}

CWnd* PASCAL CWnd::FromHandle(HWND hwnd)
{
    if (!hwnd)
        return nullptr;
    if (CWnd* window = FromHandlePermanent(hwnd))
        return window;
    if (!t_temporaries) {
        zendrik::classlib::addTerminationHook(&AfxTermThread);
        t_temporaries = new std::map<HWND, CWnd*>;
    }
    auto& temporaries = *t_temporaries;
    if (auto it = temporaries.find(hwnd); it != temporaries.end())
        return it->second;
    if (temporaries.size() >= kTemporaryPurgeSize) {
        // A script without an idle loop never frees them: drop those of windows that are gone.
        std::erase_if(temporaries, [](const auto& entry) {
            if (::IsWindow(entry.first))
                return false;
            entry.second->m_hWnd = nullptr;
            delete entry.second;
            return true;
        });
    }
    auto* window = new CWnd;
    window->m_hWnd = hwnd;
    CWndAccess::setTemporary(*window);
    temporaries[hwnd] = window;
    return window;
}

BOOL CWnd::Attach(HWND hwnd)
{
    if (!hwnd || m_hWnd)
        return FALSE;
    auto& state = moduleState();
    {
        std::lock_guard lock(state.windowMutex);
        if (!state.windows.emplace(hwnd, this).second)
            return FALSE;
    }
    zendrik::classlib::addTerminationHook(&clearWindowMap);
    m_hWnd = hwnd;
    return TRUE;
}

HWND CWnd::Detach()
{
    const HWND hwnd = m_hWnd;
    if (hwnd && !m_temporary)
        forget(hwnd, this);
    m_hWnd = nullptr;
    return hwnd;
}

BOOL CWnd::SubclassWindow(HWND hwnd)
{
    if (!::IsWindow(hwnd) || !Attach(hwnd))
        return FALSE;
    PreSubclassWindow();
    route(*this, hwnd);
    if (reinterpret_cast<WNDPROC>(GetWindowLongPtrA(hwnd, GWLP_WNDPROC)) != &CWnd::WindowProcedure) {
        Detach();
        m_pfnSuper = nullptr;
        return FALSE;
    }
    return TRUE;
}

BOOL CWnd::SubclassDlgItem(UINT id, CWnd* parent)
{
    if (!parent)
        return FALSE;
    const HWND control = ::GetDlgItem(parent->m_hWnd, static_cast<int>(id));
    return control && SubclassWindow(control);
}

HWND CWnd::UnsubclassWindow()
{
    if (!m_hWnd)
        return nullptr;
    if (m_pfnSuper)
        SetWindowLongPtrA(m_hWnd, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_pfnSuper));
    m_pfnSuper = nullptr;
    return Detach();
}

void CWnd::PreSubclassWindow() {}

BOOL CWnd::PreCreateWindow(CREATESTRUCTA& cs)
{
    if (!cs.lpszClass)
        cs.lpszClass = AfxGetDefaultWndClass();
    return TRUE;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, int x, int y, int width,
                    int height, HWND parent, HMENU idOrMenu, LPVOID param)
{
    if (m_hWnd)
        return FALSE;
    CREATESTRUCTA cs{param, AfxGetInstanceHandle(), idOrMenu, parent, height, width, y, x,
                     static_cast<LONG>(style), windowName, className, exStyle};
    if (!PreCreateWindow(cs)) {
        PostNcDestroy();
        return FALSE;
    }
    AfxHookWindowCreate(this);
    const HWND hwnd = ::CreateWindowExA(cs.dwExStyle, cs.lpszClass, cs.lpszName, static_cast<DWORD>(cs.style), cs.x,
                                        cs.y, cs.cx, cs.cy, cs.hwndParent, cs.hMenu, cs.hInstance, cs.lpCreateParams);
    const DWORD error = GetLastError();
    if (!AfxUnhookWindowCreate())
        PostNcDestroy();  // the window was never made: the object's owner cleans up as after a window
    if (!hwnd)
        zendrik::classlib::noteMissingDesktop();
    SetLastError(error);
    return hwnd != nullptr;
}

BOOL CWnd::CreateEx(DWORD exStyle, LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect,
                    CWnd* parent, UINT id, LPVOID param)
{
    return CreateEx(exStyle, className, windowName, style, rect.left, rect.top, rect.right - rect.left,
                    rect.bottom - rect.top, parent ? parent->m_hWnd : nullptr,
                    reinterpret_cast<HMENU>(static_cast<UINT_PTR>(id)), param);
}

BOOL CWnd::Create(LPCTSTR className, LPCTSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
                  void* context)
{
    return CreateEx(0, className, windowName, style | WS_CHILD, rect, parent, id, context);
}

BOOL CWnd::DestroyWindow()
{
    const HWND hwnd = m_hWnd;
    if (!hwnd)
        return FALSE;
    const BOOL destroyed = ::DestroyWindow(hwnd);
    // A window attached without routing never sends its WM_NCDESTROY here.
    if (destroyed && m_hWnd == hwnd)
        Detach();
    return destroyed;
}

void CWnd::PostNcDestroy() {}

LRESULT CWnd::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    LRESULT result = 0;
    if (!OnWndMsg(message, wParam, lParam, &result))
        result = DefWindowProc(message, wParam, lParam);
    return result;
}

BOOL CWnd::OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    LRESULT value = 0;
    BOOL handled = FALSE;
    if (message == WM_COMMAND) {
        handled = OnCommand(wParam, lParam);
        value = handled ? 1 : 0;
    } else if (const AFX_MSGMAP_ENTRY* entry = FindMessageEntry(message)) {
        value = entry->pfn(this, wParam, lParam);
        handled = TRUE;
    }
    if (handled && result)
        *result = value;
    return handled;
}

BOOL CWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    // Menus and accelerators (no control) are plain commands, whatever their code.
    const int code = lParam == 0 ? 0 : HIWORD(wParam);
    return OnCmdMsg(id, code, nullptr, nullptr);
}

LRESULT CWnd::DefWindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (m_pfnSuper)
        return ::CallWindowProcA(m_pfnSuper, m_hWnd, message, wParam, lParam);
    return ::DefWindowProcA(m_hWnd, message, wParam, lParam);
}

LRESULT CWnd::Default()
{
    return DefWindowProc(t_currentMessage.message, t_currentMessage.wParam, t_currentMessage.lParam);
}

BOOL CWnd::PreTranslateMessage(MSG*) { return FALSE; }

LRESULT CWnd::SendMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::SendMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::PostMessage(UINT message, WPARAM wParam, LPARAM lParam) const
{
    return ::PostMessageA(m_hWnd, message, wParam, lParam);
}

BOOL CWnd::ModifyStyle(DWORD remove, DWORD add, UINT flags)
{
    const DWORD style = GetStyle();
    const DWORD changed = (style & ~remove) | add;
    if (changed == style)
        return FALSE;
    ::SetWindowLongA(m_hWnd, GWL_STYLE, static_cast<LONG>(changed));
    if (flags)
        ::SetWindowPos(m_hWnd, nullptr, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE | flags);
    return TRUE;
}

void CWnd::GetWindowText(CString& text) const
{
    const int length = ::GetWindowTextLengthA(m_hWnd);
    ::GetWindowTextA(m_hWnd, text.GetBufferSetLength(length), length + 1);
    text.ReleaseBuffer();
}

int CWnd::GetDlgItemText(int id, CString& text) const
{
    text.Empty();
    if (const HWND control = ::GetDlgItem(m_hWnd, id))
        FromHandle(control)->GetWindowText(text);
    return text.GetLength();
}

void CWnd::GetScrollRange(int bar, LPINT minimum, LPINT maximum) const { ::GetScrollRange(m_hWnd, bar, minimum, maximum); }

BOOL CWnd::SetScrollInfo(int bar, LPSCROLLINFO info, BOOL redraw)
{
    info->cbSize = sizeof(SCROLLINFO);
    ::SetScrollInfo(m_hWnd, bar, info, redraw);
    return TRUE;
}

BOOL CWnd::GetScrollInfo(int bar, LPSCROLLINFO info, UINT mask) const
{
    info->cbSize = sizeof(SCROLLINFO);
    info->fMask = mask;
    return ::GetScrollInfo(m_hWnd, bar, info);
}
