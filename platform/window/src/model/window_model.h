// The model: classes, windows, thread queues and the one lock that guards them. Window
// procedures are never called with the lock held. Includes nothing else of src/ but model/.
#pragma once

#include "model/wake_signal.h"
#include "platform/window.h"

#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace zendrik::window {

class Surface;
class ThreadQueue;

struct WindowClass {
    std::string name;
    ATOM atom = 0;
    UINT style = 0;
    WNDPROC proc = nullptr;
    int windowExtra = 0;
    HINSTANCE instance = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
    std::string menuName;
    std::vector<BYTE> classExtra;
    int windowCount = 0;
};

// A standard scroll bar of a window. The range is 0..100 until set, as on the platform.
struct ScrollBar {
    bool present = false;  // has ever been set or created with WS_?SCROLL
    bool enabled = true;
    int min = 0;
    int max = 100;
    UINT page = 0;
    int pos = 0;
    int trackPos = 0;
};

enum class Lifecycle { Alive, Destroying, Gone };

struct Window {
    HWND handle = nullptr;
    WindowClass* windowClass = nullptr;
    WNDPROC proc = nullptr;
    ThreadQueue* queue = nullptr;
    DWORD threadId = 0;
    Window* parent = nullptr;  // for child windows
    Window* owner = nullptr;   // for owned top-level windows
    std::vector<Window*> children;  // z-order, top first
    DWORD style = 0;
    DWORD exStyle = 0;
    LONG_PTR id = 0;
    LONG_PTR userData = 0;
    HINSTANCE instance = nullptr;
    std::vector<BYTE> extra;
    std::string text;
    RECT rect {};  // window rectangle: parent's client coordinates for a child, else screen
    ScrollBar hbar;
    ScrollBar vbar;
    bool messageOnly = false;
    Lifecycle lifecycle = Lifecycle::Alive;
    bool destroySent = false;

    // Painting state: one folded update rectangle (client coordinates) per window.
    bool updatePending = false;
    RECT update {};
    bool erasePending = false;
    bool framePending = false;
    bool internalPaint = false;
    bool active = false;  // caption drawn active
    unsigned paintCount = 0;  // BeginPaint calls, so dispatch can tell an ignored WM_PAINT

    std::shared_ptr<Surface> surface;  // top-level windows on a desktop only
    HICON bigIcon = nullptr;  // WM_SETICON; a display shows it
    HICON smallIcon = nullptr;

    bool isChild() const { return (style & WS_CHILD) != 0; }
    bool isVisibleSelf() const { return (style & WS_VISIBLE) != 0; }
};

// A message sent to a window of another thread; the sender waits until `done`.
struct SentMessage {
    HWND hwnd = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
    LRESULT result = 0;
    bool done = false;
    // Held by the message, so that the answer can wake the sender after the lock is let go.
    std::shared_ptr<WakeSignal> sender;
};

// Input as the presenter delivers it: screen coordinates and keys, not yet aimed at a window
// (that happens on the owner thread when the event is taken, so hit tests run there).
struct RawInput {
    // Close, Activate and Resize come from a window manager for one top-level window; Resize
    // carries the new window size in `pt`.
    enum class Kind { MouseMove, MouseButton, Key, Wheel, Close, Activate, Resize };
    Kind kind = Kind::MouseMove;
    POINT pt {};
    // The top-level window a display says the event is for (null: the one under the pointer).
    HWND topLevel = nullptr;
    int wheelDelta = 0;
    MouseButton button = MouseButton::Left;
    bool down = false;
    int virtualKey = 0;
    char character = 0;
    DWORD time = 0;
    // Modifier and button state as the event arrived (filled in when it is routed).
    bool shift = false;
    bool control = false;
    bool alt = false;
    bool wasDown = false;
    WPARAM buttons = 0;
};

struct QueuedInput {
    RawInput raw;
    bool resolved = false;
    bool dropped = false;
    MSG msg {};
};

