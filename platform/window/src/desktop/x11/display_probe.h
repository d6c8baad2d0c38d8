// Whether an X display answers within a time-out, without libxcb (whose connect has none).
#pragma once

#include <string>

namespace zendrik::window {

// `display` as in DISPLAY ("[host]:number[.screen]"). False when it cannot be reached or does
// not answer a connection setup within `timeoutMs`; then `why` says which (for the trace).
bool displayAnswers(const char* display, int timeoutMs, std::string& why);

}  // namespace zendrik::window
