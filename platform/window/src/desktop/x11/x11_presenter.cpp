// The X11 presenter: each shown top-level window is an X window that shows the window's pixels
// inside its frame, and the window manager draws the frame. No thread of its own: the threads
// that pump messages read the connection, route its events and push changed pixels.
#include "desktop/presenter.h"
#include "desktop/x11/display_probe.h"
#include "desktop/x11/held_keys.h"
#include "desktop/x11/x11_image.h"
#include "desktop/x11/x11_keyboard.h"
#include "desktop/x11/x11_window_properties.h"
#include "draw/surface.h"
#include "platform/base.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>
#include <unordered_map>
#include <xcb/xcb.h>

namespace zendrik::window {

namespace {

// Limits the probe alone; the xcb_connect() after it has no time-out of its own.
constexpr int kAnswerTimeoutMs = 2000;
// A loop that polls without waiting looks at the socket at most this often; a thread that
// sleeps wakes on the socket at once.
constexpr std::uint64_t kLookIntervalUs = 2000;

// What the X side last heard of one top-level window. `rect` is the whole window on the screen,
// `content` the part inside the frame, counted from the corner of `rect`. The X window covers only
// the content: with rect.left 100 and content.left 4 it stands at 104. update() compares new
// values with these to send only what changed.
struct XWindow {
    xcb_window_t id = 0;
    bool mapped = false;
    // Set by focus events and by windowChanged(), so an active window is not given the keyboard
    // again at each change.
    bool focused = false;
    RECT rect {};
    RECT content {};
    WindowLook look;
    std::shared_ptr<Surface> surface;
    ShmImage shm;
};

int widthOf(const RECT& r)
{
    return r.right - r.left;
}
int heightOf(const RECT& r)
{
    return r.bottom - r.top;
}

// Right and bottom edges are exclusive. Rectangles that only touch have no common pixel and give
// the all-zero rectangle, so callers need to test just one side.
RECT intersection(const RECT& a, const RECT& b)
{
    RECT r { std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right), std::min(a.bottom, b.bottom) };
    if (r.right <= r.left || r.bottom <= r.top)
        return RECT {};
    return r;
}

// Writes to a connection whose server has gone raise SIGPIPE; the process must not die of it,
// and the signal disposition is the host program's, so it is blocked and consumed around writes.
class SigpipeGuard {
public:
    SigpipeGuard()
    {
        sigset_t pipe;
        sigemptyset(&pipe);
        sigaddset(&pipe, SIGPIPE);
        // Remembers a SIGPIPE that was pending before, so the destructor does not swallow one that
        // is not ours.
        sigpending(&m_pendingBefore);
        pthread_sigmask(SIG_BLOCK, &pipe, &m_old);
    }
    ~SigpipeGuard()
    {
        sigset_t pending;
        sigpending(&pending);
        if (sigismember(&pending, SIGPIPE) && !sigismember(&m_pendingBefore, SIGPIPE)) {
            sigset_t pipe;
            sigemptyset(&pipe);
            sigaddset(&pipe, SIGPIPE);
            // A zero time-out takes the pending signal without ever waiting.
            const timespec zero {};
            sigtimedwait(&pipe, nullptr, &zero);
        }
        // The old mask comes back last: unblocking before the signal is consumed would deliver it
        // to the process.
        pthread_sigmask(SIG_SETMASK, &m_old, nullptr);
    }

private:
    sigset_t m_old {};
    sigset_t m_pendingBefore {};
};

// Three calls do the work: takeInput() turns X events into RawInput, windowChanged() brings an X
// window in line with its top-level window, and present() pushes changed pixels. Each takes
// m_mutex, flushes, stashes events that were read on the way and checks the connection, in that
// order. The atomics let them return early without the lock, as several threads may call.
class X11Presenter final : public Presenter {
public:
    X11Presenter(xcb_connection_t* connection, xcb_screen_t* screen, std::uint8_t depth, bool swapBytes)
        : m_connection(connection), m_screen(screen), m_depth(depth)
    {
        m_atoms = internAtoms(connection);
        // A failed load is not fatal: translate() then gives no virtual key, and key events are
        // dropped while the mouse goes on working.
        m_keyboard.load(connection);
        m_resources = readResourceDatabase(connection, screen->root);
        m_pusher.setUp(connection, screen->root, depth, swapBytes);
        // Waits watch one descriptor: the socket, and a kick for events that a round trip or a
        // blocked write read into the connection's own queue, where the socket no longer shows
        // them. Without the kick a thread would sleep on a close request already read.
        m_kick = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        m_fd = epoll_create1(EPOLL_CLOEXEC);
        epoll_event watch {};
        // Level-triggered, so the descriptor stays readable until the socket or the kick has been
        // read. Which of the two woke the thread is not recorded, as takeInput() looks at both.
        watch.events = EPOLLIN;
        epoll_ctl(m_fd, EPOLL_CTL_ADD, xcb_get_file_descriptor(connection), &watch);
        epoll_ctl(m_fd, EPOLL_CTL_ADD, m_kick, &watch);
        xcb_flush(connection);
    }

