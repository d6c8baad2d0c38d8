// Stands in for the X11 presenter until it is built: no X display, so no desktop.
#include "desktop/presenter.h"

namespace zendrik::window {

std::unique_ptr<Presenter> makeX11Presenter(const char* display, std::string& why)
{
    (void)display;
    why = "X11 support was not built (no XCB development packages)";
    return nullptr;
}

}  // namespace zendrik::window
