// The class library's own scalar names and its contract checks. The Windows widths come from
// the base layer's wintypes.h.
#pragma once

#include "platform/wintypes.h"

#include <cstdint>

using TCHAR = char;
using LPTSTR = char*;
using LPCTSTR = const char*;

#ifndef _T
#define _T(text) text
#endif
#ifndef PASCAL
#define PASCAL
#endif
#ifndef CALLBACK
#define CALLBACK
#endif

namespace zendrik::classlib {
// Reports a broken contract (index out of range, null where an object is required) and ends
// the process: continuing would corrupt memory that the caller trusts.
[[noreturn]] void contractFailure(const char* what, const char* file, int line);
}  // namespace zendrik::classlib

// Always-on checks of the library's own contracts (cheap, and memory safety depends on them).
#define ZCL_EXPECTS(condition) \
    ((condition) ? static_cast<void>(0) : ::zendrik::classlib::contractFailure(#condition, __FILE__, __LINE__))

// The class library's debug checks for user code: active in debug builds only.
#ifndef ASSERT
#ifdef NDEBUG
#define ASSERT(condition) static_cast<void>(0)
#else
#define ASSERT(condition) ZCL_EXPECTS(condition)
#endif
#endif
#ifndef VERIFY
#ifdef NDEBUG
#define VERIFY(condition) static_cast<void>(condition)
#else
#define VERIFY(condition) ZCL_EXPECTS(condition)
#endif
#endif
