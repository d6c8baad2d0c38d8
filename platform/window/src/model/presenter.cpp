// What the model hands a presenter: the copy of a top-level window, and the shown windows
// the headless desktop composes its pictures from.
#include "model/presenter.h"

#include "model/window_geometry.h"

#include <algorithm>

namespace zendrik::window {

namespace {

WindowLook lookOf(const Window& w)
{
    WindowLook look;
    look.title = w.text;
    look.icon = w.bigIcon ? w.bigIcon : w.smallIcon ? w.smallIcon : w.windowClass ? w.windowClass->icon : nullptr;
    // A dialog that asks for a task-bar entry (the launcher) is shown as a normal window.
    look.dialog = w.windowClass && w.windowClass->name == "#32770" && !(w.exStyle & WS_EX_APPWINDOW);
    look.resizable = (w.style & WS_THICKFRAME) != 0;
    look.skipTaskbar = (w.exStyle & WS_EX_TOOLWINDOW) != 0;
    return look;
}

}  // namespace

TopLevelView topLevelView(HWND hwnd)
{
    TopLevelView s;
    Window* found = findWindow(hwnd);
    if (!found)
        return s;
    const Window& w = *found;
    s.exists = !w.messageOnly && !w.isChild() && w.surface;
    if (!s.exists)
        return s;
    s.shown = w.isVisibleSelf() && w.lifecycle == Lifecycle::Alive;
    s.active = w.queue && w.queue->activeWindow == hwnd && state().foreground == hwnd;
    s.rect = w.rect;
    // A display shows what lies inside the frame and caption; its window manager draws its
    // own frame around it.
    const FrameLayout layout = layoutOf(w);
    const LONG width = w.rect.right - w.rect.left;
    const LONG height = w.rect.bottom - w.rect.top;
    const LONG top = layout.hasCaption ? layout.caption.bottom : layout.frame;
    s.content = RECT { layout.frame, top, std::max<LONG>(layout.frame + 1, width - layout.frame),
                       std::max<LONG>(top + 1, height - layout.frame) };
    s.look = lookOf(w);
    s.owner = w.owner ? w.owner->handle : nullptr;
    s.surface = w.surface;
    return s;
}

void notifyPresenter(HWND hwnd)
{
    Presenter* p = presenter();
    if (!p || !p->wantsWindowChanges())
        return;
    TopLevelView view;
    {
        Lock lock = lockState();
        view = topLevelView(hwnd);
    }
    p->windowChanged(hwnd, view);
}

std::vector<ShownSurface> shownSurfaces()
{
    std::vector<ShownSurface> shown;
    Lock lock = lockState();
    const auto& tops = state().topLevels;
    for (auto it = tops.rbegin(); it != tops.rend(); ++it) {
        const Window* w = *it;
        if (!w->messageOnly && w->isVisibleSelf() && w->surface)
            shown.push_back(ShownSurface { w->handle, w->rect, w->surface });
    }
    return shown;
}

ShownSurface shownSurface(HWND hwnd)
{
    Lock lock = lockState();
    const Window* w = findWindow(hwnd);
    if (!w || w->isChild() || !w->surface || !w->isVisibleSelf())
        return ShownSurface {};
    return ShownSurface { hwnd, w->rect, w->surface };
}

}  // namespace zendrik::window
