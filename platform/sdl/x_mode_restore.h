// The X display's modes as they were before the output switched one, and giving them back over a
// connection of our own when SDL's connection to the X server broke but the server lives on (a
// client killed by xkill, or by a window manager's "force quit"): the server keeps a mode a dead
// client set, so nobody else would put the desktop's back.
//
// [X] the screen's size and every CRTC's mode, place, rotation and outputs noted before the
//     output's first mode switch
// [X] a fresh connection tells a server that ended from a connection that was closed
// [X] the noted size and CRTCs set back where they differ, within a time limit
// [ ] outputs' properties and the primary output (the output's mode switch never changes them)
#pragma once

namespace platform::sdl {

// Notes the screen's size and every CRTC as they are now, unless a note is already held (the
// output switches the mode again when it is taken back; the desktop's modes are those before the
// first switch). Nothing is noted when the server cannot be reached or has no RandR.
void RememberXModes();
// Forgets the note (the output closed: SDL gave the desktop its mode back itself).
void ForgetXModes();

// What a fresh connection found after SDL's connection broke.
enum class XServerAfterLoss {
    Gone,              // no connection: the server ended
    NothingToRestore,  // the server lives on and all is as noted (or nothing was noted)
    Restored,          // the server lives on and the noted size and CRTCs were set back
    NotRestored,       // the server lives on but refused to set them back, did not answer in time, or
                       // the mode was switched without a note (no RandR to read it with)
};

// Connects to the X server afresh and, where it lives on, sets the noted size and CRTCs back. Gives up
// after timeoutMs (a server that accepts but never answers): then Gone when the connection was
// never made, NotRestored when it was.
XServerAfterLoss CheckServerAndRestoreModes(int timeoutMs);

}  // namespace platform::sdl
