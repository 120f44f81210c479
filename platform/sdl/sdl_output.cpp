// The full-screen output: taking over the screen at a mode's size, presenting
// frames paced by the retrace, and the loss and recovery of the output.
//
// Sections: placement (which way a size takes over the screen), the window
// surface or renderer and its retrace, presenting and pacing, the X Present
// path, loss and recovery, presenting through the window surface or SDL's
// renderer, open and close.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

#include "platform/cli/run_options.h"
#include "platform/core/backend_failure.h"
#include "platform/core/frame_timing.h"
#include "platform/core/icons.h"
#include "platform/core/resource_data.h"
#include "platform/sdl/retrace_grid.h"
#include "platform/cli/run_options.h"
#include "platform/sdl/sdl_internal.h"
#include "platform/sdl/wayland_feedback.h"
#include "platform/sdl/x_mode_restore.h"
#include "platform/sdl/x_present.h"
#include "platform/user32.h"
#include "resources/resource_ids.h"

namespace platform::sdl {

namespace {

constexpr int kMainDisplay = 0;

// How a size takes over the screen: the desktop's own size without a mode switch, another size of
// the main display with one, the bounding size of several displays as one window over all of them.
enum class Placement { Desktop, ModeSwitch, Span };

// The full-screen output; OpenOutput fills it, CloseOutput empties it.
struct Output {
    SDL_Window* window = nullptr;
    bool surface = false;           // frames go onto the window's own surface, paced by our timer
    bool surfaceCurrent = false;    // the surface and the window show the last frame given (else: all of the next)
    int surfaceFrameWidth = 0;      // that frame's size
    int surfaceFrameHeight = 0;
    RendererPicture shown;          // otherwise SDL's renderer
    DisplayMode mode{};
    Placement placement = Placement::Desktop;
    unsigned refreshHz = 0;         // the rate the screen runs at for this output (0: unknown)
    bool lost = false;              // since the last open: minimised, deactivated, reset or display gone
    bool focusLost = false;         // focus went elsewhere and has not come back
    bool waitsForRetrace = false;   // the renderer's present waits for a real retrace
    bool xPresent = false;          // frames go through the X Present extension, not the renderer
    bool wayland = false;           // frames go onto the Wayland surface with presentation feedback
    std::uint64_t measureStartNs = 0;  // the first present after (re)opening, to check the claim above
    std::uint64_t measuredFrames = 0;
};
Output g_output;
// The refresh period the X server reported, measured once per process (0: not measured).
double g_measuredPeriodUs = 0;
// The presentation path has been named on standard error.
bool g_pathAnnounced = false;
// Where presents wait when no real retrace can be waited for; kept while no output is open too,
// so a lost device's presents are paced as well.
RetraceGrid g_grid = StartRetraceGrid(0, 0);

// ---- Placement ----

// Where an output of this size goes and how; false when the size has no place on the screen now.
bool PlaceOutput(const DisplayMode& mode, Placement* placement, SDL_Rect* area) {
    SDL_Rect main{}, desktop{};
    if (SDL_GetDisplayBounds(kMainDisplay, &main) != 0) {
        return false;
    }
    const int w = static_cast<int>(mode.width), h = static_cast<int>(mode.height);
    if (SDL_GetNumVideoDisplays() >= 2 && DesktopBounds(&desktop) && !SDL_RectEquals(&desktop, &main) && desktop.w == w &&
        desktop.h == h) {
        *placement = Placement::Span;
        *area = desktop;
        return true;
    }
    DisplayMode current{};
    // The desktop's own mode needs no switch; the same size at another refresh asked for with
    // --refresh does.
    const bool haveDesktop = GetDesktopMode(&current);
    const bool otherRefresh = CurrentRunOptions().refreshHz > 0 && mode.refreshHz != 0 && current.refreshHz != 0 &&
                              mode.refreshHz != current.refreshHz;
    const bool desktopSize =
        haveDesktop && current.width == mode.width && current.height == mode.height && !otherRefresh;
    *placement = desktopSize ? Placement::Desktop : Placement::ModeSwitch;
    *area = desktopSize ? main : SDL_Rect{main.x, main.y, w, h};
    return true;
}

// Makes the window cover its area: full screen on the main display, with or without a mode switch,
// or borderless over every display; notes the refresh rate the screen then runs at.
bool TakeOverScreen(const SDL_Rect& area, std::string* error) {
    SDL_Window* window = g_output.window;
    DisplayMode desktop{};
    g_output.refreshHz = GetDesktopMode(&desktop) ? desktop.refreshHz : 0;
    switch (g_output.placement) {
    case Placement::ModeSwitch: {
        const SDL_DisplayMode wanted{0, area.w, area.h, static_cast<int>(g_output.mode.refreshHz), nullptr};
        SDL_DisplayMode closest{};
        // Only the exact size will do: a larger mode would show the frames stretched.
        if (SDL_GetClosestDisplayMode(kMainDisplay, &wanted, &closest) == nullptr || closest.w != area.w ||
            closest.h != area.h) {
            *error = FailureText(BackendFailure::NoModeOfSize, std::to_string(area.w) + "x" + std::to_string(area.h));
            return false;
        }
        // Taken back after a loss, the window still carries SDL's full-screen flag while SDL has
        // already given the display back to the desktop (it does so on focus loss). Setting the
        // mode on such a window switches the display without SDL noting the window as the one
        // that holds it, and then nothing switches it back when the window closes. Leaving full
        // screen first makes the switch below SDL's own, undone at close on every way out.
        if ((SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0) {
            SDL_SetWindowFullscreen(window, 0);
        }
        // Should SDL's connection break while the mode is switched, these are given back.
        if (const char* driver = SDL_GetCurrentVideoDriver(); driver != nullptr && std::strcmp(driver, "x11") == 0) {
            RememberXModes();
        }
        if (SDL_SetWindowDisplayMode(window, &closest) != 0 || SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN) != 0) {
            *error = FailureText(BackendFailure::ModeSwitchRefused, SDL_GetError());
            return false;
        }
        g_output.refreshHz = static_cast<unsigned>(closest.refresh_rate > 0 ? closest.refresh_rate : 0);
        break;
    }
    case Placement::Desktop:
        if (SDL_SetWindowFullscreen(window, SDL_WINDOW_FULLSCREEN_DESKTOP) != 0) {
            *error = FailureText(BackendFailure::FullScreenRefused, SDL_GetError());
            return false;
        }
        break;
    case Placement::Span:
        // Full screen is one display's; a borderless window on top covers them all.
        SDL_SetWindowPosition(window, area.x, area.y);
        SDL_SetWindowSize(window, area.w, area.h);
        SDL_SetWindowAlwaysOnTop(window, SDL_TRUE);
        break;
    }
    if (g_output.mode.refreshHz != 0) {
        g_output.refreshHz = g_output.mode.refreshHz;
    }
    SDL_RaiseWindow(window);
    return true;
}

// The program's icon on the output window (task bars and window switchers show it); the largest
// image the icon group has in 32 bits. Without it the window keeps the desktop's default icon.
void SetOutputIcon(SDL_Window* window) {
    constexpr int kIconSize = 48;
    std::vector<std::uint32_t> argb;
    if (!DecodeIconImage32(LoadIconA(nullptr, MAKEINTRESOURCEA(IDI_APP_ICON)), kIconSize, &argb)) {
        return;
    }
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(argb.data(), kIconSize, kIconSize, 32, kIconSize * 4,
                                                           SDL_PIXELFORMAT_ARGB8888);
    if (icon != nullptr) {
        SDL_SetWindowIcon(window, icon);  // SDL copies the pixels
        SDL_FreeSurface(icon);
    }
}

// ---- The renderer and its retrace ----

// Whether presents wait for a real retrace. SDL says PRESENTVSYNC even where it only imitates one
// by sleeping whole milliseconds (16 ms at 60 Hz): always in the software renderer, and in OpenGL
// when the driver refused a swap interval (as under Xvfb).
bool RendererWaitsForRetrace(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    if (SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_PRESENTVSYNC) == 0) {
        return false;
    }
    if (std::strcmp(info.name, "software") == 0) {
        return false;
    }
    if (std::strncmp(info.name, "opengl", 6) == 0) {
        return SDL_GL_GetSwapInterval() != 0;  // the renderer's context is current right after creation
    }
    return true;
}

// Where neither X Present nor Wayland feedback can be used, frames go onto the window's own
// surface (on X, shared-memory images put onto the window), paced by our timer. SDL's renderer
// could wait for a real retrace only through OpenGL, which on a machine without a GPU driver draws
// in software through LLVM at many times the CPU and about 80 MB more memory, and says no more than
// our timer about when a frame was shown. The renderer is kept for drivers that give windows no
// surface of their own (Wayland).
bool CreateRenderer(std::string* error) {
    if (SDL_Surface* surface = SDL_GetWindowSurface(g_output.window); surface != nullptr) {
        g_output.surface = true;
        g_output.surfaceCurrent = false;
        g_output.waitsForRetrace = false;
        SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
        SDL_UpdateWindowSurface(g_output.window);
    } else if (CreateRendererPicture(g_output.window, SDL_RENDERER_PRESENTVSYNC, &g_output.shown)) {
        g_output.waitsForRetrace = RendererWaitsForRetrace(g_output.shown.renderer);
        if (!g_output.waitsForRetrace) {
            // Our own pacing keeps the exact period; SDL's whole-millisecond imitation would only add to it.
            SDL_RenderSetVSync(g_output.shown.renderer, 0);
        }
    } else {
        *error = FailureText(BackendFailure::RendererNotCreated, SDL_GetError());
        return false;
    }
    g_grid = StartRetraceGrid(MonotonicNs(), g_output.refreshHz);
    g_output.measuredFrames = 0;
    return true;
}

void DestroyRenderer() {
    g_output.surface = false;  // the window's surface goes with the window, or is made anew
    DestroyRendererPicture(&g_output.shown);
}

// ---- Presenting and pacing ----

void WaitOneSimulatedRetrace() {
    const std::uint64_t retraceNs = NextRetraceNs(&g_grid, MonotonicNs());
    const timespec retrace{static_cast<time_t>(retraceNs / 1'000'000'000u), static_cast<long>(retraceNs % 1'000'000'000u)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &retrace, nullptr) == EINTR) {
    }
}