struct Timer {
    HWND hwnd = nullptr;
    UINT_PTR id = 0;
    UINT elapse = 0;
    TIMERPROC proc = nullptr;
    std::uint64_t due = 0;  // milliseconds on the steady clock
    bool pendingMessage = false;
};

class ThreadQueue {
public:
    explicit ThreadQueue(DWORD threadId);
    ~ThreadQueue();
    ThreadQueue(const ThreadQueue&) = delete;
    ThreadQueue& operator=(const ThreadQueue&) = delete;

    DWORD threadId() const { return m_threadId; }
    int wakeDescriptor() const { return m_wake->descriptor(); }
    // Something for the owner thread may have arrived (see WakeSignal).
    void wake() { m_wake->wake(); }
    // What a waker keeps to wake this thread once it has let go of the state lock.
    const std::shared_ptr<WakeSignal>& wakeSignal() const { return m_wake; }
    // Owner thread: the wait's side of WakeSignal.
    bool takeWake() { return m_wake->take(); }
    bool wakePending() const { return m_wake->pending(); }
    bool beginSleep() { return m_wake->beginSleep(); }
    void endSleep(bool descriptorReadable) { m_wake->endSleep(descriptorReadable); }
    bool sleeping() const { return m_wake->sleeping(); }

    // Guarded by the state lock.
    std::deque<MSG> posted;
    std::deque<QueuedInput> input;
    std::deque<std::shared_ptr<SentMessage>> sent;
    bool quitPosted = false;
    int quitCode = 0;
    HWND focus = nullptr;
    HWND activeWindow = nullptr;
    std::vector<Timer> timers;
    std::vector<std::pair<HHOOK, HOOKPROC>> cbtHooks;
    bool alive = true;

    // Touched only by the owner thread.
    int sendDepth = 0;
    // When a message sent from another thread was last served: a thread that is being fed
    // messages one by one is not idle yet, so its paints wait a moment and fold together.
    std::uint64_t sentServedAtUs = 0;
    std::uint64_t paintDeferredSinceUs = 0;  // a paint has waited since then (0: none waits)
    DWORD lastTime = 0;
    POINT lastPos {};
    // How long a wait may look for a wake-up before it sleeps; it grows while looking pays
    // and shrinks to nothing while it does not (a busy machine).
    int spinBudgetUs = 20;
    unsigned spinsSkipped = 0;

private:
    DWORD m_threadId;
    std::shared_ptr<WakeSignal> m_wake;
};

struct RegisteredClassKey;

struct State {
    std::mutex mutex;
    std::unordered_map<HWND, std::unique_ptr<Window>> windows;
    std::vector<std::unique_ptr<WindowClass>> classes;
    std::vector<Window*> topLevels;  // z-order, top first
    std::unordered_map<DWORD, ThreadQueue*> threads;
    std::vector<std::string> registeredMessages;
    std::uintptr_t nextHandle = 0x10010;
    ATOM nextAtom = 0xC000;
    HWND capture = nullptr;
    HWND foreground = nullptr;
    POINT cursor {};
    BYTE keyState[256] {};       // as the thread that took the last input message saw it
    BYTE asyncKeyState[256] {};  // as input arrived from the presenter
};

// The process's one state; never destroyed, so other libraries' static destructors may still
// call in.
State& state();
using Lock = std::unique_lock<std::mutex>;
inline Lock lockState() { return Lock(state().mutex); }

// Calling thread's id (kernel thread id) and queue (created on first use).
DWORD currentThreadId();
ThreadQueue& currentQueue();

// Lookups under the lock. Null (and the last error set) for a stale handle.
Window* findWindow(HWND hwnd);
Window* findWindowOrFail(HWND hwnd);
ThreadQueue* findQueue(DWORD threadId);

// Drops the timers of a window that is being destroyed. Lock held.
void killWindowTimers(ThreadQueue& queue, HWND hwnd);

// The steady clock.
std::uint64_t steadyMilliseconds();
std::uint64_t steadyMicroseconds();

// ASCII case-insensitive equality, independent of the locale.
bool equalsNoCase(const std::string& a, const char* b);

}  // namespace zendrik::window
