// The opt-in trace of every layer.
#pragma once

#include "platform/base/export.h"

#include <atomic>
#include <cstddef>
#include <string>

namespace zendrik::base {

// The opt-in trace: ZENDRIK_TRACE=1 (standard error) or =<file>, read once when the library
// loads; ZENDRIK_TRACE_DATA=1 adds the bytes of every transfer. Callers test tracing()
// first, so a process without the variable pays one load and a branch per event.
enum TraceLevel : int { kTraceOff = 0, kTraceEvents = 1, kTraceData = 2 };
extern ZBASE_API std::atomic<int> g_traceLevel;
inline bool tracing()
{
    return g_traceLevel.load(std::memory_order_relaxed) != kTraceOff;
}
inline bool tracingData()
{
    return g_traceLevel.load(std::memory_order_relaxed) >= kTraceData;
}
// One line "zendrik[pid] hh:mm:ss.mmm area: text", written with one write().
ZBASE_API void trace(const char* area, const char* format, ...) __attribute__((format(printf, 2, 3)));
// "area: what N bytes: 41 42 0D".
ZBASE_API void traceBytes(const char* area, const char* what, const void* bytes, std::size_t count);
// Sends the trace to the file `path` (appended to; "stderr" for standard error) at `level`
// from now on, as ZENDRIK_TRACE and ZENDRIK_TRACE_DATA do at load; kTraceOff switches it off.
// For hosts that choose the trace themselves, and for tests. false, and the trace off, when
// the file does not open.
ZBASE_API bool setTraceTarget(const std::string& path, TraceLevel level);

}  // namespace zendrik::base