// A renderer that claims to wait for the retrace but presents far faster than the refresh rate
// does not: from then on the output paces itself.
void CheckRetraceClaim() {
    const std::uint64_t now = MonotonicNs();
    if (g_output.measuredFrames == 0) {
        g_output.measureStartNs = now;
    } else if (g_output.measuredFrames == kOutrunFrames &&
               PresentsOutrunRetrace(now - g_output.measureStartNs, kOutrunFrames, g_output.refreshHz)) {
        g_output.waitsForRetrace = false;
        g_grid = StartRetraceGrid(now, g_output.refreshHz);
    }
    ++g_output.measuredFrames;
}

bool Minimised() { return (SDL_GetWindowFlags(g_output.window) & SDL_WINDOW_MINIMIZED) != 0; }

// ---- The X Present path ----

constexpr unsigned kMeasuredRefreshes = 50;

// Whether the X Present path may be tried; OSTRIVAN_X_PRESENT=off keeps to SDL's renderer (Init
// has refused any value but on and off).
bool XPresentAllowed(std::string* reason) {
    const char* setting = std::getenv("OSTRIVAN_X_PRESENT");
    if (setting != nullptr && std::strcmp(setting, "off") == 0) {
        *reason = FailureText(BackendFailure::XPresentSwitchedOff);
        return false;
    }
    return true;
}

