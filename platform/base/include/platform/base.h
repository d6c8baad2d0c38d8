// platform/base: handles and last-error codes, events, ANSI/OEM code pages, private INI
// profiles over the atomic store, Windows-style paths, text-mode streams, child processes.
// One header per topic under platform/base/; this one includes them all.
//
// Error contract: functions at the Win32 surface return BOOL (or a handle, a count) and set
// the calling thread's last-error code on failure; nothing throws.
#pragma once

#include "platform/wintypes.h"

#include "platform/base/errors.h"
#include "platform/base/trace.h"
#include "platform/base/handles.h"
#include "platform/base/code_pages.h"
#include "platform/base/profiles.h"
#include "platform/base/paths.h"
#include "platform/base/streams.h"
#include "platform/base/processes.h"
