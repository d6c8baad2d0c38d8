// The class library: strings and arrays, run-time classes, command targets with message,
// dispatch and interface maps, the application and thread objects, windows and the automation
// factories. See platform/classlib/README.md.
#pragma once

#include "classlib/types.h"
#include "classlib/cstring.h"
#include "classlib/cobject.h"
#include "classlib/carray.h"
#include "classlib/resources.h"
#include "classlib/cmdtarget.h"
#include "classlib/msgmap.h"
#include "classlib/dispmap.h"
#include "classlib/olefactory.h"
#include "classlib/cwinthread.h"
#include "classlib/cwinapp.h"
#include "classlib/module.h"
#include "classlib/file.h"
