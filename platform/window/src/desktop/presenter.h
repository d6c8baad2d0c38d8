// The desktop choice: made once per process by choosePresenter() in presenter_choice.cpp,
// from the presenters below (the interface is model/presenter.h).
#pragma once

#include "model/presenter.h"

#include <memory>
#include <string>

namespace zendrik::window {

std::unique_ptr<Presenter> choosePresenter();
std::unique_ptr<Presenter> makeHeadlessDesktop();
// Null when no X display answers within a short time-out, it refuses us or its visual does not
// fit (or X11 support is not built); then `why` says which.
std::unique_ptr<Presenter> makeX11Presenter(const char* display, std::string& why);

}  // namespace zendrik::window
