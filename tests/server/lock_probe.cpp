// Built into zendrik_probe.so together with all objects of zendrik.so: reads the module's own
// application lock, which zendrik.so keeps to itself.
#include "classlib/classlib.h"

extern "C" __attribute__((visibility("default"))) LONG ZendrikProbeLockCount() { return AfxOleGetLockCount(); }
