// Where two frames can differ, found from their lists alone (no pixel is read).
//
// The lists are walked side by side and matched in order: a drawing equal to one of the other list
// a few places on is matched with it, and the drawings passed over on either side are unmatched.
// The damage is the box of every unmatched drawing of either list: where a drawing differs, was or
// is. A pixel outside the damage is covered, in both frames, by matched drawings only, and the
// matching keeps their order, so it sees the same drawings in the same order over the same clear
// colour and holds the same value in both frames. A different clear colour damages everything.
// Two drawings that differ only in parts (lines of text a few letters apart, see
// RetainedDrawing::Differences) are matched with the boxes of those parts damaged.
#pragma once

#include <vector>

#include "platform/core/damage_region.h"
#include "platform/d3d/frame_drawing.h"

namespace platform {

// How far ahead a drawing is looked for in the other list: far enough to pass over the few
// drawings that change from one frame to the next (a line of the log, a moved hand), near enough
// to keep the walk linear.
constexpr std::size_t kDiffLookAhead = 32;

// The damage between the frame the pixels show (`before`) and the next (`after`), as disjoint
// boxes inside `whole`. Where it would cover more than half of the picture, the whole picture is
// damaged: one fill and one pass over the list cost less than many boxes' passes.
DamageRegion FrameDamage(const FrameList& before, const FrameList& after, const PixelBox& whole);

}  // namespace platform
