// Frames onto a Wayland surface with the compositor's presentation feedback:
// each frame goes into a shared-memory buffer (wl_shm) attached to the SDL
// window's own wl_surface and committed once the compositor's frame callback
// says the previous one is done, so the compositor paces the frames, one
// commit per refresh. Every commit asks for wp_presentation feedback, which
// says when the frame turned into light, at which refresh count, with what
// refresh period and flags, or that it was discarded (never shown). All of it
// runs on a private event queue, so SDL's own dispatch is never touched.
//
// [X] one commit per frame, paced by frame callbacks (never by a timer while the compositor paces)
// [X] every commit's feedback reported to the timing log: presented (time, count, flags) or discarded
// [X] times in another clock than CLOCK_MONOTONIC converted to it; a clock that cannot be read is named
// [X] the compositor's refresh period, from the feedback
// [X] only what changed since a buffer was last filled is converted into it; the compositor is
//     told the frame's damage
// [ ] scaled outputs (buffer scale above 1): the frame is shown at the compositor's scale
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/pixels.h"

struct wl_display;
struct wl_surface;

namespace platform::sdl {

// Starts presenting onto `surface` of the compositor connection `display` (both SDL's), frames
// of width x height. False with *reason when the compositor offers no wp_presentation or no
// wl_shm, or the shared memory cannot be made.
bool OpenWaylandFeedback(wl_display* display, wl_surface* surface, int width, int height, std::string* reason);
// Waits (briefly) for the feedback of frames still on their way, reports them, frees everything.
// Must run before SDL destroys the surface.
void CloseWaylandFeedback();
bool WaylandFeedbackOpen();

// Whether a commit waits for the previous commit's frame callback. Waiting is what paces the
// frames; not waiting lets two commits meet in one refresh, where the compositor shows only the
// later one and discards the earlier (a check of the discarded path uses this).
enum class Pacing { ByCompositor, Unpaced };

// Shows one frame at the compositor's next refresh. `damage` says where
// it differs from the frame given before it. `present` is the frame's number for the timing log,
// where it is reported: by its feedback, or as unknown where none can come. False when the
// compositor connection broke.
bool PresentWaylandFrame(const PixelView& frame, const std::vector<PixelBox>& damage, std::uint64_t present,
                         Pacing pacing = Pacing::ByCompositor);

// The buffers no longer know what they hold (a frame was not given to them, the output was
// lost): the next frame is converted whole.
void ForgetWaylandBuffers();

// The refresh period the compositor reported with the last presented frame, in microseconds; 0
// before the first frame or where it reports none.
double WaylandRefreshPeriodUs();

// What the timing log's `# path:` line says of these times: where they come from (the clock,
// and whether the compositor's flags include a hardware clock), from the feedback seen so far.
std::string WaylandTimesLabel();

// ---- Pure helpers (no connection), tested on their own ----

// The name of a clock id (CLOCK_MONOTONIC, CLOCK_MONOTONIC_RAW, ...), or "clock N".
std::string ClockName(std::uint32_t clockId);
// The offset from clock `clockId` to CLOCK_MONOTONIC now, in nanoseconds, by reading both clocks
// around each other; false when the clock cannot be read here.
bool ClockOffsetNs(std::uint32_t clockId, std::int64_t* offsetNs);

}  // namespace platform::sdl
