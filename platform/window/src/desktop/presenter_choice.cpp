// The one place that decides which desktop this process has.
#include "desktop/presenter.h"

#include <cstdlib>
#include <mutex>

namespace zendrik::window {

std::unique_ptr<Presenter> choosePresenter()
{
    const char* requested = std::getenv("ZENDRIK_DESKTOP");
    if (requested && equalsNoCase("headless", requested))
        return makeHeadlessDesktop();
    if (requested && equalsNoCase("none", requested))
        return nullptr;
    const char* display = std::getenv("DISPLAY");
    if (display && *display)
        return makeX11Presenter(display);
    return nullptr;
}

Presenter* presenter()
{
    static std::once_flag once;
    static Presenter* chosen = nullptr;  // never destroyed: used until the process ends
    std::call_once(once, [] { chosen = choosePresenter().release(); });
    return chosen;
}

DesktopKind desktopKind()
{
    Presenter* p = presenter();
    return p && p->available() ? p->kind() : DesktopKind::None;
}

}  // namespace zendrik::window
