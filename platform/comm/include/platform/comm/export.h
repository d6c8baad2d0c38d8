// What the comm library exports: it is built with hidden visibility, so only declarations
// marked ZCOMM_API are its public surface (platform/comm/exports.txt lists them).
#pragma once

#define ZCOMM_API __attribute__((visibility("default")))
