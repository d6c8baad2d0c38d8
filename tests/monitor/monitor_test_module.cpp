// The test programs' module start-up: the headless desktop for every window, and the
// monitor's registered messages, defined as the library's start-up defines them.
#include "monitor_messages.h"

#include <cstdlib>

namespace {
const bool s_headless = setenv("ZENDRIK_DESKTOP", "headless", 0) == 0;
}  // namespace

UINT g_sendCharMsg = RegisterWindowMessageA(kSendCharMessageName);
UINT g_receiveCharMsg = RegisterWindowMessageA(kReceiveCharMessageName);