// A display whose mode reports no rate (Xvfb's) runs at the rate the server's refresh shows.
void ApplyMeasuredRate() {
    if (g_output.refreshHz == 0 && g_measuredPeriodUs > 0) {
        g_output.refreshHz = static_cast<unsigned>(std::lround(1e6 / g_measuredPeriodUs));
    }
}

// Starts the X Present path on the output's window; false with *reason where it cannot run.
bool StartXPresent(std::string* reason) {
    if (!XPresentAllowed(reason)) {
        return false;
    }
    const std::uint32_t xWindow = XWindowOf(g_output.window);
    if (xWindow == 0) {
        *reason = FailureText(BackendFailure::NotAnXServer);
        return false;
    }
    if (!OpenXPresent(xWindow, static_cast<int>(g_output.mode.width), static_cast<int>(g_output.mode.height),
                      reason)) {
        return false;
    }
    // Measured before the first frame, from the server's own refresh counts and times.
    if (g_measuredPeriodUs == 0 && !MeasureXRefreshPeriod(kMeasuredRefreshes, &g_measuredPeriodUs)) {
        g_measuredPeriodUs = 0;
    }
    g_output.xPresent = true;
    ApplyMeasuredRate();
    g_grid = StartRetraceGrid(MonotonicNs(), g_output.refreshHz);
    return true;
}

