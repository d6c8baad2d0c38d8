// Creating and destroying windows: the parts other files of the core need.
#pragma once

#include "manager/core.h"

namespace zendrik::window {

enum class Teardown { WithMessages, Silent };

// Destroys every window of the calling thread (at thread end).
void destroyThreadWindows(Teardown teardown);

}  // namespace zendrik::window

namespace zendrik::window {

// The class a window of `instance` gets for `name` (a name or an atom): the module's own
// class first, then a global (CS_GLOBALCLASS or module-less) class, then any of that name.
// Lock held.
WindowClass* findClassLocked(LPCSTR name, HINSTANCE instance);

}  // namespace zendrik::window
