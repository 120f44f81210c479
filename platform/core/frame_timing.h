// Per-frame timing for the timing log (OSTRIVAN_TIMING_LOG): the device notes
// each Present, the clock notes each time the tool reads it, and the backend
// says how the display showed each frame. Frames are written to the log in the
// order they were presented, once the backend has said how each was shown.
#pragma once

#include <cstdint>
#include <string>

#include "platform/core/timing_log.h"

namespace platform::timing {

// Opens the log named by OSTRIVAN_TIMING_LOG, when it is set. False with *error for a path that
// cannot be written (the caller stops the program with exit code 2).
bool StartFromEnvironment(std::string* error);
// Writes what is left and prints the summary line on standard output (on standard error when the
// log itself went to standard output; nothing when no output was ever opened). Returns false when
// the log lost its tail or the summary could not be written.
bool Finish();

// The clock: the tool read timeGetTime, which gave `ms`, at `us` on the backend's clock.
void NoteClockRead(std::uint32_t ms, std::uint64_t us);

// The device: how the output's refresh was chosen, when the command line had a say in it (e.g.
// "chosen by --refresh 240"); the log's mode line and the summary repeat it.
void NoteModeChoice(const std::string& note);
// The backend: the output it presents to and how (the first call after start counts).
void NoteOutput(const OutputInfo& output);
// The backend: where the times come from and the refresh period, as the display server said with
// the first frame (before the log's `#` lines are written; later calls change nothing).
void RefineOutput(const std::string& times, double periodUs, const std::string& periodSource);
// The backend: the number of the Present being shown now (valid inside PresentOutput).
std::uint64_t CurrentPresent();
// The backend: how the display showed Present number `present`. Every Present must be reported
// once, known or not; reports may come later, during a later Present or at close.
void FrameShown(std::uint64_t present, const Shown& shown);

// The device: around its call of the backend's PresentOutput.
void PresentBegins();
void PresentEnds();

}  // namespace platform::timing
