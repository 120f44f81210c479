// The virtual backend's record: settings from the environment, a virtual clock,
// scripted input, captured pictures and injected failures, all in memory.
#include "platform/virtual/virtual_backend.h"

#include <algorithm>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/backend_failure.h"
#include "platform/core/error_line.h"
#include "platform/core/frame_timing.h"
#include "platform/core/exit_codes.h"
#include "platform/core/stop_signals.h"
#include "platform/user32.h"
#include "platform/virtual/capture.h"
#include "platform/virtual/event_schedule.h"
#include "platform/virtual/failure_injection.h"
#include "platform/virtual/png_writer.h"
#include "platform/virtual/script.h"
#include "platform/virtual/settings.h"
#include "platform/virtual/virtual_clock.h"
#include "platform/virtual/virtual_observe.h"
#include "platform/virtual/virtual_refresh.h"

namespace platform {

namespace {

using namespace virtual_display;

constexpr unsigned kDefaultRefreshHz = 60;

// The whole virtual display; Init rebuilds it from the environment, Shutdown empties it.
struct VirtualDisplay {
    Settings settings;
    VirtualClock clock;
    EventSchedule schedule;
    FailureInjection failures;
    Observed observed;
    PackedPicture dialogPicture;  // the latest dialog picture
    // The refresh grid frames are shown on; set when the first output opens.
    RefreshGrid refresh;
    bool refreshStarted = false;
    bool captureFailed = false;  // a picture could not be written: the run is being stopped
};

VirtualDisplay g_display;

// Writes one captured picture. A picture that cannot be written stops the run: its pictures are
// what the run is for, and a run that goes on would report success with pictures missing. The
// windows are closed as a user would close them, so the program releases everything on its
// ordinary path, and the process then ends with kExitWriteFailed. Nothing more is captured.
void Capture(const std::string& path, const PixelView& picture) {
    if (g_display.captureFailed) {
        return;
    }
    std::string error;
    if (!WriteR5G6B5Png(path, picture, &error)) {
        g_display.captureFailed = true;
        PrintErrorLine("OSTRIVAN_CAPTURE: " + error);
        g_display.schedule.RequestClose();
    }
}

bool Init(std::string* error) {
    Settings settings;
    if (!ReadSettings([](const char* name) { return std::getenv(name); }, &settings, error)) {
        return false;
    }
    Script script;
    if (!settings.scriptPath.empty() && !LoadScript(settings.scriptPath, &script, error)) {
        return false;
    }
    if (!settings.captureDir.empty() && !PrepareCaptureDirectory(settings.captureDir, error)) {
        return false;
    }
    g_display = VirtualDisplay{};
    g_display.clock = VirtualClock(std::uint64_t{settings.clockStartMs} * 1000);
    g_display.schedule = EventSchedule(std::move(script), settings.frameLimit);
    g_display.failures = FailureInjection(settings.failures);
    g_display.settings = std::move(settings);
    // A stop signal on a headless run is taken as a close of its windows, as a real display takes
    // it, so the ordinary close path runs.
    CatchStopSignals(RepeatedStop::Ends);
    return true;
}

void Shutdown() {
    ReleaseStopSignals();
    g_display = VirtualDisplay{};
}

std::uint64_t NowMicroseconds() { return g_display.clock.Now(); }

bool HasDisplay() { return true; }

std::vector<DisplayMode> ListModes() { return g_display.settings.modes; }

bool GetDesktopMode(DisplayMode* mode) {
    *mode = g_display.settings.desktop;
    return true;
}

// The virtual display switches to any mode it lists.
bool ChoosesDisplayMode() { return true; }

bool OpenOutput(const DisplayMode& mode, std::string* error) {
    if (mode.width == 0 || mode.height == 0) {
        *error = FailureText(BackendFailure::OutputNeedsSize);
        return false;
    }
    // A lost display cannot be taken by a new output either, only once it is restorable.
    g_display.schedule.Advance(g_display.clock.Now());
    if (g_display.schedule.Status() == OutputStatus::Lost) {
        *error = FailureText(BackendFailure::DisplayLost);
        return false;
    }
    g_display.observed.outputOpen = true;
    g_display.observed.outputMode = mode;
    if (g_display.observed.outputMode.refreshHz == 0) {
        g_display.observed.outputMode.refreshHz = kDefaultRefreshHz;
    }
    g_display.schedule.SetStatus(OutputStatus::Ok);
    g_display.schedule.OnOutputOpened(g_display.clock.Now());
    const DisplayMode& shown = g_display.observed.outputMode;
    if (!g_display.refreshStarted) {
        // The display's refresh runs on from its first output: a reopened output keeps counting.
        g_display.refreshStarted = true;
        g_display.refresh = RefreshGrid{g_display.clock.Now(), shown.refreshHz};
    }
    timing::NoteOutput(timing::OutputInfo{shown.width, shown.height, mode.refreshHz, "virtual",
                                          1e6 / static_cast<double>(shown.refreshHz), "the virtual display's rate",
                                          "the virtual display's own clock"});
    return true;
}

void CloseOutput() {
    g_display.observed.outputOpen = false;
    g_display.observed.outputMode = DisplayMode{0, 0, 0};
}

bool PresentOutput(const PixelView& frame, const std::vector<PixelBox>& /*damage*/) {
    // Events due before this frame (a stall, a lost device) take effect before it is shown.
    g_display.schedule.Advance(g_display.clock.Now());
    const std::uint64_t number = g_display.observed.presentedFrames;
    const Settings& settings = g_display.settings;
    if (frame.pixels != nullptr && !settings.captureDir.empty() && settings.captureFrames.Contains(number)) {
        Capture(CaptureFramePath(settings.captureDir, number), frame);
    }
    const unsigned refreshHz =
        g_display.observed.outputOpen ? g_display.observed.outputMode.refreshHz : kDefaultRefreshHz;
    g_display.clock.AdvanceOneRefresh(refreshHz);
    g_display.clock.AdvanceMicroseconds(g_display.schedule.TakeStallMicroseconds());
    g_display.observed.presentedFrames = number + 1;
    g_display.schedule.OnFramePresented(number + 1);
    const bool ok = g_display.schedule.Status() == OutputStatus::Ok;
    // A frame is shown at the refresh under way when its wait ended, so a stall that outlasts the
    // rest of a period shows it one refresh (or more) late.
    timing::Shown shown;
    if (frame.pixels != nullptr && ok && g_display.refreshStarted) {
        shown.known = true;
        shown.msc = RefreshCountAt(g_display.refresh, g_display.clock.Now());
        shown.ustUs = RefreshTimeUs(g_display.refresh, shown.msc);
        shown.mode = timing::ShownMode::Copy;
    }
    timing::FrameShown(timing::CurrentPresent(), shown);
    return ok;
}

OutputStatus QueryOutput() {
    g_display.schedule.Advance(g_display.clock.Now());
    return g_display.schedule.Status();
}

bool ReopenOutput() {
    g_display.schedule.Advance(g_display.clock.Now());
    if (g_display.schedule.Status() == OutputStatus::Lost) {
        return false;
    }
    g_display.schedule.SetStatus(OutputStatus::Ok);
    return true;
}

bool OpenDialogWindow(int width, int height, const char* title, std::string* error) {
    if (width <= 0 || height <= 0) {
        *error = FailureText(BackendFailure::DialogNeedsSize);
        return false;
    }
    g_display.observed.dialogOpen = true;
    g_display.observed.dialogWidth = width;
    g_display.observed.dialogHeight = height;
    g_display.observed.dialogTitle = title != nullptr ? title : "";
    g_display.dialogPicture = PackedPicture{};
    return true;
}

void ShowDialogPicture(const PixelView& picture) {
    if (picture.pixels != nullptr && picture.width > 0 && picture.height > 0) {
        g_display.dialogPicture.CopyFrom(picture);
    }
}

void CloseDialogWindow() {
    const std::string& directory = g_display.settings.captureDir;
    if (g_display.observed.dialogOpen && !directory.empty() && !g_display.dialogPicture.pixels.empty()) {
        Capture(CaptureDialogPath(directory), g_display.dialogPicture.View());
    }
    g_display.observed.dialogOpen = false;
    g_display.dialogPicture = PackedPicture{};
}

bool PollEvent(InputEvent* event) {
    // A stop signal closes whichever window is open, as a user closing it would.
    if (TakeStopSignal() != 0) {
        if (g_display.observed.dialogOpen) {
            *event = InputEvent{.kind = EventKind::Close, .target = EventTarget::Dialog};
            return true;
        }
        g_display.schedule.RequestClose();
    }
    return g_display.schedule.Poll(g_display.clock.Now(), g_display.observed.dialogOpen, event);
}

void WaitForEvent() { g_display.schedule.Wait(&g_display.clock, g_display.observed.dialogOpen); }

void WaitForEventUntil(std::uint64_t deadlineMicroseconds) {
    g_display.schedule.WaitUntil(&g_display.clock, g_display.observed.dialogOpen, deadlineMicroseconds);
}

int ShowMessageBox(const char* caption, const char* text, unsigned /*type*/) {
    // A null caption reads "Error", as a message box titles itself when given none.
    PrintMessageBoxLine(caption != nullptr ? caption : "Error", text != nullptr ? text : "");
    return IDOK;
}

void SetCursorVisible(bool visible) { g_display.observed.cursorVisible = visible; }

void SetScreensaverInhibited(bool inhibited) { g_display.observed.screensaverInhibited = inhibited; }

void SetTextInputEnabled(bool enabled) { g_display.observed.textInputEnabled = enabled; }

bool ShouldFail(const char* callName) { return g_display.failures.ShouldFail(callName != nullptr ? callName : ""); }

int RunFailureExitCode() { return g_display.captureFailed ? kExitWriteFailed : 0; }

const Backend kVirtualBackend = {
    .name = "virtual", .debugOutputAlways = true, OSTRIVAN_BACKEND_CALLS(OSTRIVAN_BACKEND_CALL)};

}  // namespace

const Backend& VirtualBackend() { return kVirtualBackend; }

namespace virtual_display {

Observed Observe() { return g_display.observed; }

}  // namespace virtual_display

}  // namespace platform