// Shows one frame through X Present; false when the output is lost.
bool PresentThroughX(const PixelView& frame, const std::vector<PixelBox>& damage) {
    if (Minimised()) {
        g_output.lost = true;
    }
    if (g_output.lost || frame.pixels == nullptr) {
        // Nothing is shown: the frames already queued are let finish, and this one waits a period.
        FinishXFrames();
        timing::FrameShown(timing::CurrentPresent(), timing::Shown{});
        WaitOneSimulatedRetrace();
        return !g_output.lost;
    }
    if (!PresentXFrame(frame, damage, timing::CurrentPresent())) {
        // The X server stopped answering Present: what was queued is reported unknown, the output
        // is lost, and Reset takes it back through SDL's renderer.
        CloseXPresent();
        g_output.xPresent = false;
        g_output.lost = true;
        timing::FrameShown(timing::CurrentPresent(), timing::Shown{});
        return false;
    }
    return !g_output.lost;
}

// ---- The Wayland path ----

bool OnWayland() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver != nullptr && std::strcmp(driver, "wayland") == 0;
}

// Starts presenting onto the output window's Wayland surface; false with *reason where it cannot.
bool StartWayland(std::string* reason) {
    wl_display* display = nullptr;
    wl_surface* surface = nullptr;
    if (!WaylandSurfaceOf(g_output.window, &display, &surface)) {
        *reason = FailureText(BackendFailure::NoWaylandSurface);
        return false;
    }
    if (!OpenWaylandFeedback(display, surface, static_cast<int>(g_output.mode.width),
                             static_cast<int>(g_output.mode.height), reason)) {
        return false;
    }
    g_output.wayland = true;
    g_grid = StartRetraceGrid(MonotonicNs(), g_output.refreshHz);
    return true;
}

// Shows one frame on the Wayland surface; false when the output is lost. Every frame is reported
// to the timing log by the compositor's feedback, or as unknown where none can come.
bool PresentThroughWayland(const PixelView& frame, const std::vector<PixelBox>& damage) {
    if (g_output.lost || frame.pixels == nullptr) {
        if (frame.pixels != nullptr) {
            ForgetWaylandBuffers();  // this frame's changes never reached them
        }
        timing::FrameShown(timing::CurrentPresent(), timing::Shown{});
        WaitOneSimulatedRetrace();
        return !g_output.lost;
    }
    if (!PresentWaylandFrame(frame, damage, timing::CurrentPresent())) {
        if (WaylandConnectionLost()) {
            EndRunOnLostDisplay(BackendFailure::CompositorGone);
        }
        // Our part of the connection failed: Reset takes the output back through SDL's renderer.
        CloseWaylandFeedback();
        g_output.wayland = false;
        g_output.lost = true;
        return false;
    }
    return !g_output.lost;
}

