// What the window library exports: it is built with hidden visibility, so only declarations
// marked ZWINDOW_API are its public surface (platform/window/exports.txt lists them).
#pragma once

#define ZWINDOW_API __attribute__((visibility("default")))
