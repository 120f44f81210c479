// Frames into an X window through the X Present extension: each frame is put
// into a pixmap (through MIT-SHM where the server shares memory with us) and
// presented at the next refresh count (MSC); the server's CompleteNotify says
// for each one the refresh that showed it, its time (UST) and whether it was
// flipped or copied. Presents are paced by those notifications, never by a
// timer. The SDL window stays SDL's: this only draws into it.
//
// [X] one PresentPixmap per frame at the refresh after the previous frame's
// [X] waits for the previous frame's completion before a frame is queued
// [X] every frame's MSC, UST and mode reported to the timing log
// [X] the refresh period measured from the server's UST and MSC
// [ ] visuals other than 24-bit true colour in 32-bit pixels (the renderer path takes over)
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/pixels.h"

namespace platform::sdl {

// Starts presenting into the X window `window` (an XID on the display DISPLAY names), for frames
// of width x height. False with *reason when the server has no Present extension, the window's
// visual is not 24-bit true colour in 32-bit pixels, or the server cannot be reached.
bool OpenXPresent(std::uint32_t window, int width, int height, std::string* reason);
// Waits (briefly) for the frames still queued, reports them, and frees the server's resources.
void CloseXPresent();
// Whether frames travel through shared memory (MIT-SHM) rather than the X connection.
bool XPresentSharesMemory();
// Whether the X server is Xwayland (see x_server_kind.h). Its Present times are its own estimates, not the display's: it counts refreshes on the
// compositor's frame callbacks, or on a timer of its own, and stamps them with its own clock.
bool XPresentOnXwayland();

// The refresh period from the server's own clock: the UST between two refresh counts `refreshes`
// apart. False when the server does not report refreshes in time.
bool MeasureXRefreshPeriod(unsigned refreshes, double* periodUs);

// Shows one frame at the next refresh. First waits for the previous
// frame's CompleteNotify, so a frame is never queued before the one before it was shown and
// frames go no faster than the refresh. `damage`: where the frame differs from the last one
// given (disjoint boxes). `present` is the frame's number for the timing log; every frame's
// completion is reported there. False when the server stopped answering.
bool PresentXFrame(const PixelView& frame, const std::vector<PixelBox>& damage, std::uint64_t present);

// The window's picture is no longer the last frame presented (exposed, or the screen taken back):
// the next frame updates all of it.
void ForgetXWindowPicture();

// Waits for the frame still queued to be shown (at most a few refreshes) and reports it.
void FinishXFrames();

}  // namespace platform::sdl