// Says once, on standard error, which way frames reach the screen.
void AnnouncePath(const std::string& fallbackReason) {
    if (g_pathAnnounced) {
        return;
    }
    g_pathAnnounced = true;
    if (g_output.wayland) {
        std::fprintf(stderr, "ostrivan: presenting through Wayland (shared memory), paced by the compositor's frame "
                             "callbacks, times from its presentation feedback\n");
    } else if (g_output.xPresent) {
        std::fprintf(stderr, "ostrivan: presenting through X Present%s (%s), paced by %s\n",
                     XPresentOnXwayland() ? " on Xwayland" : "",
                     XPresentSharesMemory() ? "shared memory" : "over the connection",
                     XPresentOnXwayland() ? "Xwayland's refresh; its times are Xwayland's estimates, not the display's"
                                          : "the display's refresh");
    } else {
        std::fprintf(stderr, "ostrivan: presenting through %s (%s): %s is not used: %s\n",
                     g_output.surface ? "the window's own surface" : "SDL's renderer",
                     g_output.waitsForRetrace ? "renderer vsync" : "paced by a timer",
                     OnWayland() ? "Wayland presentation feedback" : "X Present", fallbackReason.c_str());
    }
    std::fflush(stderr);
}

// ---- Loss and recovery ----

// Whether the output can be taken back now: shown, focused, and its size still has its place.
bool CanTakeBack() {
    Placement placement{};
    SDL_Rect area{};
    return !Minimised() && !g_output.focusLost && PlaceOutput(g_output.mode, &placement, &area) &&
           placement == g_output.placement;
}

// ---- Presenting through the window surface or SDL's renderer ----

// Shows one frame on the window's surface or through SDL's renderer and waits for the retrace,
// real or our timer's; false when the output is lost.
bool PresentOnWindow(const PixelView& frame, const std::vector<PixelBox>& damage) {
    if (g_output.window == nullptr || (!g_output.surface && g_output.shown.renderer == nullptr)) {
        WaitOneSimulatedRetrace();
        return false;
    }
    if (Minimised()) {
        g_output.lost = true;
    }
    // A surface or renderer that cannot take a frame is as good as a reset device: Reset makes it
    // anew. Null pixels show the last frame again. A surface that shows the last frame given takes
    // only this frame's damage; after a frame not put there, or anything else drawn over it, all of it.
    const bool sinceLast = g_output.surfaceCurrent && frame.width == g_output.surfaceFrameWidth &&
                           frame.height == g_output.surfaceFrameHeight;
    if (!g_output.lost && !(g_output.surface ? ShowOnWindowSurface(g_output.window, frame, sinceLast ? &damage : nullptr)
                                             : ShowThroughRenderer(&g_output.shown, frame))) {
        g_output.lost = true;
    }
    if (frame.pixels != nullptr) {
        g_output.surfaceCurrent = g_output.surface && !g_output.lost;
        g_output.surfaceFrameWidth = frame.width;
        g_output.surfaceFrameHeight = frame.height;
    }
    if (!g_output.lost && !g_output.surface && g_output.waitsForRetrace && g_output.shown.texture != nullptr) {
        CheckRetraceClaim();
    } else {
        WaitOneSimulatedRetrace();
    }
    return !g_output.lost;
}