    ~X11Presenter() override
    {
        for (xcb_generic_event_t* event : m_stash)
            std::free(event);
        close(m_fd);
        close(m_kick);
    }

    DesktopKind kind() const override { return DesktopKind::X11; }
    bool available() const override { return !m_lost.load(); }
    SIZE screenSize() const override { return SIZE { m_screen->width_in_pixels, m_screen->height_in_pixels }; }
    std::string resourceDatabase() const override { return m_resources; }
    // After the connection is lost there is nothing left to wait on; the dead socket would
    // otherwise show as readable for ever and keep waking its waiters.
    int inputDescriptor() const override { return m_lost.load() ? -1 : m_fd; }
    void inputSignalled() override { m_signalled.store(true); }

    // Appends to `out` and leaves what is already there, except that a mouse move may replace a
    // move at its end.
    void takeInput(std::vector<RawInput>& out) override
    {
        if (m_lost.load())
            return;
        const std::uint64_t now = steadyMicroseconds();
        // A signal lets one call through whatever the interval says, and is used up by it. Without
        // one, after a look at 10000 us a call at 11500 returns at once and a call at 12000 looks
        // again.
        if (!m_signalled.exchange(false) && now - m_lastLookUs.load(std::memory_order_relaxed) < kLookIntervalUs)
            return;
        m_lastLookUs.store(now, std::memory_order_relaxed);
        std::lock_guard lock(m_mutex);
        SigpipeGuard guard;
        std::vector<xcb_generic_event_t*> stashed;
        if (!m_stash.empty()) {
            // The kick was written when these were stashed (under this lock): take it back.
            std::uint64_t kicks = 0;
            [[maybe_unused]] ssize_t cleared = read(m_kick, &kicks, sizeof kicks);
            stashed.swap(m_stash);
        }
        // Stashed events are older than anything still in the connection, so they go first;
        // otherwise a key could be released before it was pressed.
        for (xcb_generic_event_t* event : stashed) {
            handle(event, out);
            std::free(event);
        }
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_connection)) {
            handle(event, out);
            std::free(event);
        }
        xcb_flush(m_connection);
        // Handling and flushing may have read more events into the queue, for example during a
        // keymap load. They must reach the stash before the thread sleeps.
        stashQueued();
        checkConnection();
    }

    void present() override
    {
        // Read before any pixel is pushed. A change made during the push raises the count past the
        // stored value, so the next call does not skip it.
        const std::uint64_t changes = Surface::changeCount();
        if (m_lost.load() || changes == m_seenChanges.load(std::memory_order_relaxed))
            return;
        std::lock_guard lock(m_mutex);
        m_seenChanges.store(changes, std::memory_order_relaxed);
        SigpipeGuard guard;
        for (auto& [hwnd, x] : m_windows) {
            if (x.mapped)
                pushChanges(x);
        }
        xcb_flush(m_connection);
        stashQueued();
        checkConnection();
    }

    bool wantsWindowChanges() const override { return !m_lost.load(); }

    // Called for a window that was created, changed, hidden or destroyed. A hidden window keeps
    // its X window, unmapped, for the next time it is shown; only one that no longer exists loses
    // it. A window that was never shown has none.
    void windowChanged(HWND hwnd, const TopLevelView& s) override
    {
        if (m_lost.load())
            return;
        std::lock_guard lock(m_mutex);
        SigpipeGuard guard;
        auto it = m_windows.find(hwnd);
        if (!s.exists || !s.shown) {
            if (it != m_windows.end() && !s.exists)
                destroy(it);
            else if (it != m_windows.end() && it->second.mapped) {
                xcb_unmap_window(m_connection, it->second.id);
                it->second.mapped = false;
                it->second.focused = false;
            }
            xcb_flush(m_connection);
            stashQueued();
            checkConnection();
            return;
        }
        if (it == m_windows.end())
            it = create(hwnd, s);
        XWindow& x = it->second;
        update(x, s);
        if (!x.mapped) {
            xcb_map_window(m_connection, x.id);
            x.mapped = true;
            // The first pixels go when the window is exposed; until then nothing shows.
            std::lock_guard surfaceLock(x.surface->mutex());
            x.surface->takeChanges();
        } else {
            pushChanges(x);
        }
        // The window manager test costs a round trip, so it stands last and runs only for an
        // active window without the keyboard.
        if (s.active && !x.focused && !windowManagerRunning()) {
            // Without a window manager nothing gives a new window the keyboard.
            xcb_set_input_focus(m_connection, XCB_INPUT_FOCUS_POINTER_ROOT, x.id, XCB_CURRENT_TIME);
        }
        // Follows the state just given, without waiting for a focus event from the server.
        x.focused = s.active;
        xcb_flush(m_connection);
        stashQueued();
        checkConnection();
    }

