// What the window manager and the dialog manager take from the message queue.
#pragma once

#include "platform/win32_types.h"

namespace platform {

// Drops every posted message and timer of a window that is being destroyed.
void DiscardMessagesFor(HWND window);
// Blocks until input arrives or the next timer is due.
void WaitForInputOrTimer();

}  // namespace platform