// How this output presents, for the timing log: the path, and where its times come from.
timing::OutputInfo DescribePath(unsigned reportedHz) {
    timing::OutputInfo info{g_output.mode.width, g_output.mode.height, reportedHz, "", 0, "", ""};
    if (g_output.wayland) {
        info.path = "wayland-feedback";
        info.times = WaylandTimesLabel();  // made more exact with the first frame's feedback
    } else if (g_output.xPresent && XPresentOnXwayland()) {
        info.path = "xwayland-present";
        info.times = "estimates, not the display's: Xwayland counts refreshes on the compositor's frame callbacks "
                     "or a timer of its own and stamps them with its own clock";
    } else if (g_output.xPresent) {
        info.path = "present";
        // Only the server knows where its refresh comes from, and Present does not say: on a display
        // it drives, the display's vblank; on a server without one (Xvfb), a timer of its own.
        info.times = "the X server's Present: refresh counts and times as the server reports them, from a "
                     "display's vblank where it drives one, from a timer of its own where it has none (Xvfb)";
    } else if (g_output.waitsForRetrace) {
        info.path = "renderer vsync";
        info.times = "the program's own clock: SDL's renderer does not say when a frame was shown";
    } else {
        info.path = "timer";
        info.times = "the program's own clock: frames paced by a timer, no display times";
    }
    if (g_measuredPeriodUs > 0) {
        info.periodUs = g_measuredPeriodUs;
        info.periodSource = "measured over " + std::to_string(kMeasuredRefreshes) + " refreshes";
    } else {
        info.periodUs = 1e6 / PacingRefreshHz(g_output.refreshHz);
        info.periodSource = g_output.refreshHz != 0 ? "the mode's rate" : "60 Hz assumed: the mode reports no rate";
    }
    return info;
}

}  // namespace

// ---- Open and close ----

bool OpenOutput(const DisplayMode& mode, std::string* error) {
    CloseOutput();
    if (!DisplayAvailable()) {
        *error = NoDisplayReason();
        return false;
    }
    if (mode.width == 0 || mode.height == 0 || mode.width > 16384 || mode.height > 16384) {
        *error = FailureText(BackendFailure::OutputSizeImpossible);
        return false;
    }
    SDL_Rect area{};
    g_output.mode = mode;
    if (!PlaceOutput(mode, &g_output.placement, &area)) {
        *error = FailureText(BackendFailure::DisplayBoundsUnreadable, SDL_GetError());
        return false;
    }
    // Giving up the screen on focus loss only matters when the display's mode was switched.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, g_output.placement == Placement::ModeSwitch ? "1" : "0");
    const char* title = resources::FindString(IDS_APP_TITLE);
    // Created at the output's own size and place: under X without a window manager a full-screen
    // window keeps the size it was created with.
    g_output.window = SDL_CreateWindow(title != nullptr ? title : "Ostrivan", area.x, area.y, area.w, area.h,
                                       SDL_WINDOW_BORDERLESS);
    if (g_output.window == nullptr) {
        *error = FailureText(BackendFailure::OutputWindowNotCreated, SDL_GetError());
        CloseOutput();
        return false;
    }
    SetOutputIcon(g_output.window);
    if (!TakeOverScreen(area, error)) {
        CloseOutput();
        return false;
    }
    const unsigned reportedHz = g_output.refreshHz;
    std::string fallbackReason;
    const bool started = OnWayland() ? StartWayland(&fallbackReason) : StartXPresent(&fallbackReason);
    if (!started && !CreateRenderer(error)) {
        CloseOutput();
        return false;
    }
    timing::NoteOutput(DescribePath(reportedHz));
    AnnouncePath(fallbackReason);
    return true;
}

void CloseOutput() {
    CloseWaylandFeedback();  // before SDL destroys the surface it draws on
    CloseXPresent();
    DestroyRenderer();
    if (g_output.window != nullptr) {
        SDL_DestroyWindow(g_output.window);
    }
    g_output = Output{};
    ForgetXModes();  // SDL gave the desktop its mode back with the window
    g_grid = StartRetraceGrid(MonotonicNs(), 0);
}

