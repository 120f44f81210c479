// CreateOutputWindow and ReleaseGraphics: the popup window, the full-screen
// device presenting once per retrace, the offscreen surface, and their end.
#include "setup/output_window.h"

#include "app/output_window_proc.h"
#include "app/run_state.h"
#include "resources/resource_ids.h"
#include "setup/graphics_handles.h"
#include "setup/output_device.h"
#include "setup/startup_failure.h"

namespace {

void ReleaseHandles() {
    ReleaseOutputDevice();
    if (g_Graphics.direct3d != nullptr) {
        g_Graphics.direct3d->Release();
        g_Graphics.direct3d = nullptr;
    }
}

}  // namespace

int CreateOutputWindow(HINSTANCE instance) {
    try {
        WNDCLASSEXA windowClass{};
        windowClass.cbSize = sizeof(WNDCLASSEXA);
        windowClass.style = 0;  // no double-click style: a double click is two presses
        windowClass.lpfnWndProc = OutputWindowProc;
        windowClass.cbClsExtra = 0;
        windowClass.cbWndExtra = 0;
        windowClass.hInstance = instance;
        windowClass.hIcon = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP_ICON));
        windowClass.hCursor = nullptr;
        windowClass.hbrBackground = nullptr;
        windowClass.lpszMenuName = nullptr;
        windowClass.lpszClassName = g_RunState.WindowClass;
        windowClass.hIconSm = LoadIconA(instance, MAKEINTRESOURCEA(IDI_APP_ICON_SMALL));
        if (RegisterClassExA(&windowClass) == 0) {
            throw StartupFailure{"Failed RegisterClassEx"};
        }

        // A popup with no size: the full-screen device takes over the screen below.
        HWND window = CreateWindowExA(0, g_RunState.WindowClass, g_RunState.WindowTitle, WS_POPUP, CW_USEDEFAULT, 0,
                                      CW_USEDEFAULT, 0, nullptr, nullptr, instance, nullptr);
        if (window == nullptr) {
            throw StartupFailure{"Failed CreateWindow"};
        }
        ShowWindow(window, SW_SHOW);

        if (const char* failed = OpenOutputDevice(window, g_RunState.ScreenWidth, g_RunState.ScreenHeight)) {
            throw StartupFailure{failed};
        }

        ShowCursor(FALSE);
        SetThreadExecutionState(ES_CONTINUOUS | ES_SYSTEM_REQUIRED | ES_DISPLAY_REQUIRED);
        return 1;
    } catch (const StartupFailure& failure) {
        // The class and any window stay: the process ends right after this returns.
        MessageBoxA(nullptr, failure.message, "Error", MB_ICONERROR);
        ReleaseHandles();
        return 0;
    }
}

int ReleaseGraphics() {
    SetThreadExecutionState(ES_CONTINUOUS);
    ReleaseHandles();
    return 1;
}
