// What shows the windows: a presenter (the headless desktop, or X11). Chosen once per
// process by choosePresenter() in presenter_choice.cpp.
#pragma once

#include "manager/core.h"

#include <memory>
#include <vector>

namespace zendrik::window {

class Presenter {
public:
    virtual ~Presenter() = default;
    virtual DesktopKind kind() const = 0;
    // False once the display has gone (its connection broke): the process then has no desktop.
    virtual bool available() const { return true; }
    virtual SIZE screenSize() const = 0;
    // Raw input that arrived since the last call, oldest first. Called by any thread that
    // pumps messages, never with the state lock held.
    virtual void takeInput(std::vector<RawInput>& out) = 0;
    // Becomes readable while input is pending, so waits can include it; -1 for none.
    virtual int inputDescriptor() const = 0;
    // A wait saw the input descriptor readable.
    virtual void inputSignalled() {}
    // Shows what changed in the windows' surfaces. Called by threads that pump, lock not held.
    virtual void present() {}
    // A top-level window was shown, hidden, moved, repainted or destroyed (lock not held).
    virtual void windowChanged(HWND topLevel) { (void)topLevel; }
};

// The process's presenter, chosen on first use; null when there is no desktop.
Presenter* presenter();

// The choice itself (presenter_choice.cpp) and the presenters it can make.
std::unique_ptr<Presenter> choosePresenter();
std::unique_ptr<Presenter> makeHeadlessDesktop();
// Null when no X display answers within a short time-out (or X11 support is not built).
std::unique_ptr<Presenter> makeX11Presenter(const char* display);

// Moves pending presenter input into the owner threads' queues. Lock not held.
void pumpPresenter();

}  // namespace zendrik::window
