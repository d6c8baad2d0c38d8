// What the automation library exports: it is built with hidden visibility, so only declarations
// marked ZAUTOMATION_API are its public surface (platform/automation/exports.txt lists them).
#pragma once

#define ZAUTOMATION_API __attribute__((visibility("default")))
