// What the SDL backend's files give each other: the video state Init found,
// the monotonic clock, and the hooks through which events reach the output and
// the dialog window. Internal to platform/sdl; SDL types stay in this folder.
#pragma once

#include <SDL.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/damage_region.h"

struct wl_display;
struct wl_surface;

namespace platform::sdl {

// ---- sdl_backend.cpp ----

// Whether SDL reached a real display, and if not, why (kept for error messages).
bool DisplayAvailable();
const std::string& NoDisplayReason();
// CLOCK_MONOTONIC in nanoseconds.
std::uint64_t MonotonicNs();
// Says once, on standard error, which headless-only variables are set and so ignored here.
void WarnAboutHeadlessVariables();

// ---- sdl_modes.cpp ----

std::vector<DisplayMode> ListModes();
bool GetDesktopMode(DisplayMode* mode);
// Whether a full-screen window can switch the display's mode: not on Wayland, whose compositor
// keeps the mode (SDL only scales a window to a size it "switches" to).
bool ChoosesDisplayMode();
// The bounds of the whole desktop (the union of every display); false when SDL cannot tell.
bool DesktopBounds(SDL_Rect* bounds);

// ---- sdl_output.cpp ----

bool OpenOutput(const DisplayMode& mode, std::string* error);
void CloseOutput();
bool PresentOutput(const PixelView& frame, const std::vector<PixelBox>& damage);
OutputStatus QueryOutput();
bool ReopenOutput();
// The output's window id, 0 when no output is open.
std::uint32_t OutputWindowId();
// For diagnosis: the output's renderer, whether it waits for a real retrace, and the pacing rate.
std::string DescribeOutput();
// Event hooks: the output is lost (its window minimised, the renderer's textures or device reset,
// a display removed); its window was exposed or resized (its picture must be sent whole); it lost
// or gained focus.
void OnOutputLost();
void OnOutputExposed();
void OnOutputFocus(bool gained);

// ---- sdl_x_window.cpp ----

// The X window (XID) an SDL window is drawn in; 0 when SDL does not run on X11.
std::uint32_t XWindowOf(SDL_Window* window);

// ---- sdl_wayland_window.cpp ----

// The compositor connection and the wl_surface an SDL window is drawn on; false when SDL does not
// run on Wayland.
bool WaylandSurfaceOf(SDL_Window* window, wl_display** display, wl_surface** surface);
// Whether SDL's connection to the Wayland compositor broke (the compositor ended), as seen through
// the output or dialog window; false when SDL does not run on Wayland or no window is open.
bool WaylandConnectionLost();

// ---- sdl_x_session.cpp ----

// Claims the X display for this program (an X selection held by a connection of our own) and
// makes a broken connection to the X server end the run through EndRunOnLostDisplay. False with
// *error when another Ostrivan holds the display; true when there is no X display to claim.
bool ClaimXDisplay(std::string* error);
// Gives the claim up (at shutdown).
void ReleaseXDisplay();
// Takes every X protocol error of the run from Xlib's own handler (which prints six lines and ends
// the process with exit code 1): errors that are no fault of the run are passed over, a request on
// one of our windows that another client destroyed marks that window destroyed, and any other ends
// the run through EndRunOnLostDisplay. Called before SDL starts, so that SDL, which puts back
// whatever handler it found, puts back this.
void HandleXErrors();
// Notes what an X event (SDL's system event) says of our windows: one another client destroyed.
void NoteXEvent(const SDL_SysWMmsg& message);
// Whether another client destroyed this X window of ours (seen by its DestroyNotify, or by the
// server refusing a request on it).
bool XWindowDestroyed(std::uint32_t window);

// ---- wayland_claim.cpp ----

// Claims the Wayland compositor for this program (a lock beside its socket, held while the process
// lives). False with *error when another Ostrivan holds it; true when there is nothing to lock.
bool ClaimWaylandDisplay(std::string* error);
// Gives the claim up (at shutdown).
void ReleaseWaylandDisplay();

// ---- sdl_dialog_window.cpp ----

bool OpenDialogWindow(int width, int height, const char* title, std::string* error);
void ShowDialogPicture(const PixelView& picture);
void CloseDialogWindow();
// The dialog's window id, 0 when no dialog window is open.
std::uint32_t DialogWindowId();
// Shows the dialog's last picture again (after a renderer reset).
void RedrawDialog();
// The dialog's window was exposed: its picture is shown again (and the first time, the window is
// centred and raised again).
void OnDialogExposed();
// The renderer's device was reset: the dialog builds a new renderer when it next draws.
void OnDialogRendererReset();

// ---- sdl_window_surface.cpp ----

// Keeps SDL from backing window surfaces with an OpenGL texture (set before SDL starts).
void KeepWindowSurfacesInSoftware();
// Puts a picture (no pixels: the last picture again) onto the window's own surface, expanded by
// bit replication, black where the window is larger, and shows it; false where the window has no
// such surface (then a renderer must do) or it could not be written. With `damage` (disjoint
// boxes), the surface and the window are taken to hold the picture before this one everywhere
// else: only those boxes are written and sent to the window.
bool ShowOnWindowSurface(SDL_Window* window, const PixelView& picture, const std::vector<PixelBox>* damage);

// ---- sdl_events.cpp ----

bool PollEvent(InputEvent* event);
void WaitForEvent();
void WaitForEventUntil(std::uint64_t deadlineMicroseconds);
// Makes SIGHUP end the program as SIGINT and SIGTERM do: as an SDL_QUIT.
void InstallHangupHandler();
// Forgets undelivered events and a pending quit (at shutdown).
void ResetEvents();

// ---- sdl_message_box.cpp ----

int ShowMessageBox(const char* caption, const char* text, unsigned type);

// ---- sdl_picture.cpp ----

// A window's pictures through SDL's renderer, for windows without a surface of their own.
struct RendererPicture {
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;  // the last picture, kept for showing it again
};
// Makes the renderer (accelerated where SDL can, else in software; `flags` added to either) and
// clears it to black; false with nothing made when SDL cannot.
bool CreateRendererPicture(SDL_Window* window, std::uint32_t flags, RendererPicture* shown);
void DestroyRendererPicture(RendererPicture* shown);
// Expands the picture into the texture (no pixels: the texture as it is) and presents the texture
// if there is one; false when the texture cannot be made or written.
bool ShowThroughRenderer(RendererPicture* shown, const PixelView& picture);
// One R5G6B5 pixel as an XRGB8888 word, by bit replication.
std::uint32_t XrgbWord(std::uint16_t pixel);
// Expands an R5G6B5 picture (pitch in pixels) into XRGB8888 words (targetPitch in words) by bit
// replication.
void ExpandToXrgb(const std::uint16_t* pixels, int width, int height, int pitch, std::uint32_t* target,
                  int targetPitch);
// Expands the part of `frame` in `box` (within the frame) into the same box of a whole picture of
// XRGB8888 words, targetPitch words a row.
void ExpandBoxToXrgb(const PixelView& frame, const PixelBox& box, std::uint32_t* target, int targetPitch);
// Marks a picture as behind by a frame's damage: `damage` within `whole`, or all of `whole` when
// the frame is not the picture's size.
void AddFrameDamage(DamageRegion* stale, const std::vector<PixelBox>& damage, const PixelBox& whole, bool sameSize);

}  // namespace platform::sdl
