// What the base library exports: it is built with hidden visibility, so only declarations
// marked ZBASE_API are its public surface (platform/base/exports.txt lists them).
#pragma once

#define ZBASE_API __attribute__((visibility("default")))
