// Reporting a platform error code to the user: the platform's message text in an error box
// titled with the application's name.
#pragma once

#include "platform/wintypes.h"

// Nothing for code 0. Without a text for the code the box says "Unknown error <code>.".
void ShowSystemError(DWORD code);
// ShowSystemError with the calling thread's last error.
void ShowLastError();
