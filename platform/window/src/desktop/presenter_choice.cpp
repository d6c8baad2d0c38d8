// The one place that decides which desktop this process has.
#include "desktop/presenter.h"
#include "platform/base.h"

#include <cstdlib>
#include <mutex>
#include <string>

namespace zendrik::window {

namespace {

// The trace says in one line which desktop the process has and why.
void traceChoice(const std::string& note, const std::string& choice)
{
    if (base::tracing())
        base::trace("window", "%s%s", choice.c_str(), note.c_str());
}

}  // namespace

std::unique_ptr<Presenter> choosePresenter()
{
    const char* requested = std::getenv("ZENDRIK_DESKTOP");
    if (requested && equalsNoCase("headless", requested)) {
        traceChoice({}, std::string("desktop: headless (ZENDRIK_DESKTOP=") + requested + ")");
        return makeHeadlessDesktop();
    }
    if (requested && equalsNoCase("none", requested)) {
        traceChoice({}, std::string("no desktop: ZENDRIK_DESKTOP=") + requested);
        return nullptr;
    }
    // Any other value is not an error: the display decides, and the trace says it was ignored.
    const std::string note = requested ? std::string(" (ZENDRIK_DESKTOP=") + requested + " is neither headless nor none, ignored)" : "";
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        traceChoice(note, "no desktop: DISPLAY is not set");
        return nullptr;
    }
    std::string why;
    std::unique_ptr<Presenter> x11 = makeX11Presenter(display, why);
    traceChoice(note, x11 ? std::string("desktop: X11 on DISPLAY=") + display : std::string("no desktop: DISPLAY=") + display + " " + why);
    return x11;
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
