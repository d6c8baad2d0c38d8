// The trace sent to a file for the life of the object, and off again afterwards, so a failing
// test never leaves it on for the next. Needs zbase (header only).
#pragma once

#include "platform/base/trace.h"

#include <string>

namespace testsupport {

class ScopedTrace {
public:
    ScopedTrace() = default;
    ~ScopedTrace() { zendrik::base::setTraceTarget("", zendrik::base::kTraceOff); }
    ScopedTrace(const ScopedTrace&) = delete;
    ScopedTrace& operator=(const ScopedTrace&) = delete;

    // Traces into `path` (appended to) at `level` from now on; kTraceOff switches it off.
    bool to(const std::string& path, zendrik::base::TraceLevel level)
    {
        return zendrik::base::setTraceTarget(path, level);
    }
};

}  // namespace testsupport
