// What the window manager and DefWindowProcA share with the message queue.
#pragma once

#include "platform/win32_types.h"

namespace platform {

// Drops every posted message and timer of a window that is being destroyed.
void DiscardMessagesFor(HWND window);
// Blocks until input arrives or the next timer is due.
void WaitForInputOrTimer();
// The text DefWindowProcA keeps for WM_SETTEXT / WM_GETTEXT.
bool StoreWindowText(HWND window, LPCSTR text);
const char* WindowText(HWND window);

}  // namespace platform