private:
    // Makes the X window without mapping it, which is left to windowChanged(), so the properties
    // are in place before a window manager sees it.
    std::unordered_map<HWND, XWindow>::iterator create(HWND hwnd, const TopLevelView& s)
    {
        XWindow x;
        x.id = xcb_generate_id(m_connection);
        const std::uint32_t mask = XCB_CW_BACK_PIXMAP | XCB_CW_BIT_GRAVITY | XCB_CW_EVENT_MASK;
        // The values must stand in the order of their mask bits, lowest bit first, as the protocol
        // reads them without names.
        const std::uint32_t values[] = {
            XCB_BACK_PIXMAP_NONE,  // the surface holds every pixel: no clearing, no flicker
            XCB_GRAVITY_NORTH_WEST,
            XCB_EVENT_MASK_EXPOSURE | XCB_EVENT_MASK_STRUCTURE_NOTIFY | XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE
                | XCB_EVENT_MASK_BUTTON_PRESS | XCB_EVENT_MASK_BUTTON_RELEASE | XCB_EVENT_MASK_POINTER_MOTION
                | XCB_EVENT_MASK_FOCUS_CHANGE | XCB_EVENT_MASK_KEYMAP_STATE,
        };
        xcb_create_window(m_connection, m_depth, x.id, m_screen->root, static_cast<std::int16_t>(s.rect.left + s.content.left),
                          static_cast<std::int16_t>(s.rect.top + s.content.top), static_cast<std::uint16_t>(widthOf(s.content)),
                          static_cast<std::uint16_t>(heightOf(s.content)), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, m_screen->root_visual,
                          mask, values);
        x.rect = s.rect;
        x.content = s.content;
        x.surface = s.surface;
        setFixedProperties(m_connection, m_atoms, x.id);
        x.look = s.look;
        setLook(m_connection, m_atoms, x.id, s.look, s.rect.left + s.content.left, s.rect.top + s.content.top, widthOf(s.content),
                heightOf(s.content));
        // Only an owner that already has an X window here can be named to the window manager.
        if (auto owner = m_windows.find(s.owner); s.owner && owner != m_windows.end())
            setTransientFor(m_connection, x.id, owner->second.id);
        // m_byId and m_windows always change together, here and in destroy(); handle() relies on
        // it when it uses at().
        m_byId[x.id] = hwnd;
        return m_windows.emplace(hwnd, std::move(x)).first;
    }

    void update(XWindow& x, const TopLevelView& s)
    {
        // Compares where the content lands on the screen, not the frame. If rect.left goes from
        // 100 to 98 while content.left goes from 4 to 6, the X window stays at 102 + 2 = 104 and
        // nothing is sent.
        const bool moved = s.rect.left + s.content.left != x.rect.left + x.content.left || s.rect.top + s.content.top != x.rect.top + x.content.top;
        const bool sized = widthOf(s.content) != widthOf(x.content) || heightOf(s.content) != heightOf(x.content);
        if (moved || sized) {
            // In the order of the mask bits: x, y, width, height. A negative position keeps its
            // bit pattern in the cast, and the server reads it as signed again.
            const std::uint32_t values[] = { static_cast<std::uint32_t>(s.rect.left + s.content.left),
                                             static_cast<std::uint32_t>(s.rect.top + s.content.top),
                                             static_cast<std::uint32_t>(widthOf(s.content)), static_cast<std::uint32_t>(heightOf(s.content)) };
            xcb_configure_window(m_connection, x.id,
                                 XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y | XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
        }
        if (sized || !(s.look == x.look))
            setLook(m_connection, m_atoms, x.id, s.look, s.rect.left + s.content.left, s.rect.top + s.content.top, widthOf(s.content),
                    heightOf(s.content));
        // A new size needs the whole content again, not just the parts drawn since.
        // windowChanged() pushes it right after this call.
        if (sized && x.mapped) {
            std::lock_guard surfaceLock(s.surface->mutex());
            s.surface->touch(RECT { 0, 0, s.surface->width(), s.surface->height() });
        }
        // Stored last, since the comparisons above need the old values.
        x.rect = s.rect;
        x.content = s.content;
        x.look = s.look;
        x.surface = s.surface;
    }

    // The iterator is invalid afterwards. Events for the X window that are still under way find no
    // entry in m_byId and are dropped.
    void destroy(std::unordered_map<HWND, XWindow>::iterator it)
    {
        m_pusher.release(it->second.shm);
        xcb_destroy_window(m_connection, it->second.id);
        m_byId.erase(it->second.id);
        m_windows.erase(it);
    }

    // Pushes `area` (window coordinates) of the window's surface. Caller holds the surface lock.
    void pushArea(XWindow& x, const RECT& area)
    {
        const Surface& surface = *x.surface;
        // Cut to the content, because the X window has no room for the frame, and to the surface,
        // which may have another size for a moment. With content.left 4, an area from 0 to 50
        // becomes 4 to 50 and lands at x = 0 in the X window.
        RECT r = intersection(intersection(area, x.content), RECT { 0, 0, surface.width(), surface.height() });
        if (r.right <= r.left)
            return;
        m_pusher.push(x.id, x.shm, widthOf(x.content), heightOf(x.content), surface, r, r.left - x.content.left, r.top - x.content.top);
    }

    void pushChanges(XWindow& x)
    {
        // The lock covers both taking the list and copying the pixels, so no drawing falls between
        // them.
        std::lock_guard surfaceLock(x.surface->mutex());
        for (const RECT& r : x.surface->takeChanges())
            pushArea(x, r);
    }

    HWND handleOf(xcb_window_t id) const
    {
        // Null for a window that is not ours or is already gone; handlers must check it before
        // they use m_windows.
        auto it = m_byId.find(id);
        return it == m_byId.end() ? nullptr : it->second;
    }

    // Screen coordinates of a point of an X window, as the window manager's model places it.
    POINT screenPoint(const XWindow& x, int eventX, int eventY) const
    {
        // With rect.left 100 and content.left 4, an event at x = 10 is at 114 on the screen.
        return POINT { x.rect.left + x.content.left + eventX, x.rect.top + x.content.top + eventY };
    }

    // Input of one kind for a top-level window, now, at `pt` (screen coordinates).
    static RawInput inputFor(RawInput::Kind kind, HWND topLevel, POINT pt)
    {
        RawInput in;
        in.kind = kind;
        in.topLevel = topLevel;
        in.pt = pt;
        // The time is when the event is read here, not the server's own time stamp, which runs on
        // another clock.
        in.time = GetTickCount();
        return in;
    }

    // Translates one event and appends what it means to `out`; the caller holds m_mutex and frees
    // the event. Some events are answered here and add nothing, such as an expose or a ping.
    void handle(xcb_generic_event_t* event, std::vector<RawInput>& out)
    {
        const std::uint8_t type = event->response_type & 0x7F;
        // Asked before the switch, because the extension's event code is assigned by the server at
        // run time and cannot be a case label.
        if (m_keyboard.followChange(m_connection, event))
            return;
        switch (type) {
        case XCB_EXPOSE: {
            auto* e = reinterpret_cast<xcb_expose_event_t*>(event);
            if (HWND hwnd = handleOf(e->window)) {
                XWindow& x = m_windows.at(hwnd);
                std::lock_guard surfaceLock(x.surface->mutex());
                // Answered from the window's surface, which keeps every pixel; the window
                // procedure is not asked to paint again.
                pushArea(x, RECT { x.content.left + e->x, x.content.top + e->y, x.content.left + e->x + e->width,
                                   x.content.top + e->y + e->height });
            }
            break;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE: {
            auto* e = reinterpret_cast<xcb_button_press_event_t*>(event);
            HWND hwnd = handleOf(e->event);
            if (!hwnd)
                break;
            RawInput in = inputFor(RawInput::Kind::MouseButton, hwnd, screenPoint(m_windows.at(hwnd), e->event_x, e->event_y));
            in.down = type == XCB_BUTTON_PRESS;
            // X reports a wheel notch as a press and release of button 4 (up) or 5 (down). Only
            // the press counts, or one notch would scroll twice; 120 is the platform's unit for a
            // notch.
            if (e->detail == 4 || e->detail == 5) {
                if (!in.down)
                    break;
                in.kind = RawInput::Kind::Wheel;
                in.wheelDelta = e->detail == 4 ? 120 : -120;
            } else if (e->detail >= 1 && e->detail <= 3) {
                // X numbers the middle button 2 and the right one 3. Higher buttons are left out
                // below.
                in.button = e->detail == 1 ? MouseButton::Left : e->detail == 2 ? MouseButton::Middle : MouseButton::Right;
            } else {
                break;
            }
            // Kept for later key, focus and close input, which is reported at the last known
            // pointer position.
            m_pointer = in.pt;
            out.push_back(in);
            break;
        }
        case XCB_MOTION_NOTIFY: {
            auto* e = reinterpret_cast<xcb_motion_notify_event_t*>(event);
            HWND hwnd = handleOf(e->event);
            if (!hwnd)
                break;
            // A move replaces the entry before it only if that is a move in the same window, so a
            // click between two moves keeps its place.
            RawInput in = inputFor(RawInput::Kind::MouseMove, hwnd, screenPoint(m_windows.at(hwnd), e->event_x, e->event_y));
            m_pointer = in.pt;
            // Motion folds: only the latest position matters to a window.
            if (!out.empty() && out.back().kind == RawInput::Kind::MouseMove && out.back().topLevel == hwnd)
                out.back() = in;
            else
                out.push_back(in);
            break;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            auto* e = reinterpret_cast<xcb_key_press_event_t*>(event);
            // Runs before the translation, so the release of a stale key clears its mark even when
            // the key has no virtual key.
            if (!(type == XCB_KEY_PRESS ? m_heldKeys.passPress(e->detail) : m_heldKeys.passRelease(e->detail)))
                break;
            X11Keyboard::Key key = m_keyboard.translate(e->detail, e->state);
            if (!key.virtualKey)
                break;
            RawInput in;
            in.kind = RawInput::Kind::Key;
            in.pt = m_pointer;
            in.virtualKey = key.virtualKey;
            in.character = key.character;
            in.down = type == XCB_KEY_PRESS;
            in.time = GetTickCount();
            if (key.altGr) {
                // AltGr is Ctrl and Alt held together on the platform, so the keys it types
                // are characters, not menu keys.
                RawInput control = in;
                control.virtualKey = VK_CONTROL;
                control.character = 0;
                // Ctrl goes down before the key and comes up after it, so the platform sees the
                // two nested like real key strokes.
                if (in.down) {
                    out.push_back(control);
                    out.push_back(in);
                } else {
                    out.push_back(in);
                    out.push_back(control);
                }
                break;
            }
            out.push_back(in);
            break;
        }
        case XCB_FOCUS_IN: {
            auto* e = reinterpret_cast<xcb_focus_in_event_t*>(event);
            HWND hwnd = handleOf(e->event);
            // With detail Pointer the window only lies under the pointer and does not hold the
            // focus itself. Grab and ungrab are passing shifts, for instance while a menu or a
            // window manager takes the keyboard, and are no activation.
            if (!hwnd || e->detail == XCB_NOTIFY_DETAIL_POINTER || e->mode == XCB_NOTIFY_MODE_GRAB || e->mode == XCB_NOTIFY_MODE_UNGRAB)
                break;
            m_windows.at(hwnd).focused = true;
            out.push_back(inputFor(RawInput::Kind::Activate, hwnd, m_pointer));
            break;
        }
        case XCB_KEYMAP_NOTIFY: {
            // Comes right after each focus-in: the keys that are down as we get the keyboard.
            auto* e = reinterpret_cast<xcb_keymap_notify_event_t*>(event);
            m_heldKeys.keymapNow(std::span<const std::uint8_t, 31>(e->keys, 31));
            break;
        }
        case XCB_FOCUS_OUT: {
            auto* e = reinterpret_cast<xcb_focus_out_event_t*>(event);
            // Only the flag changes; losing the focus adds no input.
            if (HWND hwnd = handleOf(e->event); hwnd && e->detail != XCB_NOTIFY_DETAIL_POINTER)
                m_windows.at(hwnd).focused = false;
            break;
        }
        case XCB_CLIENT_MESSAGE: {
            auto* e = reinterpret_cast<xcb_client_message_event_t*>(event);
            // The format must be 32 before data32 may be read, since the sender chooses how the
            // data is laid out.
            if (e->type != m_atoms.wmProtocols || e->format != 32)
                break;
            if (e->data.data32[0] == m_atoms.netWmPing) {
                // A window manager pings to learn whether the program still responds. The answer
                // is the same message sent to the root window, with its time stamp and window left
                // as they came.
                xcb_client_message_event_t reply = *e;
                reply.response_type = XCB_CLIENT_MESSAGE;
                reply.window = m_screen->root;
                xcb_send_event(m_connection, 0, m_screen->root,
                               XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT, reinterpret_cast<const char*>(&reply));
            } else if (e->data.data32[0] == m_atoms.wmDeleteWindow) {
                // Only a request: the X window stays until windowChanged() reports that the window
                // no longer exists.
                if (HWND hwnd = handleOf(e->window))
                    out.push_back(inputFor(RawInput::Kind::Close, hwnd, m_pointer));
            }
            break;
        }
        case XCB_CONFIGURE_NOTIFY: {
            auto* e = reinterpret_cast<xcb_configure_notify_event_t*>(event);
            HWND hwnd = handleOf(e->window);
            if (!hwnd)
                break;
            XWindow& x = m_windows.at(hwnd);
            // The echo of our own resize is ignored, as update() has already stored that size. X
            // gives the content size and the frame is added back: with a window 808 wide, content
            // 800 and a new X width of 900, the resize asks for 908.
            if (x.look.resizable && (e->width != widthOf(x.content) || e->height != heightOf(x.content))) {
                // A resize carries the new window size in pt.
                out.push_back(inputFor(RawInput::Kind::Resize, hwnd,
                                       POINT { widthOf(x.rect) - widthOf(x.content) + e->width,
                                               heightOf(x.rect) - heightOf(x.content) + e->height }));
            }
            break;
        }
        case XCB_MAPPING_NOTIFY:
            m_keyboard.load(m_connection);
            break;
        default:
            break;  // errors of requests that lost a race with the window manager, and the rest
        }
    }

    // Takes events that an earlier call read into the connection's queue and wakes the waits
    // for them. Caller holds m_mutex.
    void stashQueued()
    {
        // The kick is written only for newly stashed events, so a call that read none wakes
        // nobody.
        const std::size_t before = m_stash.size();
        while (xcb_generic_event_t* event = xcb_poll_for_queued_event(m_connection))
            m_stash.push_back(event);
        if (m_stash.size() == before)
            return;
        // Lets the next takeInput() past the look interval, for loops that poll and never wait on
        // the descriptor.
        m_signalled.store(true);
        // Writes to an eventfd add up and one read resets the sum, so takeInput() clears several
        // kicks at once.
        const std::uint64_t one = 1;
        [[maybe_unused]] ssize_t written = write(m_kick, &one, sizeof one);
    }

    // Waits for a round trip, during which events may be read into the queue; callers have to run
    // stashQueued() afterwards. Only the presence of the property is tested: one window id, four
    // bytes.
    bool windowManagerRunning()
    {
        xcb_get_property_reply_t* reply = xcb_get_property_reply(
            m_connection, xcb_get_property(m_connection, 0, m_screen->root, m_atoms.netSupportingWmCheck, XCB_ATOM_WINDOW, 0, 1), nullptr);
        const bool running = reply && xcb_get_property_value_length(reply) >= 4;
        std::free(reply);
        return running;
    }

    // A connection that broke (the server ended) leaves the process without a desktop: no
    // more reads, no descriptor to wait on, creating windows fails.
    void checkConnection()
    {
        // An xcb error is permanent for its connection, so m_lost is never cleared; the exchange
        // makes sure that the loss is traced once.
        const int error = xcb_connection_has_error(m_connection);
        if (error && !m_lost.exchange(true) && base::tracing())
            base::trace("window", "X connection lost (xcb error %d): no desktop from now on", error);
    }

    xcb_connection_t* m_connection;
    // Points into the setup data owned by the connection, so it is valid only while the connection
    // is open.
    xcb_screen_t* m_screen;
    std::uint8_t m_depth;
    X11Atoms m_atoms;
    X11Keyboard m_keyboard;
    HeldKeys m_heldKeys;
    std::string m_resources;
    ImagePusher m_pusher;
    int m_fd = -1;    // epoll over the socket and m_kick
    int m_kick = -1;  // eventfd: m_stash holds events
    std::atomic<bool> m_lost { false };
    // Starts true, so the first takeInput() looks at once for events read during set-up.
    std::atomic<bool> m_signalled { true };
    std::atomic<std::uint64_t> m_lastLookUs { 0 };
    std::atomic<std::uint64_t> m_seenChanges { 0 };

    std::mutex m_mutex;  // before the state lock, before a surface's lock
    std::unordered_map<HWND, XWindow> m_windows;
    std::unordered_map<xcb_window_t, HWND> m_byId;
    // Owned here until takeInput() handles and frees them, or the destructor does.
    std::vector<xcb_generic_event_t*> m_stash;
    POINT m_pointer {};
};

// The root visual must take the surfaces' 0x00RRGGBB pixels as they are (24 bits in 32).
bool visualFits(const xcb_setup_t* setup, const xcb_screen_t* screen, std::uint8_t& depth)
{
    // Many servers store depth 24 in 32-bit pixels, but packed 24-bit storage exists too and would
    // need other row sizes.
    bool formatFits = false;
    for (auto f = xcb_setup_pixmap_formats_iterator(setup); f.rem; xcb_format_next(&f)) {
        if (f.data->depth == screen->root_depth && f.data->bits_per_pixel == 32)
            formatFits = true;
    }
    if (!formatFits)
        return false;
    for (auto d = xcb_screen_allowed_depths_iterator(screen); d.rem; xcb_depth_next(&d)) {
        for (auto v = xcb_depth_visuals_iterator(d.data); v.rem; xcb_visualtype_next(&v)) {
            if (v.data->visual_id != screen->root_visual)
                continue;
            // Set only once the root visual is found; new windows then use this depth together
            // with that visual.
            depth = d.data->depth;
            return v.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR && v.data->red_mask == 0xFF0000 && v.data->green_mask == 0xFF00
                   && v.data->blue_mask == 0xFF && (depth == 24 || depth == 32);
        }
    }
    return false;
}

}  // namespace

