// WinMain: start-up in a fixed order, the message loop that renders a frame
// whenever the queue is empty and the application is active, and shutdown.
#include "app/win_main.h"

#include "app/frame_driver.h"
#include "app/run_state.h"
#include "patterns/frame_log.h"
#include "platform/cli/run_options.h"
#include "resources/resource_ids.h"
#include "setup/graphics_handles.h"
#include "setup/output_window.h"
#include "setup/prepare_process.h"
#include "setup/settings_dialog.h"

namespace {

// How start-up ended: the loop may run, the user chose Exit in the dialog, or a step failed after
// telling the user why. A failure must not look like success to a script that started the tool.
enum class StartUpResult { Running, UserExit, Failed };

// The exit code of a start-up failure; the user's own ways out (Exit, closing the dialog, Esc)
// end with 0.
constexpr int kExitStartUpFailed = 1;

// Everything up to the first frame.
StartUpResult StartUp(HINSTANCE instance) {
    g_RunState.Instance = instance;
    ImmDisableIME(static_cast<DWORD>(-1));

    if (PrepareProcess() == 0) {
        return StartUpResult::Failed;
    }
    if (DialogBoxParamA(g_RunState.Instance, MAKEINTRESOURCEA(IDD_SETTINGS), nullptr, SettingsDialogProc, 0) ==
        IDCANCEL) {
        return StartUpResult::UserExit;
    }

    LoadStringA(instance, IDS_APP_TITLE, g_RunState.WindowTitle, 100);
    LoadStringA(instance, IDS_WINDOW_CLASS, g_RunState.WindowClass, 100);
    if (CreateOutputWindow(instance) == 0) {
        return StartUpResult::Failed;
    }

    for (char* line : g_LogRing) {
        lstrcpyA(line, "");
    }

    g_RunState.FramesInWindow = 0;
    g_RunState.FrameCounter = 0;
    g_RunState.TickIndex = 0;
    g_RunState.Fps = 0.0f;
    g_RunState.WarningCountdown = 0;
    // The rates the warning accepts may follow the refresh the output runs at.
    D3DDISPLAYMODE mode{};
    const UINT refresh = SUCCEEDED(g_Graphics.device->GetDisplayMode(0, &mode)) ? mode.RefreshRate : 0;
    GetWarningRateRange(refresh, &g_RunState.LowestFps, &g_RunState.HighestFps);
    // Activation messages seen while the window was being created do not count: the run starts active.
    g_RunState.Active = 1;

    timeBeginPeriod(1);
    const DWORD now = timeGetTime();
    g_RunState.StartMs = now;
    g_RunState.WindowStartMs = now;
    g_RunState.LastFrameMs = now;
    return StartUpResult::Running;
}

}  // namespace

int WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) {
    switch (StartUp(instance)) {
    case StartUpResult::Failed:
        return kExitStartUpFailed;
    case StartUpResult::UserExit:
        return 0;
    case StartUpResult::Running:
        break;
    }

    // A turn handles one message or renders one frame, never both, so messages always come first.
    // Frames are paced only by Present waiting for the retrace.
    MSG msg{};
    for (;;) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            if (msg.message == WM_QUIT) {
                break;
            }
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
        } else if (g_RunState.Active != 0) {
            RenderFrame();
        } else {
            WaitMessage();
        }
    }

    ShowCursor(TRUE);
    timeEndPeriod(1);
    return static_cast<int>(msg.wParam);
}
