// What shows the windows: a presenter (the headless desktop, or X11). The model tells it what
// changed with a copy of what it needs, so no presenter takes the state lock or reads the
// model. The choice of presenter is desktop/presenter_choice.cpp's.
#pragma once

#include "model/window_model.h"

#include <memory>
#include <string>
#include <vector>

namespace zendrik::window {

class Surface;

// The parts of a top-level window that a display's window properties show.
struct WindowLook {
    std::string title;  // Windows-1252
    HICON icon = nullptr;
    bool dialog = false;
    bool resizable = false;
    bool skipTaskbar = false;
    bool operator==(const WindowLook&) const = default;
};

// A top-level window as a presenter sees it, copied under the state lock.
struct TopLevelView {
    bool exists = false;  // a top-level window with a surface that is not gone
    bool shown = false;
    bool active = false;  // the foreground window and its thread's active window
    RECT rect {};         // screen
    RECT content {};      // window coordinates: the part inside frame and caption
    WindowLook look;
    HWND owner = nullptr;
    std::shared_ptr<Surface> surface;
};

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual DesktopKind kind() const = 0;
    // False once the display has gone (its connection broke): the process then has no desktop.
    virtual bool available() const { return true; }
    virtual SIZE screenSize() const = 0;
    // The display's resource database as text (X11's RESOURCE_MANAGER), read once; may be empty.
    virtual std::string resourceDatabase() const { return {}; }
    // Raw input that arrived since the last call, oldest first. Called by any thread that
    // pumps messages, never with the state lock held.
    virtual void takeInput(std::vector<RawInput>& out) = 0;
    // Becomes readable while input is pending, so waits can include it; -1 for none.
    virtual int inputDescriptor() const = 0;
    // A wait saw the input descriptor readable.
    virtual void inputSignalled() {}
    // Shows what changed in the windows' surfaces. Called by threads that pump, lock not held.
    virtual void present() {}
    // Whether windowChanged does anything now: the copy it is handed is made only then.
    virtual bool wantsWindowChanges() const { return false; }
    // A top-level window was shown, hidden, moved, repainted or destroyed (lock not held).
    virtual void windowChanged(HWND topLevel, const TopLevelView& view)
    {
        (void)topLevel;
        (void)view;
    }
};

// The process's presenter, chosen on first use; null when there is no desktop.
Presenter* presenter();

// What a presenter is shown of `topLevel`. Lock held.
TopLevelView topLevelView(HWND topLevel);
// Tells the presenter that a top-level window's picture or place changed. Lock not held.
void notifyPresenter(HWND topLevel);

// A top-level window's place and pixels, as the headless desktop's pictures show them.
struct ShownSurface {
    HWND hwnd = nullptr;
    RECT rect {};  // screen
    std::shared_ptr<Surface> surface;
};
// The top-level windows with WS_VISIBLE and a surface, bottom of the z-order first. Lock not
// held.
std::vector<ShownSurface> shownSurfaces();
// The same for one window; no surface when it is not such a window. Lock not held.
ShownSurface shownSurface(HWND topLevel);

}  // namespace zendrik::window
