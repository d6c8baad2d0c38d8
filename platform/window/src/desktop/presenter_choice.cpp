// The one place that decides which desktop this process has.
#include "desktop/presenter.h"
#include "model/display_scale.h"
#include "platform/base.h"

#include <atomic>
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

std::atomic<int> chosenDpi {96};

// One scale for the process, from the environment and the display's resource database.
void chooseProcessScale(const Presenter* chosen)
{
    ScaleSources sources;
    sources.zendrikScale = std::getenv("ZENDRIK_SCALE");
    if (chosen)
        sources.resources = chosen->resourceDatabase();
    if (chosen && chosen->kind() == DesktopKind::X11) {
        sources.gdkScale = std::getenv("GDK_SCALE");
        sources.qtScaleFactor = std::getenv("QT_SCALE_FACTOR");
    }
    ScaleChoice choice = chooseScale(sources);
    chosenDpi.store(choice.dpi);
    // Nothing to say at 100 % with no source set: the desktop's line stays the only one.
    if (base::tracing() && (!choice.ignored.empty() || !choice.source.empty())) {
        std::string line = "scale " + std::to_string((choice.dpi * 100 + 48) / 96) + "% ";
        line += choice.source.empty() ? "(no source set)" : "from " + choice.source;
        if (!choice.ignored.empty())
            line += "; ignored, not a scale: " + choice.ignored;
        base::trace("window", "%s", line.c_str());
    }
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
    std::call_once(once, [] {
        chosen = choosePresenter().release();
        chooseProcessScale(chosen);
    });
    return chosen;
}

int displayDpi()
{
    presenter();
    return chosenDpi.load(std::memory_order_relaxed);
}

DesktopKind desktopKind()
{
    Presenter* p = presenter();
    return p && p->available() ? p->kind() : DesktopKind::None;
}

}  // namespace zendrik::window
