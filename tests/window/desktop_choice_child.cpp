// Makes the process choose its desktop and prints which it got; the trace (when asked for)
// says why on standard error.
#include "platform/window.h"

#include <cstdio>

int main()
{
    static const char* const names[] = { "none", "headless", "x11" };
    std::printf("%s\n", names[static_cast<int>(zendrik::window::desktopKind())]);
    return 0;
}