// Probes, connects, finds the screen and checks its visual, in that order. Each failure after
// connecting closes the connection again and leaves its reason in `why`.
std::unique_ptr<Presenter> makeX11Presenter(const char* display, std::string& why)
{
    if (!displayAnswers(display, kAnswerTimeoutMs, why))
        return nullptr;
    SigpipeGuard guard;
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(display, &screenNumber);
    // xcb_connect() never returns null: a failed connection is an object in an error state, which
    // still has to be disconnected.
    if (const int error = xcb_connection_has_error(connection)) {
        why = "refused the connection (xcb error " + std::to_string(error) + ")";
        xcb_disconnect(connection);
        return nullptr;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_t* screen = nullptr;
    // Counts down to the wanted root: for ":0.1" the number is 1, so the second screen is taken.
    // Running out of roots leaves `screen` null.
    for (auto it = xcb_setup_roots_iterator(setup); it.rem; xcb_screen_next(&it), --screenNumber) {
        if (screenNumber == 0) {
            screen = it.data;
            break;
        }
    }
    std::uint8_t depth = 24;
    if (!screen || !visualFits(setup, screen, depth)) {
        why = screen ? "has a visual we cannot draw on (not 24-bit TrueColor in 32-bit pixels)" : "has no such screen";
        xcb_disconnect(connection);
        return nullptr;
    }
    // Surface pixels are taken as little-endian words, so a server that wants the most significant
    // byte first gets them swapped.
    const bool swapBytes = setup->image_byte_order != XCB_IMAGE_ORDER_LSB_FIRST;
    return std::make_unique<X11Presenter>(connection, screen, depth, swapBytes);
}

}  // namespace zendrik::window