bool PresentOutput(const PixelView& frame, const std::vector<PixelBox>& damage) {
    if (g_output.wayland) {
        return PresentThroughWayland(frame, damage);  // reports each frame as the compositor does
    }
    if (g_output.xPresent) {
        return PresentThroughX(frame, damage);  // reports each frame as the server does
    }
    const bool shown = PresentOnWindow(frame, damage);
    // SDL's renderer does not say when a frame reached the screen.
    timing::FrameShown(timing::CurrentPresent(), timing::Shown{});
    return shown;
}

OutputStatus QueryOutput() {
    if (g_output.window == nullptr) {
        return OutputStatus::Lost;
    }
    if (Minimised()) {
        g_output.lost = true;
    }
    if (!g_output.lost) {
        return OutputStatus::Ok;
    }
    return CanTakeBack() ? OutputStatus::Restorable : OutputStatus::Lost;
}

bool ReopenOutput() {
    const OutputStatus status = QueryOutput();
    if (status != OutputStatus::Restorable) {
        return status == OutputStatus::Ok;
    }
    // With X Present or Wayland the window and its pixmaps (or buffers) stay; only the screen is
    // taken back. Otherwise the window surface or renderer is made anew.
    const bool ownPath = g_output.xPresent || g_output.wayland;
    if (!ownPath) {
        DestroyRenderer();
    }
    SDL_Rect area{};
    std::string error;
    if (!PlaceOutput(g_output.mode, &g_output.placement, &area) || !TakeOverScreen(area, &error) ||
        (!ownPath && !CreateRenderer(&error))) {
        return false;
    }
    if (ownPath) {
        ForgetXWindowPicture();
        ForgetWaylandBuffers();
        ApplyMeasuredRate();
        g_grid = StartRetraceGrid(MonotonicNs(), g_output.refreshHz);
    }
    g_output.lost = false;
    return true;
}

std::string DescribeOutput() {
    if (g_output.wayland) {
        return "Wayland with presentation feedback, paced by the compositor's frame callbacks" +
               (WaylandRefreshPeriodUs() > 0 ? " (refresh " + std::to_string(std::lround(WaylandRefreshPeriodUs())) +
                                                   " us as the compositor reports it)"
                                             : std::string());
    }
    const char* placements[] = {"desktop", "mode switch", "span"};
    const std::string placement = placements[static_cast<int>(g_output.placement)];
    const std::string rate = std::to_string(PacingRefreshHz(g_output.refreshHz)) + " Hz";
    if (g_output.xPresent) {
        return std::string("X Present ") + (XPresentSharesMemory() ? "through shared memory" : "over the connection") +
               ", " + placement + ", paced by the server's refresh at " + rate +
               (g_measuredPeriodUs > 0 ? " (measured " + std::to_string(std::lround(g_measuredPeriodUs)) + " us)" : "");
    }
    const std::string unknown = g_output.refreshHz == 0 ? " (rate unknown)" : "";
    if (g_output.surface) {
        return "window surface, " + placement + ", paces itself at " + rate + unknown;
    }
    if (g_output.shown.renderer == nullptr) {
        return "no output";
    }
    SDL_RendererInfo info{};
    SDL_GetRendererInfo(g_output.shown.renderer, &info);
    return std::string("renderer ") + (info.name != nullptr ? info.name : "?") + ", " + placement + ", " +
           (g_output.waitsForRetrace ? "waits for the retrace" : "paces itself") + " at " + rate + unknown;
}

std::uint32_t OutputWindowId() { return g_output.window != nullptr ? SDL_GetWindowID(g_output.window) : 0; }

void OnOutputLost() {
    if (g_output.window != nullptr) {
        g_output.lost = true;
    }
}

void OnOutputExposed() {
    ForgetXWindowPicture();
    g_output.surfaceCurrent = false;
}

void OnOutputFocus(bool gained) {
    if (g_output.window == nullptr) {
        return;
    }
    g_output.focusLost = !gained;
    if (!gained) {
        g_output.lost = true;
    }
}

}  // namespace platform::sdl
